#pragma once
#include <array>
#include <memory>
#include <string>

#include "catalogues/BonusData.h"
#include "catalogues/RentContract.h"

// One band member, hired like an instrument is rented. The catalogue holds the only instance of each.
class BandMemberData {
 public:
  int Id = 0;
  int Type = 0;  // role: 1 singer, 2 guitarist, 3 bassist, 4 drummer
  int Rank = 1;
  int Level = 1;
  std::string Name;
  std::string Description;
  std::array<int, 5> BonusIds{};
  std::shared_ptr<BonusData> Bonus;
  int Cost = 0;  // the five-play price
  std::array<int, 5> UpgradeCosts{};
  std::array<int, 5> ToHireCosts{};
  BandMemberContract CurContract;

  BandMemberData(int _id, int _type, int _rank, int _level, std::string _name, std::string _desc, int _cost,
                 std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts, int _toHireCost5x);

  // _level must be 1 to 5; anything else is refused and changes nothing. The new bonus carries no icon marks.
  void setMemberLevel(int _level);
  std::shared_ptr<BonusData> getNextUpgradeBonus() const;  // empty at level 5
  int getNextUpgradeCost() const;                          // 0 at level 5
  void addContract(int _contractInd);
  bool isContractValid() { return CurContract.isContractValid(); }
  void play() { CurContract.play(); }
  void setContractNumberTimes(int _nbTimes) { CurContract.setContractNumberTimes(_nbTimes); }
  void setContractDate(eng::DateTime _expireDate) { CurContract.setContractDate(_expireDate); }
};
