/*
 * Turns a fixed table into the shared list of lucky charms and looks charms up in it. init empties
 * the list and feeds each table row through luckyCharm, where the constructor fetches the row's
 * bonus and marks it with the charm. Until init has run the list is empty, so both lookups return
 * an empty pointer.
 */
#include "catalogues/GameLuckyCharms.h"

#include "catalogues/GameBonus.h"
#include "engine/sys/Random.h"

namespace {
// The id is not stored in the row. It is the row's position, so inserting or reordering rows
// renumbers charms.
struct CharmRow {
  const char* name;
  int bonusId;
  int cost;
};
// By charm id.
constexpr CharmRow kCharms[30] = {
    {"Headphones", 171, 35},      {"Smelly socks", 226, 35},
    {"skull boxer", 6, 50},       {"Devil's tie", 57, 60},
    {"Flying sneakers", 116, 50}, {"Leather gloves", 174, 50},
    {"Spikey Wristlet", 229, 50}, {"Army boots", 9, 70},
    {"Leather vest", 59, 80},     {"hot corset", 119, 70},
    {"Spikey jacket", 176, 70},   {"Fur jacket", 231, 70},
    {"Spikey googles", 11, 90},   {"Skull top hat", 60, 100},
    {"Vicking hat", 121, 90},     {"Skull in flames cap", 178, 90},
    {"Hot bandana", 233, 90},     {"Pirate hat", 13, 100},
    {"Snake bracelet", 61, 120},  {"Heart ring", 123, 100},
    {"Skull necklace", 180, 100}, {"Flames necklace", 235, 100},
    {"Skull ring", 15, 120},      {"Music flame ring", 62, 140},
    {"Dragon amulet", 125, 120},  {"Witch hat", 184, 220},
    {"Oxygen mask", 239, 220},    {"Lion fur", 19, 250},
    {"Red glasses", 64, 300},     {"Ski googles", 129, 250},
};
}  // namespace

LuckyCharmData::LuckyCharmData(int _id, std::string _name, int _bonusId, int _cost, int _qty)
    : Id(_id), Name(std::move(_name)), Bonus(GameBonus::getBonusData(_bonusId)), Cost(_cost), Quantity(_qty) {
  // A bonus id without a bonus leaves the pointer empty, and the charm then exists without one.
  if (Bonus) {
    Bonus->BonusIconType = 2;
    Bonus->BonusIconId = _id;
  }
}

void GameLuckyCharms::init() {
  LuckCharms.clear();
  // Position becomes id: row 5, "Leather gloves", gets id 5, bonus 174 and cost 50.
  for (int id = 0; id < 30; ++id) luckyCharm(id, kCharms[id].name, kCharms[id].bonusId, kCharms[id].cost, 1);
}

void GameLuckyCharms::luckyCharm(int _id, std::string _name, int _bonusId, int _cost, int _qty) {
  LuckCharms.push_back(std::make_shared<LuckyCharmData>(_id, std::move(_name), _bonusId, _cost, _qty));
}

LuckyCharmRow GameLuckyCharms::getLuckyCharm(int _id) {
  for (const LuckyCharmRow& c : LuckCharms)
    if (c->Id == _id) return c;
  return nullptr;
}

LuckyCharmRow GameLuckyCharms::getRandomLuckyCharm() {
  int count = static_cast<int>(LuckCharms.size());
  // Without this return the upper bound would be -1 and the indexing below would have no element
  // to read.
  if (count == 0) return nullptr;
  int index = static_cast<int>(eng::Random::range(0.0f, static_cast<float>(count - 1)));
  return LuckCharms[index];
}
