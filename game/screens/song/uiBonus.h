#pragma once
#include <memory>
#include <vector>

#include "catalogues/BonusData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Resources.h"
#include "screens/song/uiBonusCard2.h"

// The in-song bonus panel: one card per active bonus of the player, in the order of the list, each adding
// up the points its bonus earns.
class uiBonus : public eng::Component {
 public:
  std::vector<std::shared_ptr<BonusData>> BonusList;
  std::vector<eng::Ref<uiBonusCard2>> UIBonusCards;
  std::shared_ptr<const eng::Template> BonusCardPrefab;  // "GUI/uiBonusCard2"

  void init(std::vector<std::shared_ptr<BonusData>> _bonusList);
  // The share earned by a bonus goes to every card of the same bonus id.
  void addPts(const BonusData& _bd, float _pts);
  float getTotalBonusPts() const;
};
