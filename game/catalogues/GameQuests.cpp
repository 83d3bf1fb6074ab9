/*
 * Builds random quests whose targets follow the player's own results. createNewQuest rolls a
 * family of quests and calls its generator, and rolls again when that generator returns empty. A
 * generator first turns away a missing profile or a quest type that is already open, then draws
 * its parameters, writes the text and reward through makeQuest and fills in the fields its type
 * uses. Open quests are read from the profile and not changed here, so a new quest blocks its type
 * only once the profile lists it.
 */
#include "catalogues/GameQuests.h"

#include <cmath>
#include <string>
#include <vector>

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/PlayerFacts.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"

using eng::num::formatInt;

namespace {
// The words of the quest texts, by difficulty, instrument type and role.
const char* const kDifficultyNames[] = {"Rookie", "Pro", "Rockstar", "Legend"};
// The leading space matters, because the text follows directly on a number: "Win 5" plus " duels
// as a PRO."
const char* const kDuelsAs[] = {" duels as a ROOKIE.", " duels as a PRO.", " duels as a ROCKSTAR.",
                                " duels as a LEGEND."};
// Indexed by equipment type minus one, so the order must stay that of types 1 to 3.
const char* const kRentTexts[] = {"Rent a new guitar.", "Rent a new bass.", "Rent a new drum set."};
// Indexed by role minus one, for roles 1 to 4.
const char* const kHireTexts[] = {"Hire a new singer.", "Hire a new guitarist.", "Hire a new bassist.",
                                  "Hire a new drummer."};
// Sizes and rewards run in parallel, and the same index reads the player's tournament wins: index
// 1 is 8 players, 500 cash and won[1].
const int kTournamentSizes[] = {4, 8, 16, 32};
const int kTournamentRewards[] = {300, 500, 700, 1000};

// A float drawn between a and b, both included, truncated toward zero.
int t(int a, int b) { return static_cast<int>(eng::Random::range(static_cast<float>(a), static_cast<float>(b))); }

// A pick from n items in which every item has the same chance.
int pickIndex(int n) {
  // Drawing up to n gives each index a stretch of width one. With n = 5 a draw of 4.7 gives 4, and
  // exactly 5.0 is folded back to 4. Callers must rule out n = 0, which would give -1.
  int i = t(0, n);
  return i == n ? n - 1 : i;
}

bool hasOpen(const PlayerFacts& p, int type) {
  for (const auto& q : p.openQuests())
    if (q->Type == type) return true;
  return false;
}

// The player's mean precision at a difficulty, rounded to a whole percent. Difficulty runs from 1
// to 4 and is shifted to a zero-based index; another value would read outside the array.
int precisionOf(const PlayerFacts& p, int difficulty) {
  const std::array<float, 4> means = p.tapPrecisions();
  return eng::num::roundToInt(means[difficulty - 1]);
}

int notesOf(const MusicData& s, int difficulty) {
  const int totals[] = {s.totalNotes1, s.totalNotes2, s.totalNotes3, s.totalNotes4};
  return totals[difficulty - 1];
}

// a is the difficulty and b the offset from -10 to 0 that eased the target, so each point of
// easing costs 20. Difficulty 2 with offset -3 pays 200 - 60 + 150 = 290. The lowest reward is 50
// (1, -10) and the highest 550 (4, 0).
int rewardFor(int a, int b) { return 100 * a + 20 * b + 150; }

// A fresh quest with every field a type does not use at -1.
std::shared_ptr<QuestData> makeQuest(int type, std::string text, int reward) {
  return std::make_shared<QuestData>(type, std::move(text), reward, -1, -1, -1, -1, -1, -1, -1, -1, -1);
}

// A song drawn from the unlocked ones; empty when none is unlocked or the id has no row.
std::shared_ptr<MusicData> pickUnlockedSong() {
  std::vector<int> unlocked = GameSongs::getUnlockedSongsIds();
  if (unlocked.empty()) return nullptr;
  return GameSongs::getMusicData(unlocked[pickIndex(static_cast<int>(unlocked.size()))]);
}

// Raises the wanted score with the player's fame. Each bound belongs to the next step: 149 gives
// 1.0 and 150 gives 1.05.
float fameFactor(int fame) {
  if (fame < 150) return 1.0f;
  if (fame < 250) return 1.05f;
  if (fame < 400) return 1.1f;
  if (fame < 700) return 1.2f;
  if (fame < 1000) return 1.3f;
  return 1.4f;
}

// The share of the note total to ask for, by difficulty, from a precision p.
int scoreShare(int p, int difficulty) {
  // Integer arithmetic, multiplied before it is divided: p = 80 gives 4000 / 96 = 41. Dividing
  // first would give 0 for p below 96.
  if (difficulty == 1) return p * 50 / 96;
  const int scale[] = {40, 30, 20};
  const float divisor[] = {91.4f, 87.1f, 78.2f};
  // The arrays start at difficulty 2, hence the shift by two. For p = 80 at difficulty 2 this is
  // 3200 / 91.4 = 35.01, so 35.
  return static_cast<int>(std::floor(static_cast<float>(p * scale[difficulty - 2]) / divisor[difficulty - 2]));
}
}  // namespace

// Each attempt rolls twice, once for the family and once for the generator within it. Per attempt,
// score and precision quests come up about 23% of the time each, perfect notes 24%, the duel,
// tournament and unlock group 18%, and equipment and band member 6% each.
std::shared_ptr<QuestData> GameQuests::createNewQuest() {
  std::shared_ptr<QuestData> quest;
  for (int attempt = 0; attempt < 10 && !quest; ++attempt) {
    double u = eng::Random::value(), v = eng::Random::value();
    if (u < 0.7) {
      if (v < 0.33)
        quest = createNewQuestScore();
      else if (v < 0.66)
        quest = createNewQuestPrecision();
      else
        quest = createNewQuestPerfectNotes();
    } else {
      // A v of exactly 1 matches no branch here, so that attempt leaves the quest empty and the
      // loop goes on.
      if (v < 0.6)
        quest = createNewQuestBattleSongLocs();
      else if (v < 0.8)
        quest = createNewQuestEquipment();
      else if (v < 1)
        quest = createNewQuestBandMember();
    }
  }
  return quest;
}

std::shared_ptr<QuestData> GameQuests::createNewQuestScore() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p || hasOpen(*p, 12)) return nullptr;
  auto song = pickUnlockedSong();
  if (!song) return nullptr;
  int a = t(1, 4), b = t(-10, 0);
  // The offset lowers the target below the player's mean, and the cap keeps it from asking for
  // 100%.
  int precision = std::min(precisionOf(*p, a) + b, 99);
  int pct = scoreShare(precision, a);
  float f = fameFactor(p->fameLevel());
  // The share acts as points per note. With share 35, 437 notes and fame 300 this is 35 * 437 *
  // 1.1 = 16824.
  int s = static_cast<int>(std::floor(f * static_cast<float>(pct * notesOf(*song, a))));
  // Integer division drops the last two digits, so 16824 is asked for as 16800. The text and the
  // stored target both use this value.
  int wanted = s / 100 * 100;
  auto q = makeQuest(12,
                     "Get a score of at least " + formatInt(wanted) + " points playing the song (" + song->MusicTitle +
                         ") as a " + kDifficultyNames[a - 1] + ".",
                     rewardFor(a, b));
  q->SongId = song->Id;
  q->Difficulty = a;
  q->setWantedScore(wanted);
  return q;
}

std::shared_ptr<QuestData> GameQuests::createNewQuestPrecision() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p || hasOpen(*p, 11)) return nullptr;
  int a = t(1, 4);
  int precision = precisionOf(*p, a);
  int b = t(-10, 0);
  precision += b;
  // A weak mean can fall to zero or below after the offset: 4 - 6 = -2 becomes 5. Results from 1
  // to 98 stay as they are.
  if (precision <= 0) precision = 5;
  if (precision >= 99) precision = 99;
  std::vector<int> unlocked = GameSongs::getUnlockedSongsIds();
  int n = static_cast<int>(unlocked.size());
  int i = t(-1, n);
  // Keeps the index inside the list. With no unlocked song n is 0, so a draw of 0 becomes -1 and
  // the quest takes the "any" branch instead of reading an empty list.
  if (i == n) i = n - 1;
  // -1 with the title "any" stands for a quest that names no particular song.
  int songId = -1;
  std::string title = "any";
  if (i >= 0) {
    auto song = GameSongs::getMusicData(unlocked[i]);
    if (!song) return nullptr;
    songId = song->Id;
    title = song->MusicTitle;
  }
  auto q = makeQuest(11,
                     "Get a precision of " + formatInt(precision) + "% or higher playing the song (" + title +
                         ") as a " + kDifficultyNames[a - 1] + ".",
                     rewardFor(a, b));
  q->SongId = songId;
  q->Difficulty = a;
  q->setPrecision(precision);
  return q;
}

std::shared_ptr<QuestData> GameQuests::createNewQuestPerfectNotes() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p || hasOpen(*p, 13)) return nullptr;
  auto song = pickUnlockedSong();
  if (!song) return nullptr;
  int a = t(1, 4);
  float share = p->getPerfectNotePrecision(a);
  int b = t(-10, 0);
  // The offset is added before rounding, and the cap of 99 keeps the quest from asking for every
  // note.
  int wantedPrecision = std::min(eng::num::roundToInt(static_cast<float>(b) + share), 99);
  eng::Log::write("wantedPrecision " + formatInt(wantedPrecision));
  // Evaluated from left to right in integers, ending on a multiple of ten: 437 notes at 83% give
  // 36271, then 362, then 360.
  int notes = notesOf(*song, a) * wantedPrecision / 100 / 10 * 10;
  auto q = makeQuest(13,
                     "Get at least " + formatInt(notes) + " PERFECT NOTES playing the song (" + song->MusicTitle +
                         ") as a " + kDifficultyNames[a - 1] + ".",
                     rewardFor(a, b));
  q->SongId = song->Id;
  q->Difficulty = a;
  q->setPerfectNotes(notes);
  return q;
}

// Covers quest types 1 to 6. It collects the types that are neither open nor impossible now, draws
// one with equal chances and builds it. Types 4 and 5 can still come back empty if their lookup
// finds nothing, and createNewQuest then rolls again.
std::shared_ptr<QuestData> GameQuests::createNewQuestBattleSongLocs() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p) return nullptr;
  bool allLocations = GameLocations::getNumberOfUnlockedLocs() == GameLocations::getAllLocationsCount();
  bool noSongToUnlock = GameSongs::getNumberOfUnlockedSongs() == GameSongs::getAllSongsCount() ||
                        GameSongs::nbSongsToUnlockOnUnlockedLocs() == 0;
  std::vector<int> types;
  for (int type = 1; type <= 6; ++type) {
    if (hasOpen(*p, type)) continue;
    // Types 3 and 4 both ask for a new location, so they drop out once every location is unlocked.
    if ((type == 3 || type == 4) && allLocations) continue;
    if (type == 5 && noSongToUnlock) continue;
    types.push_back(type);
  }
  if (types.empty()) return nullptr;
  int type = types[pickIndex(static_cast<int>(types.size()))];

  switch (type) {
    case 1: {
      int n = t(2, 10);
      auto q = makeQuest(1, "Win " + formatInt(n) + " duels.", 100 * n);
      q->QtyX = n;
      // The win count at creation is kept beside the target, so earlier wins can be told apart
      // from those made for this quest.
      q->InitialQtyX = p->wonBattles();
      return q;
    }
    case 2: {
      const auto& won = p->wonTournaments();
      // c is the highest size index the draw may reach, one above the largest size won and at most
      // 3. A win at 8 players (index 1) gives c = 2, which is 16 players. Without a win only the
      // 4-player size remains.
      int c = won[2] > 0 || won[3] > 0 ? 3 : won[1] >= 1 ? 2 : won[0] >= 1 ? 1 : 0;
      int k = t(0, c);
      auto q =
          makeQuest(2, "Win a tournament with " + formatInt(kTournamentSizes[k]) + " players.", kTournamentRewards[k]);
      q->QtyX = 1;
      q->QtyY = kTournamentSizes[k];
      q->InitialQtyX = won[k];
      return q;
    }
    case 3: {
      // The target is a total, not an increase: with 3 locations unlocked the quest asks for 4.
      int n = GameLocations::getNumberOfUnlockedLocs() + 1;
      auto q = makeQuest(3, "Unlock " + formatInt(n) + " locations.", 200);
      q->QtyX = n;
      return q;
    }
    case 4: {
      auto next = GameLocations::getNextLocationToUnlock();
      if (!next) return nullptr;
      auto q = makeQuest(4, "Unlock " + next->LocName + " stage.", 300);
      q->LocId = next->LocIndex;
      return q;
    }
    case 5: {
      auto song = GameSongs::getASongToUnlock();
      // The song may be empty, so its id is read only after the test. An empty song also leaves
      // the location empty, and the one check below covers both.
      auto location = song ? GameLocations::getLocationForSong(song->Id) : nullptr;
      if (!location) return nullptr;
      auto q = makeQuest(5, "Unlock (" + song->MusicTitle + ") song on " + location->LocName + " stage.", 250);
      q->SongId = song->Id;
      return q;
    }
    default: {
      int n = t(2, 10);
      const auto& w = p->wonBattlesOnMode();
      // The difficulty above the highest one with a win; the first time Legend is asked it pays more.
      int difficulty, perDuel, initial;
      // Tested from the hardest difficulty down, so the first match is the player's best. initial
      // counts wins at the difficulty asked for, not at the one tested.
      if (w[3] >= 1)
        difficulty = 4, perDuel = 120, initial = w[3];
      else if (w[2] >= 1)
        difficulty = 4, perDuel = 200, initial = w[3];
      else if (w[1] >= 1)
        difficulty = 3, perDuel = 150, initial = w[2];
      else if (w[0] >= 1)
        difficulty = 2, perDuel = 120, initial = w[1];
      else
        difficulty = 1, perDuel = 100, initial = w[0];
      // Five duels as a Legend pay 5 * 200 = 1000 while the player has no win there, and 5 * 120 =
      // 600 afterwards.
      auto q = makeQuest(6, "Win " + formatInt(n) + kDuelsAs[difficulty - 1], perDuel * n);
      q->QtyX = n;
      q->Difficulty = difficulty;
      q->InitialQtyX = initial;
      return q;
    }
  }
}

// Draws only among equipment types that still have something to buy, so the quest can be fulfilled
// when it is made. Empty when no type qualifies.
std::shared_ptr<QuestData> GameQuests::createNewQuestEquipment() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p || hasOpen(*p, 9)) return nullptr;
  std::vector<int> types;
  for (int type = 1; type <= 3; ++type)
    if (p->hasEquipmentToBuy(type)) types.push_back(type);
  if (types.empty()) return nullptr;
  int type = types[pickIndex(static_cast<int>(types.size()))];
  auto q = makeQuest(9, kRentTexts[type - 1], 40);
  q->EquipmentType = type;
  return q;
}

std::shared_ptr<QuestData> GameQuests::createNewQuestBandMember() {
  PlayerFacts* p = CatalogueHooks::player();
  if (!p || hasOpen(*p, 7)) return nullptr;
  std::vector<int> roles;
  // Roles count from 1 here, while the text table counts from 0, hence the shift below.
  for (int role = 1; role <= 4; ++role)
    if (p->hasBandMemberToHire(role)) roles.push_back(role);
  if (roles.empty()) return nullptr;
  int role = roles[pickIndex(static_cast<int>(roles.size()))];
  auto q = makeQuest(7, kHireTexts[role - 1], 50);
  q->BandMemberType = role;
  return q;
}
