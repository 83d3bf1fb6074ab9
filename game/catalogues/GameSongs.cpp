/*
 * Holds the song catalogue and works out from the player's profile which songs are unlocked. init
 * fills the songs and then copies their rewards, and both lists are indexed by song id. Nothing
 * about unlocking is cached: each query tests the songs again, so a change in the profile shows at
 * the next call. The songs that could be unlocked next also depend on the state of their
 * locations.
 */
#include "catalogues/GameSongs.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameLocations.h"
#include "catalogues/PlayerFacts.h"
#include "charts/Charts.h"
#include "engine/sys/Random.h"

namespace {
// The fold over the comma operator runs from left to right, so songs land in the order of the type
// list, which sets their positions.
template <class... Song>
void appendSongs() {
  (GameSongs::Songs.push_back(std::make_shared<Song>()), ...);
}

// Locked songs whose location is open, in catalogue order.
std::vector<std::shared_ptr<MusicData>> songsToUnlock() {
  std::vector<std::shared_ptr<MusicData>> out;
  for (const auto& s : GameSongs::Songs) {
    if (GameSongs::isSongUnlocked(s->Id)) continue;
    auto loc = GameLocations::getLocationForSong(s->Id);
    // A song that belongs to no location is left out as well.
    if (loc && !loc->isLocked()) out.push_back(s);
  }
  return out;
}
}  // namespace

void GameSongs::init() {
  Songs.clear();
  appendSongs<Music001_new, Music002, Music003, Music004, Music005, Music006, Music007, Music008, Music009, Music010,
              Music011, Music012, Music013, Music014, Music015, Music016, Music017, Music018, Music019, Music020,
              Music021, Music022, Music023, Music024, Music025, Music026, Music027, Music028, Music029, Music030,
              Music031, Music032, Music033, Music034, Music035, Music036, Music037, Music038, Music039, Music040,
              Music041, Music042, Music043, Music044, Music045, Music046, Music047, Music048, Music049, Music050>();
  // Must follow the song list, since each pair is read from the song at the same position.
  BaseRewards.clear();
  for (const auto& s : Songs) BaseRewards.emplace_back(s->RewardCash, s->RewardFame);
}

std::pair<int, int> GameSongs::getBaseReward(int _id) {
  if (_id < 0 || _id >= static_cast<int>(BaseRewards.size())) return {0, 0};
  return BaseRewards[static_cast<size_t>(_id)];
}

std::shared_ptr<MusicData> GameSongs::getMusicData(int _id) {
  if (_id < 0 || _id >= static_cast<int>(Songs.size())) return nullptr;
  return Songs[_id];
}

bool GameSongs::isSongUnlocked(int _songId) {
  auto s = getMusicData(_songId);
  if (!s) return false;
  // Without a profile there is no fame and nothing held.
  const PlayerFacts* p = CatalogueHooks::player();
  bool fame = (p ? p->fameLevel() : 0) >= s->FameLvlNeeded;
  // With a needed rank of 1 or more the player is asked for that rank of the type; otherwise one
  // specific item is required.
  bool instrument =
      s->EquipmentTypeNeeded < 1 ||
      (p && (s->EquipmentRankNeeded >= 1 ? p->hasEquipmentRank(s->EquipmentTypeNeeded, s->EquipmentRankNeeded)
                                         : p->hasEquipment(s->EquipmentTypeNeeded, s->EquipementIdNeeded)));
  // The same choice for band members: a level within the type, or one specific member.
  bool member =
      s->BandMemberTypeNeeded < 1 ||
      (p && (s->BandMemberLvlNeeded >= 1 ? p->hasBandMemberLevel(s->BandMemberTypeNeeded, s->BandMemberLvlNeeded)
                                         : p->hasBandMember(s->BandMemberIdNeeded)));
  return fame && instrument && member;
}

int GameSongs::getNumberOfUnlockedSongs() { return static_cast<int>(getUnlockedSongsIds().size()); }

std::vector<int> GameSongs::getUnlockedSongsIds() {
  std::vector<int> ids;
  for (int i = 0; i < static_cast<int>(Songs.size()); ++i)
    if (isSongUnlocked(i)) ids.push_back(Songs[i]->Id);
  return ids;
}

int GameSongs::nbSongsToUnlockOnUnlockedLocs() { return static_cast<int>(songsToUnlock().size()); }

std::shared_ptr<MusicData> GameSongs::getASongToUnlock() {
  auto candidates = songsToUnlock();
  if (candidates.empty()) return nullptr;
  // size() - 1 is unsigned and would wrap to a huge number on an empty list, so the return above
  // must come first.
  int i = static_cast<int>(eng::Random::range(0, static_cast<float>(candidates.size() - 1)));
  return candidates[static_cast<size_t>(i)];
}
