/*
 * Keeps an instrument's level, bonus and rental contract: bonuses are looked up by level and
 * marked with the instrument's id and type, and a new contract is reported to the catalogue hooks.
 */
#include "catalogues/EquipmentData.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameBonus.h"

EquipmentData::EquipmentData(int _id, int _type, int _rank, int _level, std::string _name, std::string _description,
                             int /*_cost*/, std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts,
                             int _costToRent5x)
    : Id(_id),
      Type(_type),
      Rank(_rank),
      Level(_level),
      Name(std::move(_name)),
      Description(std::move(_description)),
      BonusIds(_bonusId),
      Cost(_costToRent5x),
      UpgradeCosts(_upgradeCosts),
      ToRentCosts(contractPrices(_costToRent5x)) {
  Bonus = markedBonus(1);
}

// `level` must be 1 to 5, as it is not checked here; level 1 reads entry 0.
std::shared_ptr<BonusData> EquipmentData::markedBonus(int level) const {
  auto b = GameBonus::getBonusData(BonusIds[level - 1]);
  mark(b.get());
  return b;
}

// Accepts null, so callers can pass on a lookup that gave no bonus.
void EquipmentData::mark(BonusData* b) const {
  if (!b) return;
  b->BonusIconType = 1;
  b->BonusIconId = Id;
  b->BonusIconEquipType = Type;
}

void EquipmentData::setEquipmentLevel(int _level) {
  if (_level < 1 || _level > 5) return;
  Level = _level;
  GameBonus::renewBonusData(Bonus, BonusIds[_level - 1]);
  // Marking follows the renewal so that the marks land on the new level's bonus.
  mark(Bonus.get());
}

std::shared_ptr<BonusData> EquipmentData::getNextUpgradeBonus() const {
  if (Level >= 5) return nullptr;
  return markedBonus(Level + 1);
}

int EquipmentData::getNextUpgradeCost() const { return Level >= 5 ? 0 : UpgradeCosts[Level]; }

void EquipmentData::addContract(int _contractInd) {
  CurContract.applyKind(_contractInd);
  // Told last, so that a save made by the hook holds the new contract.
  CatalogueHooks::tell(CatalogueTable::Equipment);
}
