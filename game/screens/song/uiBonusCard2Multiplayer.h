#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BonusData.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One card of the online bonus panel: an instrument's or the lucky charm's picture and the bonus value the
// battle service last sent for it.
class uiBonusCard2Multiplayer : public eng::Component {
 public:
  std::vector<std::string> EquipmentIconSpriteList, ObjectsIconSpriteList;
  eng::Ref<eng::Image> Icon, Icon2;
  std::shared_ptr<BonusData> BonusD;
  eng::Ref<eng::Text> txtBonus;
  float Points = 0;

  // Type 1 shows equipment picture `_index`, type 2 object picture `_index`; the value starts at 0.
  void init(int _type, int _index);
  // The service's value replaces the shown one.
  void setPts(float _pts);
  void destroy();
};
