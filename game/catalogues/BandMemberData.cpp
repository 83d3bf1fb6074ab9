/*
 * Keeps a band member's level, bonus and hiring contract: a level change renews the bonus, and a
 * new contract is reported to the catalogue hooks.
 */
#include "catalogues/BandMemberData.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameBonus.h"

BandMemberData::BandMemberData(int _id, int _type, int _rank, int _level, std::string _name, std::string _desc,
                               int /*_cost*/, std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts,
                               int _toHireCost5x)
    : Id(_id),
      Type(_type),
      Rank(_rank),
      Level(_level),
      Name(std::move(_name)),
      Description(std::move(_desc)),
      BonusIds(_bonusId),
      Cost(_toHireCost5x),
      UpgradeCosts(_upgradeCosts),
      ToHireCosts(contractPrices(_toHireCost5x)) {
  Bonus = GameBonus::getBonusData(BonusIds[0]);
  if (Bonus) {
    Bonus->BonusIconType = 3;
    Bonus->BonusIconId = Id;
  }
}

void BandMemberData::setMemberLevel(int _level) {
  if (_level < 1 || _level > 5) return;
  Level = _level;
  GameBonus::renewBonusData(Bonus, BonusIds[_level - 1]);
}

// Level 1 has entry 0, so [Level] is already the next level's bonus: at level 2 it reads entry 2,
// which belongs to level 3.
std::shared_ptr<BonusData> BandMemberData::getNextUpgradeBonus() const {
  if (Level >= 5) return nullptr;
  return GameBonus::getBonusData(BonusIds[Level]);
}

// At level 4 this reads the last entry, the price of level 5.
int BandMemberData::getNextUpgradeCost() const { return Level >= 5 ? 0 : UpgradeCosts[Level]; }

void BandMemberData::addContract(int _contractInd) {
  // The contract changes before the hook is told, so a save made there includes it.
  CurContract.applyKind(_contractInd);
  CatalogueHooks::tell(CatalogueTable::BandMembers);
}
