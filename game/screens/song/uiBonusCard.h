#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BonusData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// An older single bonus card that grows, holds and goes with an effect beside it. Nothing in the game makes
// one; it is kept for templates that name it.
class uiBonusCard : public eng::Component {
 public:
  std::vector<std::string> EquipmentIconSpriteList, ObjectsIconSpriteList;
  eng::Ref<eng::Image> Icon;
  std::shared_ptr<BonusData> BonusD;
  eng::Ref<eng::Text> txtBonus;
  float countToDisappear = 0;
  float curCount = 0;
  bool active = false;
  bool increase = false;
  eng::Ref<eng::Object> FX;

  void initalValues(bool _doIncrease, float _countToDisappear, std::shared_ptr<BonusData> _bd, float _pts);
  void init() { active = true; }
  void Update() override;
  void destroy();
};
