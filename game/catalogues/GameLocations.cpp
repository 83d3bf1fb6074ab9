/*
 * Holds the ten career locations and works out from the player's fame which ones are open. init
 * copies the constant table into shared rows and has to run before the queries. Locked or unlocked
 * is not stored but compared anew with the fame in PlayerFacts at each call, so a gain in fame
 * needs no update here. Song lists come from the ids in the rows, resolved through GameSongs.
 */
#include "catalogues/GameLocations.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameSongs.h"
#include "catalogues/PlayerFacts.h"

namespace {
struct LocationTableRow {
  const char* name;
  int fame;
  // Across the table each song id from 0 to 49 occurs exactly once, so getLocationForSong has a
  // single possible answer.
  int songs[5];
  int sceneBg;
};
// By location id; the songs in the order the location screens list them.
constexpr LocationTableRow kLocations[10] = {
    {"New York", 0, {10, 8, 4, 12, 5}, 14},           {"London", 40, {2, 15, 24, 0, 30}, 5},
    {"Rio de Janeiro", 100, {39, 11, 22, 25, 13}, 6}, {"Rome", 200, {18, 14, 32, 35, 21}, 7},
    {"Los Angeles", 350, {16, 34, 19, 23, 48}, 4},    {"Tokyo", 550, {3, 9, 36, 6, 42}, 9},
    {"Melbourne", 800, {44, 37, 40, 43, 29}, 10},     {"Wellington", 1100, {1, 26, 17, 33, 38}, 11},
    {"Hong Kong", 1450, {20, 27, 47, 7, 45}, 15},     {"Honolulu", 1850, {28, 49, 31, 41, 46}, 13},
};

int playerFame() {
  PlayerFacts* p = CatalogueHooks::player();
  // Without a player the fame is 0, which leaves just New York open.
  return p ? p->fameLevel() : 0;
}
}  // namespace

// Reaching the threshold is enough: London needs 40, so it is locked at 39 and open at 40.
bool GameLocationData::isLocked() const { return playerFame() < FameLvlNeeded; }

void GameLocations::init() {
  Locations.clear();
  for (int i = 0; i < 10; ++i) {
    const LocationTableRow& r = kLocations[i];
    location(i, r.name, r.fame, std::vector<int>(std::begin(r.songs), std::end(r.songs)), r.sceneBg);
  }
}

void GameLocations::location(int _locIndex, std::string _locName, int _fameNeededToUnlock, std::vector<int> _songIds,
                             int _sceneBgId) {
  Locations.push_back(std::make_shared<GameLocationData>(_locIndex, std::move(_locName), _fameNeededToUnlock,
                                                         std::move(_songIds), _sceneBgId));
}

LocationRow GameLocations::getLocation(int _locIndex) {
  for (const LocationRow& l : Locations)
    if (l->LocIndex == _locIndex) return l;
  return nullptr;
}

LocationRow GameLocations::getLocationForSong(int _songId) {
  for (const LocationRow& l : Locations)
    for (int id : l->MusicIds)
      if (id == _songId) return l;
  return nullptr;
}

LocationRow GameLocations::getNextLocationToUnlock() {
  int fame = playerFame();
  // The first hit is the nearest goal only because the fame in the table rises from row to row:
  // with fame 120 it is Rome at 200.
  for (const LocationRow& l : Locations)
    if (l->FameLvlNeeded > fame) return l;
  return nullptr;
}

int GameLocations::getNumberOfUnlockedLocs() {
  int fame = playerFame(), n = 0;
  // Fame 120 covers the thresholds 0, 40 and 100, so the count is 3.
  for (const LocationRow& l : Locations)
    if (l->FameLvlNeeded <= fame) ++n;
  return n;
}

bool GameLocations::isLocationUnlocked(int _locIndex) {
  if (_locIndex < 0 || _locIndex >= static_cast<int>(Locations.size())) return false;
  // Uses the index as a position, while getLocation searches by LocIndex; both agree because init
  // adds the rows in index order.
  return playerFame() >= Locations[_locIndex]->FameLvlNeeded;
}

bool GameLocations::isLocationNextToUnlock(const GameLocationData& _locationData) {
  LocationRow next = getNextLocationToUnlock();
  // Compares indices, not addresses, so a copy of the row is recognised as well.
  return next && next->LocIndex == _locationData.LocIndex;
}

std::vector<std::shared_ptr<MusicData>> GameLocations::getAllSongsOrderedByLoc() {
  std::vector<std::shared_ptr<MusicData>> out;
  // GameSongs has to be filled before this call, as ids it does not know are skipped without
  // notice.
  for (const LocationRow& l : Locations)
    for (int id : l->MusicIds)
      if (auto song = GameSongs::getMusicData(id)) out.push_back(song);
  return out;
}
