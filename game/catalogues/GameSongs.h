#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "gameplay/MusicData.h"

// The catalogue of the 50 playable songs, one shared chart object per song, the list position being the id.
class GameSongs {
 public:
  static inline std::vector<std::shared_ptr<MusicData>> Songs;
  // The duel reward of each song (cash, fame) as the catalogue builds it, by id. The screens write the reward
  // of the chosen difficulty into the shared row; this keeps the values they compute it from.
  static inline std::vector<std::pair<int, int>> BaseRewards;

  // Builds the 50 songs in id order (Music001_new, then Music002 to Music050).
  static void init();
  // The song with that id, or empty for an id outside the catalogue.
  static std::shared_ptr<MusicData> getMusicData(int _id);
  static std::vector<std::shared_ptr<MusicData>>& getAllSongs() { return Songs; }
  static int getAllSongsCount() { return static_cast<int>(Songs.size()); }
  // {0, 0} for an id outside the catalogue.
  static std::pair<int, int> getBaseReward(int _id);

  // The player's fame reaches the song's, and its instrument and band-member requirements are met (a
  // requirement type below 1 asks nothing). False for an id outside the catalogue.
  static bool isSongUnlocked(int _songId);
  static int getNumberOfUnlockedSongs();
  static std::vector<int> getUnlockedSongsIds();
  // Songs still locked while their location is open, and one of them drawn at random (empty when none).
  static int nbSongsToUnlockOnUnlockedLocs();
  static std::shared_ptr<MusicData> getASongToUnlock();
};
