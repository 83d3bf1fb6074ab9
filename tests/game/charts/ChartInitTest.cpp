/*
 * Checks how a song builds its note list from chart files: which set each difficulty plays, how
 * lane 4 is left out at difficulty 1, and how repeated builds behave. Each test writes small
 * charts into a temporary assets folder, sets a difficulty level and then calls init, which
 * replaces the song's notes. Chart sets are cached across songs, so the fixture clears that cache
 * whenever it switches the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChartExpectations.h"
#include "charts/NoteSets.h"
#include "engine/sys/Paths.h"
#include "tests/support/Fixtures.h"

namespace {
using charttest::kExpected;

const char* const kSetNames[] = {"notesSetSuperEasy", "notesSetEasy", "notesSet1", "notesSet2"};
const char* const kSetCodes[] = {"SE", "E", "S1", "S2"};

// Chart data of our own in a private assets folder: every set of every class holds a lane-1 tap on a beat
// that names the set (1 to 4) and a lane-4 tap on the same beat, so a built list tells which set played.
class ChartInit : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = eng::Paths::assetsDir();
    dir_ = rdtest::tempDir("chart-init");
    eng::Paths::setAssetsDir(dir_);
    // Without this, sets cached from the previous folder would be played instead of the files
    // written here.
    NoteSets::clearCache();
  }
  void TearDown() override {
    eng::Paths::setAssetsDir(saved_);
    // Keeps the made-up charts from reaching later tests that use the real folder.
    NoteSets::clearCache();
  }
  // Call it before the song's first init, since a set may be served from the cache afterwards. The
  // temporary stream closes at the end of its statement, so the text is on disk when the method
  // returns.
  void write(std::string_view cls, std::string_view set, const std::string& text) {
    auto folder = std::filesystem::path(dir_) / "charts" / std::string(cls);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (std::string(set) + ".txt")) << text;
  }
  void writeMarkers() {
    for (const auto& e : kExpected)
      for (int s = 0; s < 4; ++s)
        write(e.className, kSetNames[s], "N 1 " + std::to_string(s + 1) + "\nN 4 " + std::to_string(s + 1) + "\n");
  }
  std::string saved_, dir_;
};

// The code of the set whose marker the list holds, "" for an empty list.
std::string playedSet(const MusicData& s) {
  if (s.Notes.empty()) return "";
  // Exact float comparison, so the sum must be written the way the game computes a hit time. The
  // first note is the lane-1 tap, which difficulty 1 keeps too.
  for (int i = 0; i < 4; ++i)
    if (s.Notes[0]->hittime == s.Offset + s.TimePerBeat * static_cast<float>(i + 1)) return kSetCodes[i];
  return "?";
}

TEST_F(ChartInit, EachDifficultyPlaysTheClassesOwnSet) {
  writeMarkers();
  for (const auto& e : kExpected) {
    SCOPED_TRACE(std::string(e.className));
    auto s = e.construct();
    std::string selected;
    for (int d = 1; d <= 4; ++d) {
      s->DifficultyLevel = d;
      s->init();
      selected += (d > 1 ? " " : "") + playedSet(*s);
      // One song object goes through all four levels, so the size also shows that init removes the
      // notes of the level before. At difficulty 1 the lane-4 tap is missing.
      ASSERT_EQ(s->Notes.size(), d == 1 ? 1u : 2u) << "difficulty " << d;
      if (d == 1) {
        EXPECT_EQ(s->Notes[0]->index, 1);
      }
    }
    EXPECT_EQ(selected, e.selected);
  }
}

TEST_F(ChartInit, SetsAClassDoesNotHaveStayEmpty) {
  writeMarkers();
  for (const auto& e : kExpected) {
    SCOPED_TRACE(std::string(e.className));
    auto s = e.construct();
    // Any level above 1 would do, so that lane 4 is not left out.
    s->DifficultyLevel = 2;
    std::string has;
    for (int i = 0; i < 4; ++i) {
      // The set methods are called without init here, so the list must be emptied by hand or an
      // earlier set would be counted again.
      s->clearNotes();
      switch (i) {
        case 0:
          s->notesSetSuperEasy();
          break;
        case 1:
          s->notesSetEasy();
          break;
        case 2:
          s->notesSet1();
          break;
        default:
          s->notesSet2();
          break;
      }
      if (!s->Notes.empty()) has += (has.empty() ? "" : " ") + std::string(kSetCodes[i]);
    }
    EXPECT_EQ(has, e.sets);
  }
}

TEST_F(ChartInit, OutsideOneToFourTheListStaysEmpty) {
  writeMarkers();
  for (const auto& e : kExpected) {
    auto s = e.construct();
    for (int d : {0, 5, -1}) {
      s->DifficultyLevel = 2;
      // Fills the list first; otherwise an empty list afterwards would not prove that init cleared
      // it.
      s->init();
      ASSERT_FALSE(s->Notes.empty());
      s->DifficultyLevel = d;
      s->init();
      EXPECT_TRUE(s->Notes.empty()) << e.className << " difficulty " << d;
    }
  }
}

TEST_F(ChartInit, InitTwiceGivesTheSameListAndNewNotes) {
  write("Music020", "notesSet1", "N 1 0\nB 2 0.5\nN 4 0.75\nB 4 1\nN 1 1.25\nE 2 1.5\nE 4 2\nN 3 2.25\nN 1 2.25\n");
  Music020 s;
  for (int d = 1; d <= 4; ++d) {
    s.DifficultyLevel = d;
    s.init();
    // Copies the pointers, which keeps the old notes alive. Their addresses therefore cannot be
    // reused, and the inequality below really means new objects.
    auto first = s.Notes;
    s.init();
    ASSERT_EQ(s.Notes.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_NE(s.Notes[i], first[i]) << "every init builds new notes";
      EXPECT_EQ(s.Notes[i]->index, first[i]->index);
      EXPECT_EQ(s.Notes[i]->hittime, first[i]->hittime);
      EXPECT_EQ(s.Notes[i]->holdtime, first[i]->holdtime);
    }
  }
}

TEST_F(ChartInit, DifficultyOneDropsLaneFourHoldsWholeAndKeepsTheOthers) {
  // B opens a hold, E ends it and N is a tap, each followed by lane and beat. The lane-4 end at
  // beat 3 falls inside the lane-1 hold.
  write("Music020", "notesSet1", "B 1 1\nB 4 1.5\nN 2 2\nE 4 3\nE 1 3.5\nN 4 4\n");
  Music020 s;
  s.DifficultyLevel = 1;
  s.init();
  ASSERT_EQ(s.Notes.size(), 2u);
  EXPECT_EQ(s.Notes[0]->index, 1);
  // From beat 1 to 3.5. Had the dropped lane-4 end closed this hold, it would be 2 beats long.
  EXPECT_EQ(s.Notes[0]->holdtime, 2.5f * s.TimePerBeat);
  EXPECT_EQ(s.Notes[1]->index, 2);
  EXPECT_EQ(s.totalNotes1, 371);  // the row's own total; this chart is a stand-in
  s.DifficultyLevel = 4;
  s.init();
  ASSERT_EQ(s.Notes.size(), 4u);
  EXPECT_EQ(s.Notes[1]->index, 4);
  // From beat 1.5 to 3, although lane 1 is still held at that point.
  EXPECT_EQ(s.Notes[1]->holdtime, 1.5f * s.TimePerBeat);
  // After a play at difficulty 1 nothing of lane 4's hold memory is left behind.
  s.DifficultyLevel = 1;
  s.init();
  EXPECT_EQ(s.BeginNotes[4], nullptr);
}

// No chart file is written, and init must cope with that by leaving the list empty.
TEST_F(ChartInit, ASetWithoutDataGivesNoNotes) {
  Music020 s;
  s.DifficultyLevel = 2;
  s.init();
  EXPECT_TRUE(s.Notes.empty());
}

}  // namespace
