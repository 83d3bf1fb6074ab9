#pragma once
#include <array>
#include <memory>
#include <string>

#include "catalogues/BonusData.h"
#include "catalogues/RentContract.h"

// One instrument: a guitar, a bass or a drum set. The catalogue holds the only instance of each; the
// screens and the profile change it in place.
class EquipmentData {
 public:
  int Id = 0;
  int Type = 0;  // 1 guitar, 2 bass, 3 drums
  int Rank = 1;
  int Level = 1;
  std::string Name;
  std::string Description;
  std::array<int, 5> BonusIds{};
  std::shared_ptr<BonusData> Bonus;   // the current level's bonus, marked with this instrument
  int Cost = 0;                       // the five-play price
  std::array<int, 5> UpgradeCosts{};  // [L] raises level L to L + 1
  std::array<int, 5> ToRentCosts{};
  EquipmentRentContract CurContract;

  EquipmentData(int _id, int _type, int _rank, int _level, std::string _name, std::string _description, int _cost,
                std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts, int _costToRent5x);

  // _level must be 1 to 5; anything else is refused and changes nothing.
  void setEquipmentLevel(int _level);
  // Empty at level 5.
  std::shared_ptr<BonusData> getNextUpgradeBonus() const;
  // 0 at level 5.
  int getNextUpgradeCost() const;
  void addContract(int _contractInd);
  bool isContractValid() { return CurContract.isContractValid(); }
  void setContractNumberTimes(int _nbTimes) { CurContract.setContractNumberTimes(_nbTimes); }
  void setContractDate(eng::DateTime _expireDate) { CurContract.setContractDate(_expireDate); }
  void play() { CurContract.play(); }

 private:
  std::shared_ptr<BonusData> markedBonus(int level) const;
  void mark(BonusData* b) const;
};
