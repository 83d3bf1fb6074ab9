#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/Autoplay.h"

namespace {

using rdtest::autoplay;
using rdtest::Played;

TEST(Autoplay, EveryNoteOfTheFirstFiveSongsIsHitPerfectAtEveryDifficulty) {
  // Four runs at a time: each is a process of its own.
  std::vector<std::future<Played>> runs;
  for (int song = 0; song <= 4; ++song)
    for (int d = 1; d <= 4; ++d) {
      if (runs.size() >= 4) runs[runs.size() - 4].wait();
      runs.push_back(std::async(std::launch::async, autoplay,
                                "--song " + std::to_string(song) + " --difficulty " + std::to_string(d)));
    }
  size_t i = 0;
  for (int song = 0; song <= 4; ++song)
    for (int d = 1; d <= 4; ++d) {
      Played r = runs[i++].get();
      SCOPED_TRACE(r.out);
      ASSERT_EQ(r.code, 0);
      EXPECT_EQ(r.out.rfind("song=" + std::to_string(song) + " difficulty=" + std::to_string(d) + " notes=", 0), 0u);
      EXPECT_GT(r.fields["notes"], 0);
      EXPECT_EQ(r.fields["hit"], r.fields["notes"]);
      EXPECT_EQ(r.fields["missed"], 0);
      EXPECT_LE(r.fields["judge_error_ms_max"], 1);
      // Taps on the beat are PERFECT, every one of them.
      EXPECT_EQ(r.fields["perfect"], r.fields["notes"]);
      EXPECT_EQ(r.fields["great"] + r.fields["good"] + r.fields["fair"], 0);
      EXPECT_GT(r.fields["score"], 11 * r.fields["notes"]);
      EXPECT_EQ(r.result, "practice");
    }
}

TEST(Autoplay, APerfectRunScoresEachTapAtItsComboStep) {
  // Song 1 at Pro: 518 notes and no hold, steps at 10, 20, 30 and 40 in a row. A PERFECT is 11 points
  // times the multiplier its tap brings: x1 for the first 9, x2 from the 10th, x3 from the 20th, x4 from
  // the 30th and x5 from the 40th on.
  Played r = autoplay("--song 1 --difficulty 2");
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.fields["notes"], 518);
  EXPECT_EQ(r.fields["perfect"], 518);
  EXPECT_EQ(r.fields["score"], 11 * (1 * 9 + 2 * 10 + 3 * 10 + 4 * 10 + 5 * (518 - 39)));
}

TEST(Autoplay, APerfectRunBeatsAComputerBandThatMissesBySeed) {
  Played a = autoplay("--song 0 --difficulty 2 --opponent 80 --seed 7");
  Played b = autoplay("--song 0 --difficulty 2 --opponent 80 --seed 7");
  Played other = autoplay("--song 0 --difficulty 2 --opponent 80 --seed 8");
  SCOPED_TRACE(a.out + other.out);
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);  // the same draws, the same duel
  EXPECT_EQ(a.result, "victory");
  EXPECT_GT(a.fields["opponent"], 0);
  EXPECT_LT(a.fields["opponent"], a.fields["score"]);
  EXPECT_EQ(a.fields["score"], other.fields["score"]);
  EXPECT_NE(a.fields["opponent"], other.fields["opponent"]);
  // A player who misses nearly everything loses to the same band.
  Played late = autoplay("--song 0 --difficulty 2 --opponent 80 --seed 7 --offset-ms 250");
  EXPECT_EQ(late.result, "defeat");
  EXPECT_LT(late.fields["score"], late.fields["opponent"]);
}

TEST(Autoplay, LateTapsAreJudgedAsTheWindowSaysAndLongFramesJudgeAsWell) {
  struct Case {
    const char* args;
    bool allHit;
  } cases[] = {
      {"--song 4 --difficulty 4 --offset-ms 60", true},  // inside the 120 ms window
      {"--song 4 --difficulty 4 --frame-ms 50", true},   // 20 frames a second
      {"--song 1 --difficulty 3 --frame-ms 50 --offset-ms -100", true},
      {"--song 4 --difficulty 4 --offset-ms 130", false},  // outside it
  };
  for (const auto& c : cases) {
    Played r = autoplay(c.args);
    SCOPED_TRACE(std::string(c.args) + ": " + r.out);
    ASSERT_EQ(r.code, 0);
    if (c.allHit) {
      EXPECT_EQ(r.fields["hit"], r.fields["notes"]);
      EXPECT_EQ(r.fields["missed"], 0);
    } else {
      EXPECT_LT(r.fields["hit"], r.fields["notes"] / 10);
      EXPECT_GE(r.fields["missed"], r.fields["notes"]);
    }
    EXPECT_LE(r.fields["judge_error_ms_max"], 1);
  }
}

TEST(Autoplay, SeededJitterRepeatsItselfAndSongsWithoutNotesAreRefused) {
  Played a = autoplay("--song 2 --difficulty 2 --jitter-ms 300 --seed 9");
  Played b = autoplay("--song 2 --difficulty 2 --jitter-ms 300 --seed 9");
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_LT(a.fields["hit"], a.fields["notes"]);  // some taps fall outside the 200 ms window
  EXPECT_GT(a.fields["hit"], a.fields["notes"] / 2);
  struct Case {
    const char* args;
    const char* says;
  } refused[] = {{"--song 3 --difficulty 9", "no notes"},  // no difficulty 9: an empty list, as a song without a chart
                 {"--song 60 --difficulty 2", "no song"},
                 {"--song 1", "usage"},
                 {"--song x --difficulty 2", "usage"}};
  for (const auto& c : refused) {
    Played r = autoplay(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
}

}  // namespace
