#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/Autoplay.h"

namespace {

// One run of the autoplay tool: its line of output, or empty when it did not end well.
std::string played(int song, int difficulty) {
  rdtest::Played r = rdtest::autoplaySong(song, difficulty);
  return r.code == 0 ? r.out : "";
}

// The value of one "name=value" field of the line.
std::string field(const std::string& line, const std::string& name) {
  auto at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  return line.substr(at, line.find_first_of(" \n", at) - at);
}

// Songs played as a player would, at every difficulty: every note is hit and nothing is missed.
void everyNoteIsHit(const std::vector<int>& songs) {
  std::vector<std::future<std::string>> runs;
  for (int song : songs)
    for (int d = 1; d <= 4; ++d) {
      if (runs.size() >= 4) runs[runs.size() - 4].wait();
      runs.push_back(std::async(std::launch::async, played, song, d));
    }
  size_t i = 0;
  for (int song : songs)
    for (int d = 1; d <= 4; ++d) {
      std::string line = runs[i++].get();
      SCOPED_TRACE("song " + std::to_string(song) + " difficulty " + std::to_string(d) + ": " + line);
      ASSERT_FALSE(line.empty());
      EXPECT_NE(field(line, "notes"), "0");
      EXPECT_EQ(field(line, "hit"), field(line, "notes"));
      EXPECT_EQ(field(line, "missed"), "0");
    }
}

TEST(Autoplay, EveryNoteOfSongsTwentyFourToThirtyThreeIsHitAtEveryDifficulty) {
  everyNoteIsHit({24, 25, 26, 27, 28, 29, 30, 31, 32, 33});
}

TEST(Autoplay, EveryNoteOfSongsThirtyFourToFortyNineIsHitAtEveryDifficulty) {
  everyNoteIsHit({34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
}

}  // namespace
