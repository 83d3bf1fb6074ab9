#pragma once
#include <memory>
#include <vector>

#include "catalogues/BonusData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "screens/song/uiBonusCard2Multiplayer.h"

// The online bonus panel: four cards placed by its template (guitar, bass, drums, lucky charm) that show the
// bonus values of the battle service's status replies.
class uiBonusMultiplayer : public eng::Component {
 public:
  std::vector<std::shared_ptr<BonusData>> BonusList;
  std::vector<eng::Ref<uiBonusCard2Multiplayer>> UIBonusCards;
  std::shared_ptr<const eng::Template> bonusCardPrefab;
  eng::Ref<eng::Object> txtBonus;

  void init() {}
  // A position past the last card is ignored.
  void setBonusPts(int _index, float _pts);
  float getTotalBonusPts() const;
};
