#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BonusData.h"

// One lucky charm; its bonus is its own copy, marked with the charm.
class LuckyCharmData {
 public:
  int Id = 0;
  std::string Name;
  std::shared_ptr<BonusData> Bonus;
  int Cost = 0;
  int Quantity = 1;

  LuckyCharmData(int _id, std::string _name, int _bonusId, int _cost, int _qty);
};

using LuckyCharmRow = std::shared_ptr<LuckyCharmData>;

// The 30 lucky charms, in six groups of five whose kinds run GOOD, FAIR, LONG, PERFECT, GREAT.
class GameLuckyCharms {
 public:
  static inline std::vector<LuckyCharmRow> LuckCharms;

  static void init();
  static void luckyCharm(int _id, std::string _name, int _bonusId, int _cost, int _qty);
  static LuckyCharmRow getLuckyCharm(int _id);  // empty when no row has the id
  static LuckyCharmRow getRandomLuckyCharm();
  static std::vector<LuckyCharmRow> getAllLuckyCharms() { return LuckCharms; }
  static int getTotalLuckyCharmsNumber() { return static_cast<int>(LuckCharms.size()); }
};
