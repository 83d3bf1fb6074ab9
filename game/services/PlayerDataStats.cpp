// Note statistics of the last songs per difficulty, the precision handed to the result upload, and the
// current run of won or lost duels.
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

using eng::num::formatInt;

// The order fair, good, great, perfect is relied on by addNotesStats, sums and getNotesStat.
// Either all four pointers are set or none, which is why callers test only the first.
std::array<std::vector<int>*, 4> PlayerData::notesOf(int _diff) {
  switch (_diff) {
    case 1:
      return {&Pts_FairNotes_Rookie, &Pts_GoodNotes_Rookie, &Pts_GreatNotes_Rookie, &Pts_PerfectNotes_Rookie};
    case 2:
      return {&Pts_FairNotes_Pro, &Pts_GoodNotes_Pro, &Pts_GreatNotes_Pro, &Pts_PerfectNotes_Pro};
    case 3:
      return {&Pts_FairNotes_Rockstar, &Pts_GoodNotes_Rockstar, &Pts_GreatNotes_Rockstar, &Pts_PerfectNotes_Rockstar};
    case 4:
      return {&Pts_FairNotes_Legend, &Pts_GoodNotes_Legend, &Pts_GreatNotes_Legend, &Pts_PerfectNotes_Legend};
    default:
      return {nullptr, nullptr, nullptr, nullptr};
  }
}

std::array<const std::vector<int>*, 4> PlayerData::notesOf(int _diff) const {
  // The cast is harmless to constness: the other overload only takes addresses, and the result is
  // turned back into pointers to const.
  auto lists = const_cast<PlayerData*>(this)->notesOf(_diff);
  return {lists[0], lists[1], lists[2], lists[3]};
}

void PlayerData::addNotesStats(int _nbFairNotes, int _nbGoodNotes, int _nbGreatNotes, int _nbPerfectNotes, int _diff) {
  eng::Log::write("addNotesStats _nbFairNotes " + formatInt(_nbFairNotes) + " _nbGoodNotes " + formatInt(_nbGoodNotes) +
                  " _nbGreatNotes " + formatInt(_nbGreatNotes) + " _nbPerfectNotes " + formatInt(_nbPerfectNotes) +
                  " _diff " + formatInt(_diff));
  auto lists = notesOf(_diff);
  if (lists[0]) {
    // The oldest song is dropped before the new one is added, so five kept songs become four and
    // then five again. The fair list's size decides for all four, which keeps the same position
    // meaning the same song.
    if (lists[0]->size() >= 5)
      for (auto* l : lists)
        if (!l->empty()) l->erase(l->begin());
    const int counts[4] = {_nbFairNotes, _nbGoodNotes, _nbGreatNotes, _nbPerfectNotes};
    for (int k = 0; k < 4; ++k) lists[k]->push_back(counts[k]);
  }
  GameAPI::saveIfRunning(&GameAPI::saveNotesStats);
}

namespace {
// Fair, good, great and perfect summed over the kept songs, in single precision.
std::array<float, 4> sums(const std::array<const std::vector<int>*, 4>& lists) {
  // The pointers must not be null; callers return early for an unknown difficulty.
  std::array<float, 4> s{};
  for (int k = 0; k < 4; ++k)
    for (int n : *lists[k]) s[k] += static_cast<float>(n);
  return s;
}
}  // namespace

// Sums of 10, 20, 30 and 40 give "40%" for note type 4. Each share is rounded by itself, so the
// four need not add up to 100: sums of 1, 1, 1 and 0 give 33% three times. A type outside 1 to 4
// gives "0%".
std::string PlayerData::getNotesStat(int _diff, int _noteType) const {
  auto lists = notesOf(_diff);
  if (!lists[0]) return "not available";
  auto s = sums(lists);
  float total = s[0] + s[1] + s[2] + s[3];
  if (total == 0) return "not available";
  float part = _noteType >= 1 && _noteType <= 4 ? s[_noteType - 1] : 0.0f;
  float share = part / total * 100.0f;
  return formatInt(eng::num::roundToInt(share)) + "%";
}

int PlayerData::getNbBattlesForStats(int _diff) const {
  auto lists = notesOf(_diff);
  return lists[0] ? static_cast<int>(lists[0]->size()) : 0;
}

float PlayerData::getPerfectNotePrecision(int _diff) const {
  auto lists = notesOf(_diff);
  if (!lists[0]) return 0;
  auto s = sums(lists);
  float total = s[0] + s[1] + s[2] + s[3];
  if (total > 0) return s[3] / total * 100.0f;
  // Default precision per difficulty while no note has been counted. The index is within range
  // because a non-null list means _diff is 1 to 4.
  constexpr float kNoNotes[4] = {50, 40, 30, 20};
  return kNoNotes[_diff - 1];
}

int PlayerData::getPlayerPrecision(int _diffLevel) const {
  // Any level other than 1, 2 or 3 reads the Extreme value.
  float p = _diffLevel == 1   ? TapPrecision_Easy
            : _diffLevel == 2 ? TapPrecision_Normal
            : _diffLevel == 3 ? TapPrecision_Hard
                              : TapPrecision_Extreme;
  return eng::num::roundToInt(p);
}

// One of the two runs is zero after each call: three wins followed by a loss leave 0 and 1.
void PlayerData::saveConsecutiveBattleResults(bool _win) {
  if (_win) {
    ++ConsecutiveVictorys;
    ConsecutiveDefeats = 0;
  } else {
    ConsecutiveVictorys = 0;
    ++ConsecutiveDefeats;
  }
  GameAPI::saveIfRunning(&GameAPI::saveConsecutiveBattleResults);
}
