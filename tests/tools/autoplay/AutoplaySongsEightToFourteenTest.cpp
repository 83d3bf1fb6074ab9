/*
 * Plays songs 8 to 14 at four difficulties in parallel runs, then compares each result with a
 * table of note counts. Results are collected in the order of launch, so both loops must go
 * through songs and difficulties alike.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/Autoplay.h"

using rdtest::Played;

// Songs 8 to 14, played through the song engine at every difficulty: every note of the chart is hit.
TEST(Autoplay, EveryNoteOfSongsEightToFourteenIsHitAtEveryDifficulty) {
  struct Song {
    int song;
    int notes[4];
  };
  const Song songs[] = {{8, {467, 670, 757, 757}},  {9, {459, 462, 674, 674}},  {10, {437, 557, 905, 905}},
                        {11, {355, 467, 704, 704}}, {12, {555, 838, 931, 931}}, {13, {512, 651, 820, 820}},
                        {14, {466, 633, 682, 682}}};
  std::vector<std::future<Played>> runs;
  for (const Song& s : songs)
    for (int d = 1; d <= 4; ++d) {
      // Before the fifth launch this waits for the first run, before the sixth for the second, so
      // no more than four are unfinished.
      if (runs.size() >= 4) runs[runs.size() - 4].wait();  // four processes at a time
      runs.push_back(std::async(std::launch::async, rdtest::autoplaySong, s.song, d));
    }
  size_t i = 0;
  for (const Song& s : songs)
    for (int d = 1; d <= 4; ++d) {
      Played r = runs[i++].get();
      SCOPED_TRACE("song " + std::to_string(s.song) + " difficulty " + std::to_string(d) + ": " + r.out);
      ASSERT_EQ(r.code, 0);
      EXPECT_EQ(r.fields["notes"], s.notes[d - 1]);
      EXPECT_EQ(r.fields["hit"], r.fields["notes"]);
      EXPECT_EQ(r.fields["missed"], 0);
    }
}
