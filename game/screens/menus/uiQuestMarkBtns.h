#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// What the main menu's equipment and band buttons share: a question mark, the child "imgQ", that breathes
// while the player could advance an open quest on that button's screen right now.
class uiQuestMarkBtn : public eng::Component {
 public:
  eng::Ref<eng::Object> QImg;
  float MaxScale = 1.0f, MinScale = 0.5f, CurScale = 0.5f;
  bool ScaleUp = true;
  bool qOn = false;

  // Once, when the main menu is built: the pulse starts at its lower bound, growing.
  void init();
  // Each time the main menu is shown: the mark follows the quest test.
  void refresh();
  void showQ();
  void hideQ();
  void Update() override;

 protected:
  virtual bool questCanBeAdvanced() const = 0;
};

// The equipment button: an open rent or instrument-upgrade quest the cash reaches now.
class uiEquipmentBtn : public uiQuestMarkBtn {
 protected:
  bool questCanBeAdvanced() const override;
};

// The band button: an open hire or member-upgrade quest the cash reaches now.
class uiBandBtn : public uiQuestMarkBtn {
 protected:
  bool questCanBeAdvanced() const override;
};
