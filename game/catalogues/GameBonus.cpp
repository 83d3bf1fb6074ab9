#include "catalogues/GameBonus.h"

#include <cmath>
#include <cstdio>

#include "engine/sys/Numbers.h"

namespace {
// One rule per id range: the percentage k of an id and the texts around it.
struct BonusRange {
  int firstId, lastId, type;
  const char* textAfterPercent;
  const char* cardLabel;
  bool pointsFactor;  // 1 + k/100 on note points, else the share k/100 of a reward
};
constexpr BonusRange kRanges[] = {
    {0, 54, 0, "% points on LONG notes", "long note", true},
    {55, 109, 1, "% points on PERFECT notes", "PERFECT note", true},
    {110, 164, 2, "% points on GREAT notes", "GREAT note", true},
    {165, 219, 3, "% points on GOOD notes", "GOOD note", true},
    {220, 274, 4, "% points on FAIR notes", "FAIR note", true},
    {275, 304, 5, "% FAME on a victory", "", false},
    {305, 334, 6, "% CASH on a victory", "", false},
};

int percentOf(const BonusRange& r, int id) {
  // Fame grows in steps of 2 and 3 alternately: 5, 7, 10, 12, ...
  if (r.type == 5) return 5 + static_cast<int>(std::floor(2.5 * (id - r.firstId)));
  return id - r.firstId + 1;
}
}  // namespace

void GameBonus::init() {
  Bonus.clear();
  Bonus.reserve(335);
  for (const BonusRange& r : kRanges) {
    for (int id = r.firstId; id <= r.lastId; ++id) {
      int k = percentOf(r, id);
      // The float nearest to the decimal ("1.03", "0.12"), as a literal in the table would give.
      char decimal[16];
      std::snprintf(decimal, sizeof decimal, "%d.%02d", r.pointsFactor ? 1 : 0, k);
      float mult = eng::num::parseFloat(decimal).value_or(0.0f);
      bonus(id, r.type, "+" + eng::num::formatInt(k) + r.textAfterPercent, r.cardLabel, mult);
    }
  }
}

void GameBonus::bonus(int _id, int _type, std::string _desc, std::string _descInGameCard, float _multiplier) {
  Bonus.emplace_back(_id, _type, std::move(_desc), std::move(_descInGameCard), _multiplier);
}

namespace {
// The row with that id, or null. The rows stand in id order, so the row at the id's position is the one; the
// walk covers any other list.
const BonusData* rowOf(int id) {
  const auto& rows = GameBonus::Bonus;
  if (id >= 0 && id < static_cast<int>(rows.size()) && rows[id].BonusId == id) return &rows[id];
  for (const BonusData& b : rows)
    if (b.BonusId == id) return &b;
  return nullptr;
}
}  // namespace

std::shared_ptr<BonusData> GameBonus::getBonusData(int _id) {
  const BonusData* b = rowOf(_id);
  if (!b) return nullptr;
  return std::make_shared<BonusData>(b->BonusId, b->BonusType, b->Description, b->DescInGameCard, b->MultiplierNb);
}

void GameBonus::renewBonusData(std::shared_ptr<BonusData>& held, int _id) {
  const BonusData* b = rowOf(_id);
  if (!b || !held || held.use_count() != 1) {
    held = getBonusData(_id);
    return;
  }
  *held = *b;  // assigning keeps the texts' buffers
  held->BonusIconType = held->BonusIconId = held->BonusIconEquipType = 0;
}
