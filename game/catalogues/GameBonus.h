#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BonusData.h"

// The table of every bonus, ids 0 to 334, filled once at start-up before the rows that look bonuses up.
class GameBonus {
 public:
  static inline std::vector<BonusData> Bonus;

  static void init();
  static void bonus(int _id, int _type, std::string _desc, std::string _descInGameCard, float _multiplier);
  // A fresh copy of the row with that id (icon fields 0), owned by the caller; empty when no row has the id.
  static std::shared_ptr<BonusData> getBonusData(int _id);
  // Makes held such a fresh copy, in the memory of the copy held before when nothing else holds that one (a
  // profile load renews every row's bonus).
  static void renewBonusData(std::shared_ptr<BonusData>& held, int _id);
};
