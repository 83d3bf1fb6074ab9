#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/Autoplay.h"

using rdtest::Played;

// Songs 15 to 23 played through the song engine at every difficulty: every note of the chart is hit.
TEST(Autoplay, EveryNoteOfSongsFifteenToTwentyThreeIsHitAtEveryDifficulty) {
  const int notes[9][4] = {{317, 378, 628, 628}, {380, 514, 664, 664}, {417, 525, 618, 618},
                           {535, 535, 769, 769}, {371, 500, 500, 500}, {437, 569, 569, 569},
                           {400, 511, 511, 511}, {461, 549, 549, 549}, {541, 706, 706, 706}};
  std::vector<std::future<Played>> runs;
  for (int song = 15; song <= 23; ++song)
    for (int d = 1; d <= 4; ++d) {
      if (runs.size() >= 4) runs[runs.size() - 4].wait();  // four processes at a time
      runs.push_back(std::async(std::launch::async, rdtest::autoplaySong, song, d));
    }
  size_t i = 0;
  for (int song = 15; song <= 23; ++song)
    for (int d = 1; d <= 4; ++d) {
      Played r = runs[i++].get();
      SCOPED_TRACE(r.out);
      ASSERT_EQ(r.code, 0);
      EXPECT_EQ(r.fields["notes"], notes[song - 15][d - 1]);
      EXPECT_EQ(r.fields["hit"], r.fields["notes"]);
      EXPECT_EQ(r.fields["missed"], 0);
    }
}
