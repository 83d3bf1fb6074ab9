#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

struct QuestData;

// The main menu's quest button: a check mark when a quest is ready to collect and a plus mark when a new
// quest is offered, the one on breathing. A press opens the offered quest while the plus is on, else the
// list of open quests.
class uiQuestsBtn : public eng::Component {
 public:
  eng::Ref<eng::Image> CheckImg;  // "imgCheck"
  eng::Ref<eng::Image> PlusImg;   // "imgPlus"
  float MaxScale = 0.3f, MinScale = 0.2f, CurScale = 0.2f;
  bool ScaleUp = true;
  bool checkOn = false, plusOn = false;
  // The offered quest while the plus mark is on.
  std::shared_ptr<QuestData> NewQuest;

  void init();
  void showCheck();
  void hideCheck();
  void showPlus(std::shared_ptr<QuestData> _newQuest);
  void hidePlus();
  void btnQuests();
  void Update() override;
};
