/*
 * Answers which song a tournament round plays and what a song can hold, from two maps filled
 * through addSong and addTour. The shared book is filled once from the built-in rows, while any
 * other book starts empty and takes the same two calls. Adding a key again replaces its entry, and
 * asking for a missing one inserts nothing.
 */
#include "server/online/SongBook.h"

namespace rdserver {

namespace {
struct SongRow {
  int id, difficulty;
  double seconds;
  int notes, holds;
  int64_t holdTenths;
};
struct TourRow {
  int location;
  int songs[5];
};
// kSongRows and kTourRows, written by the build (tools/songbook) from the game's charts and locations.
#include "online/SongBookRows.inc"
}  // namespace

const SongBook& SongBook::game() {
  static const SongBook book = [] {
    SongBook b;
    for (const SongRow& r : kSongRows) b.addSong(r.id, r.difficulty, {r.seconds, r.notes, r.holds, r.holdTenths});
    for (const TourRow& r : kTourRows) b.addTour(r.location, std::vector<int>(std::begin(r.songs), std::end(r.songs)));
    return b;
  }();
  return book;
}

void SongBook::addSong(int id, int difficulty, const SongFacts& facts) { songs_[{id, difficulty}] = facts; }

void SongBook::addTour(int location, std::vector<int> songIds) { tours_[location] = std::move(songIds); }

std::optional<SongFacts> SongBook::song(int id, int difficulty) const {
  auto it = songs_.find({id, difficulty});
  if (it == songs_.end()) return std::nullopt;
  return it->second;
}

// Rounds count from 1 and the list from 0: with five songs, round 5 reads element 4, while rounds
// 0 and 6 give -1.
int SongBook::tourSong(int location, int round) const {
  auto it = tours_.find(location);
  if (it == tours_.end() || round < 1 || round > static_cast<int>(it->second.size())) return -1;
  return it->second[static_cast<size_t>(round - 1)];
}

}  // namespace rdserver
