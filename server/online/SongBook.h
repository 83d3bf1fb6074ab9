#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace rdserver {

// What one song can hold at one difficulty: the battle service caps what a side reports by it and ends a
// battle a while after the song's end.
struct SongFacts {
  double seconds = 0;      // the song's length
  int notes = 0;           // notes of the chart (each judged once: hit or missed)
  int holds = 0;           // of which held notes
  int64_t holdTenths = 0;  // the held notes' lengths added up, in tenths of a millisecond
};

// The songs of online play: a duel plays the song it registered, a location's tournament plays the
// location's songs one per round.
class SongBook {
 public:
  // The game's songs and tournaments, as the build read them from the game's charts and catalogue.
  static const SongBook& game();

  void addSong(int id, int difficulty, const SongFacts& facts);
  void addTour(int location, std::vector<int> songIds);

  std::optional<SongFacts> song(int id, int difficulty) const;
  // The song of round `round` (from 1) of the location's tournament; -1 when there is none.
  int tourSong(int location, int round) const;

 private:
  std::map<std::pair<int, int>, SongFacts> songs_;
  std::map<int, std::vector<int>> tours_;
};

}  // namespace rdserver
