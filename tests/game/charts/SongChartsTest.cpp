#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "charts/Charts.h"
#include "charts/NoteSets.h"
#include "engine/sys/Numbers.h"

namespace {

struct Note {
  int lane;
  float beat;
};

// What each song plays at each difficulty, from its chart's own facts.
struct SongCase {
  std::unique_ptr<MusicData> (*construct)();
  const char* className;
  int notes[4];     // notes built at difficulty 1 to 4
  int holds[4];     // of them holds
  Note first[4];    // first note at each difficulty
  Note last[4];     // last note at each difficulty
  float firstHold;  // hold length in beats of the first note, 0 for a tap
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.className; }

template <class T>
std::unique_ptr<MusicData> make() {
  return std::make_unique<T>();
}

// clang-format off
const SongCase kSongs[] = {
    {make<Music001_new>, "Music001_new", {401, 402, 402, 402}, {51, 52, 52, 52},
     {{1, 1.25f}, {1, 1.25f}, {1, 1.25f}, {1, 1.25f}},
     {{3, 295.8788f}, {3, 295.8788f}, {3, 295.8788f}, {3, 295.8788f}}, 2.166667f - 1.25f},
    {make<Music002>, "Music002", {393, 518, 724, 724}, {0, 0, 34, 34},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 469.6f}, {3, 469.6f}, {4, 469.7778f}, {4, 469.7778f}}, 0},
    {make<Music003>, "Music003", {373, 374, 374, 374}, {41, 41, 41, 41},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 333.6f}, {4, 333.5129f}, {4, 333.5129f}, {4, 333.5129f}}, -1},
    {make<Music004>, "Music004", {564, 728, 728, 728}, {25, 31, 31, 31},
     {{1, 0.25f}, {1, 0.25f}, {1, 0.25f}, {1, 0.25f}},
     {{1, 371.3469f}, {1, 371.3469f}, {1, 371.3469f}, {1, 371.3469f}}, -1},
    {make<Music005>, "Music005", {281, 547, 547, 547}, {48, 11, 11, 11},
     {{-1, 1.333333f}, {-1, 1.333333f}, {-1, 1.333333f}, {-1, 1.333333f}},
     {{3, 282.6736f}, {4, 282.7692f}, {4, 282.7692f}, {4, 282.7692f}}, -1},
    {make<Music001>, "Music001", {333, 415, 774, 774}, {-1, 11, 11, 11},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 373.6f}, {1, 373.6f}, {1, 373.3333f}, {1, 373.3333f}}, 0},
    {make<Music035>, "Music035", {534, 648, 648, 648}, {0, 0, 0, 0},
     {{3, 18.15385f}, {4, 17.53846f}, {4, 17.53846f}, {4, 17.53846f}},
     {{1, 608.32f}, {4, 610.08f}, {4, 610.08f}, {4, 610.08f}}, 0},
    {make<Music036>, "Music036", {394, 481, 493, 493}, {0, 0, 0, 0},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 416.96f}, {2, 416.96f}, {2, 416.96f}, {2, 416.96f}}, 0},
    {make<Music037>, "Music037", {465, 595, 595, 595}, {0, 0, 0, 0},
     {{2, 0.3333333f}, {2, 0.3333333f}, {2, 0.3333333f}, {2, 0.3333333f}},
     {{3, 358.08f}, {4, 358.56f}, {4, 358.56f}, {4, 358.56f}}, 0},
    {make<Music043>, "Music043", {337, 432, 432, 432}, {0, 0, 0, 0},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 333.7778f}, {3, 333.7778f}, {3, 333.7778f}, {3, 333.7778f}}, 0},
    {make<Music047>, "Music047", {635, 840, 840, 840}, {0, 0, 0, 0},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 288.6154f}, {4, 289.0461f}, {4, 289.0461f}, {4, 289.0461f}}, 0},
    {make<Music049>, "Music049", {458, 631, 631, 631}, {0, 0, 0, 0},
     {{1, 0.3333333f}, {1, 0.3333333f}, {1, 0.3333333f}, {1, 0.3333333f}},
     {{2, 513.6f}, {2, 513.6f}, {2, 513.6f}, {2, 513.6f}}, 0},
    {make<Music050>, "Music050", {774, 1035, 1035, 1035}, {13, 16, 16, 16},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 376.6154f}, {3, 376.6154f}, {3, 376.6154f}, {3, 376.6154f}}, 0},
};
// clang-format on

// The notes a set yields at a difficulty, counted from its data alone.
int notesOfSet(std::string_view cls, NoteSet set, int difficulty) {
  int n = 0;
  for (const ChartCall& c : NoteSets::get(cls, ChartTable::setName(set)))
    if (c.kind != ChartCall::HoldEnd && !(difficulty == 1 && c.lane == 4)) ++n;
  return n;
}

class SongCharts : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongCharts, EachDifficultyBuildsItsStoredChart) {
  const SongCase& c = GetParam();
  const ChartSets& sets = ChartTable::setsOf(c.className);
  for (NoteSet s : sets.selected)
    if (NoteSets::get(c.className, ChartTable::setName(s)).empty())
      GTEST_SKIP() << c.className << " has no data for " << ChartTable::setName(s) << " yet";

  auto song = c.construct();
  const int stored[4] = {song->totalNotes1, song->totalNotes2, song->totalNotes3, song->totalNotes4};
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    song->DifficultyLevel = d;
    song->init();
    const auto& notes = song->Notes;
    ASSERT_EQ(static_cast<int>(notes.size()), c.notes[d - 1]);
    if (c.className != std::string_view("Music001")) {  // the older chart stores no totals
      EXPECT_EQ(stored[d - 1], c.notes[d - 1]) << "stored total";
    }
    EXPECT_EQ(static_cast<int>(notes.size()), notesOfSet(c.className, sets.selected[d - 1], d)) << "selected set";
    int holds = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (d == 1) {
        EXPECT_NE(notes[i]->index, 4) << "note " << i;
      }
      if (notes[i]->holdtime > 0) ++holds;
      EXPECT_GE(notes[i]->holdtime, 0.0f);
      if (i > 0) {
        EXPECT_LE(notes[i - 1]->hittime, notes[i]->hittime) << "note " << i;
      }
      EXPECT_LT(notes[i]->hittime + notes[i]->holdtime, song->musicTotalTime);
    }
    if (c.holds[d - 1] >= 0) {
      EXPECT_EQ(holds, c.holds[d - 1]);
    }
    const Note& f = c.first[d - 1];
    const Note& l = c.last[d - 1];
    if (f.lane > 0) {
      EXPECT_EQ(notes.front()->index, f.lane);
    }
    EXPECT_EQ(notes.front()->hittime, song->Offset + song->TimePerBeat * f.beat);
    EXPECT_EQ(notes.back()->index, l.lane);
    EXPECT_EQ(notes.back()->hittime, song->Offset + song->TimePerBeat * l.beat);
    if (c.firstHold >= 0) {
      EXPECT_EQ(notes.front()->holdtime, c.firstHold * song->TimePerBeat);
    }

    // The same difficulty again gives the same list, not a doubled one.
    std::vector<std::shared_ptr<NoteData>> before = notes;
    song->init();
    ASSERT_EQ(song->Notes.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(song->Notes[i]->index, before[i]->index);
      EXPECT_EQ(song->Notes[i]->hittime, before[i]->hittime);
      EXPECT_EQ(song->Notes[i]->holdtime, before[i]->holdtime);
    }
  }
  for (int d : {0, 5}) {
    song->DifficultyLevel = d;
    song->init();
    EXPECT_TRUE(song->Notes.empty()) << "difficulty " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, SongCharts, ::testing::ValuesIn(kSongs),
                         [](const auto& info) { return std::string(info.param.className); });

// Song 0's first hold and last tap at the seconds its chart gives.
TEST(SongCharts, SongZeroTimesInSeconds) {
  if (NoteSets::get("Music001_new", "notesSet2").empty()) GTEST_SKIP() << "no chart data for song 0 yet";
  Music001_new song;
  song.DifficultyLevel = 3;
  song.init();
  ASSERT_FALSE(song.Notes.empty());
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.front()->hittime), "0.9316342");
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.front()->holdtime), "0.670732");
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.back()->hittime), "216.5137");
}

}  // namespace
