/*
 * Builds songs and checks the notes that init makes against expected facts. Each SongCase row
 * carries a way to construct one song and, for difficulties 1 to 4, its counts and its first and
 * last note; the parameterised SongCharts test runs the same checks on every row of the four
 * tables. The order of use matters: set DifficultyLevel, call init, then read Notes, because the
 * next init replaces that list. The plain tests look closer at single songs: times in seconds,
 * hold lengths, and a class that plays another's data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "charts/Charts.h"
#include "charts/NoteSets.h"
#include "engine/sys/Numbers.h"

namespace {

// The beat counts from the song's offset; the tests turn it into seconds as Offset + TimePerBeat *
// beat.
struct Note {
  int lane;
  float beat;
};

// What the songs with chart data play at each difficulty, from their charts' own facts.
struct SongCase {
  // A function rather than an object, so the tables hold no songs and each test case works on one
  // of its own.
  std::unique_ptr<MusicData> (*construct)();
  const char* className;
  int notes[4];     // notes built at difficulty 1 to 4
  // A negative count leaves the holds of that difficulty unchecked, as for Music001 at difficulty
  // 1.
  int holds[4];     // of them holds
  // A lane of -1 leaves the lane unchecked, as for Music005; the beat is compared all the same.
  Note first[4];    // first note at each difficulty
  Note last[4];     // last note at each difficulty
  // A negative value leaves the first hold unchecked, while 0 demands a tap. The check applies the
  // one value to all four difficulties, so a song whose first hold differs between them needs -1.
  float firstHold;  // hold length in beats of the first note, 0 for a tap
};

// GoogleTest finds this by argument-dependent lookup and names the song in a failure; without it
// the parameter would be printed as raw bytes.
void PrintTo(const SongCase& c, std::ostream* os) { *os << c.className; }

// A constructor has no address to store, so each instance of this template gives the table a plain
// function that fits SongCase::construct.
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
    {make<Music006>, "Music006", {370, 752, 868, 868}, {24, 15, 17, 17},
     {{3, 0}, {4, 0}, {2, 0.75f}, {2, 0.75f}},
     {{3, 331.9184f}, {2, 333.0155f}, {2, 333.0155f}, {2, 333.0155f}}, 0},
    {make<Music007>, "Music007", {361, 473, 680, 680}, {13, 15, 15, 15},
     {{2, 2}, {4, 1}, {3, 0.6666667f}, {3, 0.6666667f}},
     {{1, 308.0615f}, {4, 308.0615f}, {4, 308.0615f}, {4, 308.0615f}}, 0},
    {make<Music008>, "Music008", {716, 941, 941, 941}, {1, 1, 1, 1},
     {{3, 0.5f}, {3, 0.5f}, {3, 0.5f}, {3, 0.5f}},
     {{2, 307.04f}, {2, 307.04f}, {2, 307.04f}, {2, 307.04f}}, 0},
    {make<Music001>, "Music001", {333, 415, 774, 774}, {-1, 11, 11, 11},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 373.6f}, {1, 373.6f}, {1, 373.3333f}, {1, 373.3333f}}, 0},
    // songs 24 to 33
    {make<Music025>, "Music025", {424, 526, 526, 526}, {11, 15, 15, 15},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{2, 343.5555f}, {2, 343.5555f}, {2, 343.5555f}, {2, 343.5555f}}, 0},
    {make<Music026>, "Music026", {411, 528, 528, 528}, {77, 99, 99, 99},
     {{3, 0}, {3, 0}, {3, 0}, {3, 0}},
     {{3, 267.8763f}, {4, 268.2694f}, {4, 268.2694f}, {4, 268.2694f}}, 0},
    {make<Music027>, "Music027", {603, 788, 788, 788}, {36, 51, 51, 51},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 425.5129f}, {4, 426.7565f}, {4, 426.7565f}, {4, 426.7565f}}, 0},
    {make<Music028>, "Music028", {832, 1017, 1017, 1017}, {5, 6, 6, 6},
     {{3, 1.75f}, {4, 0}, {4, 0}, {4, 0}},
     {{3, 592.8f}, {3, 592.8f}, {3, 592.8f}, {3, 592.8f}}, 0},
    {make<Music029>, "Music029", {587, 711, 711, 711}, {2, 2, 2, 2},
     {{2, 2.666667f}, {4, 1.5f}, {4, 1.5f}, {4, 1.5f}},
     {{2, 257.76f}, {2, 257.76f}, {2, 257.76f}, {2, 257.76f}}, 0},
    {make<Music030>, "Music030", {1001, 1008, 1008, 1008}, {8, 10, 10, 10},
     {{1, 0.1666667f}, {4, 0.1666667f}, {4, 0.1666667f}, {4, 0.1666667f}},
     {{2, 535.68f}, {2, 535.68f}, {2, 535.68f}, {2, 535.68f}}, 0},
    {make<Music031>, "Music031", {564, 577, 577, 577}, {1, 1, 1, 1},
     {{3, 1.166667f}, {3, 1.166667f}, {3, 1.166667f}, {3, 1.166667f}},
     {{3, 501.76f}, {3, 501.76f}, {3, 501.76f}, {3, 501.76f}}, 0},
    {make<Music032>, "Music032", {827, 1000, 1000, 1000}, {48, 58, 58, 58},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{3, 665.44f}, {3, 665.44f}, {3, 665.44f}, {3, 665.44f}}, 0},
    {make<Music033>, "Music033", {629, 822, 822, 822}, {36, 53, 53, 53},
     {{3, 1.166667f}, {4, 0}, {4, 0}, {4, 0}},
     {{2, 757.44f}, {4, 758.88f}, {4, 758.88f}, {4, 758.88f}}, 0},
    {make<Music034>, "Music034", {519, 659, 659, 659}, {105, 138, 138, 138},
     {{2, 0.1666667f}, {2, 0.1666667f}, {2, 0.1666667f}, {2, 0.1666667f}},
     {{3, 420.96f}, {3, 420.96f}, {3, 420.96f}, {3, 420.96f}}, 1.354167f - 0.1666667f},
};
// clang-format on

// The notes a set yields at a difficulty, counted from its data alone.
int notesOfSet(std::string_view cls, NoteSet set, int difficulty) {
  int n = 0;
  // A non-empty dataOf names the class whose data this one plays; empty means that the class has
  // data under its own name.
  const ChartSets& sets = ChartTable::setsOf(cls);
  // A hold takes two calls but makes one note, so its end is not counted, and difficulty 1 leaves
  // out lane 4. For example, N 1 0, B 4 1 and E 4 2 count as two notes at difficulty 2 and as one
  // at difficulty 1.
  for (const ChartCall& c : NoteSets::get(sets.dataOf.empty() ? cls : sets.dataOf, ChartTable::setName(set)))
    if (c.kind != ChartCall::HoldEnd && !(difficulty == 1 && c.lane == 4)) ++n;
  return n;
}

// Needs no state of its own. Each instantiation puts its prefix before the suite name, as in
// Songs/SongCharts, so the plain TEST(SongCharts, ...) cases further down belong to a different
// suite and may do without this fixture.
class SongCharts : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongCharts, EachDifficultyBuildsItsStoredChart) {
  const SongCase& c = GetParam();
  const ChartSets& sets = ChartTable::setsOf(c.className);
  const std::string_view data = sets.dataOf.empty() ? std::string_view(c.className) : sets.dataOf;
  // Missing data stops the case here with the set's name, before it could show up as a puzzling
  // wrong note count.
  for (NoteSet s : sets.selected)
    ASSERT_FALSE(NoteSets::get(data, ChartTable::setName(s)).empty())
        << c.className << " has no data for " << ChartTable::setName(s);

  auto song = c.construct();
  // Read before the first init, so these are the totals that construction alone left in the song.
  const int stored[4] = {song->totalNotes1, song->totalNotes2, song->totalNotes3, song->totalNotes4};
  // One song object goes through all the difficulties, so each init also has to drop the list of
  // the one before. Music002 must go from 393 notes to 518, not to 911.
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    song->DifficultyLevel = d;
    song->init();
    // A reference to the song's own list, so it shows whatever the latest init built.
    const auto& notes = song->Notes;
    // Fatal on a mismatch, because front() and back() below need a list that is not empty, and the
    // tables give a positive count at each difficulty.
    ASSERT_EQ(static_cast<int>(notes.size()), c.notes[d - 1]);
    // The classes the catalogue never builds store no totals.
    if (stored[0] || stored[1] || stored[2] || stored[3]) {
      EXPECT_EQ(stored[d - 1], c.notes[d - 1]) << "stored total";
    }
    // The third source for the same number: the table, the stored total and the raw calls of the
    // set selected for this difficulty must agree. The set is looked up at d - 1, as difficulties
    // start at 1.
    EXPECT_EQ(static_cast<int>(notes.size()), notesOfSet(c.className, sets.selected[d - 1], d)) << "selected set";
    int holds = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
      // Lane 4 is left out at difficulty 1, its holds as well as its taps.
      if (d == 1) {
        EXPECT_NE(notes[i]->index, 4) << "note " << i;
      }
      // The hold time alone tells the kinds apart: above zero is a hold, zero is a tap. A negative
      // one would mean a hold that ends before it begins.
      if (notes[i]->holdtime > 0) ++holds;
      EXPECT_GE(notes[i]->holdtime, 0.0f);
      // Notes must come in time order. Equal times are allowed, since the notes of a chord share
      // one beat.
      if (i > 0) {
        EXPECT_LE(notes[i - 1]->hittime, notes[i]->hittime) << "note " << i;
      }
      // Even a hold that starts late must be over before the music is; ending exactly with it is
      // not enough.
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
    // The comparison is exact. It holds because the beat is written as in the data and the float
    // arithmetic matches that of the build; the same formula in double, or regrouped, could differ
    // in the last bit.
    EXPECT_EQ(notes.front()->hittime, song->Offset + song->TimePerBeat * f.beat);
    EXPECT_EQ(notes.back()->index, l.lane);
    EXPECT_EQ(notes.back()->hittime, song->Offset + song->TimePerBeat * l.beat);
    if (c.firstHold >= 0) {
      // Song 0 gives its length as 2.166667f - 1.25f, so the beats are subtracted first and then
      // scaled. Scaling both ends and subtracting the times could round differently and fail this
      // exact check.
      EXPECT_EQ(notes.front()->holdtime, c.firstHold * song->TimePerBeat);
    }

    // The same difficulty again gives the same list, not a doubled one.
    std::vector<std::shared_ptr<NoteData>> before = notes;
    // The list was copied first, since notes is only a reference and will show the rebuilt list.
    // The copied shared pointers keep the earlier notes alive for the comparison.
    song->init();
    ASSERT_EQ(song->Notes.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(song->Notes[i]->index, before[i]->index);
      EXPECT_EQ(song->Notes[i]->hittime, before[i]->hittime);
      EXPECT_EQ(song->Notes[i]->holdtime, before[i]->holdtime);
    }
  }
  // These levels come after difficulty 4 has filled the list, so an empty result shows that init
  // clears the old notes even when the level selects no set.
  for (int d : {0, 5}) {
    song->DifficultyLevel = d;
    song->init();
    EXPECT_TRUE(song->Notes.empty()) << "difficulty " << d;
  }
}

// Names each case by its class instead of by its position. GoogleTest wants names that are unique
// within the instantiation and hold only letters, digits and underscores, so a new row needs a
// class name that is not yet in this table.
INSTANTIATE_TEST_SUITE_P(Songs, SongCharts, ::testing::ValuesIn(kSongs),
                         [](const auto& info) { return std::string(info.param.className); });

// Songs 8 to 14, from their charts' own facts.
// clang-format off
const SongCase kSongsEightToFourteen[] = {
    {make<Music009>, "Music009", {467, 670, 757, 757}, {42, 18, 18, 18},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 464.0816f}, {2, 464.0816f}, {2, 464.0816f}, {2, 464.0816f}}, 0},
    {make<Music010>, "Music010", {459, 462, 674, 674}, {35, 35, 35, 35},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 376.8f}, {3, 376.8f}, {3, 376.0412f}, {3, 376.0412f}}, 0.6458333f},
    {make<Music011>, "Music011", {437, 557, 905, 905}, {82, 111, 115, 115},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{3, 397.2643f}, {3, 397.2643f}, {3, 397.2643f}, {3, 397.2643f}}, 0},
    {make<Music012>, "Music012", {355, 467, 704, 704}, {21, 29, 31, 31},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 286.2222f}, {4, 286.6667f}, {3, 287.2539f}, {3, 287.2539f}}, 0},
    {make<Music013>, "Music013", {555, 838, 931, 931}, {30, 28, 30, 30},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 556.7668f}, {3, 556.9412f}, {3, 556.9412f}, {3, 556.9412f}}, 0},
    {make<Music014>, "Music014", {512, 651, 820, 820}, {3, 3, 3, 3},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 366.8235f}, {3, 366.8235f}, {3, 366.8235f}, {3, 366.8235f}}, 0},
    {make<Music015>, "Music015", {466, 633, 682, 682}, {4, 5, 5, 5},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 549.4117f}, {4, 549.4117f}, {4, 549.4117f}, {4, 549.4117f}}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SongsEightToFourteen, SongCharts, ::testing::ValuesIn(kSongsEightToFourteen),
                         [](const auto& info) { return std::string(info.param.className); });

// Songs 34 to 49 and the two classes the catalogue never builds, from their charts' own facts.
// clang-format off
const SongCase kSongsThirtyFourToFortyNine[] = {
    {make<Music035>, "Music035", {534, 648, 648, 648}, {0, 0, 0, 0},
     {{3, 18.15385f}, {4, 17.53846f}, {4, 17.53846f}, {4, 17.53846f}},
     {{1, 608.32f}, {4, 610.08f}, {4, 610.08f}, {4, 610.08f}}, 0},
    {make<Music036>, "Music036", {394, 481, 493, 493}, {0, 0, 0, 0},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 416.96f}, {2, 416.96f}, {2, 416.96f}, {2, 416.96f}}, 0},
    {make<Music037>, "Music037", {465, 595, 595, 595}, {0, 0, 0, 0},
     {{2, 0.3333333f}, {2, 0.3333333f}, {2, 0.3333333f}, {2, 0.3333333f}},
     {{3, 358.08f}, {4, 358.56f}, {4, 358.56f}, {4, 358.56f}}, 0},
    {make<Music038>, "Music038", {237, 277, 277, 277}, {14, 15, 15, 15},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{2, 259.1021f}, {2, 259.1021f}, {2, 259.1021f}, {2, 259.1021f}}, 0},
    {make<Music038_old>, "Music038_old", {460, 586, 586, 586}, {6, 8, 8, 8},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 394.24f}, {4, 395.04f}, {4, 395.04f}, {4, 395.04f}}, 0},
    {make<Music039>, "Music039", {605, 821, 821, 821}, {8, 12, 12, 12},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 384.32f}, {3, 384.32f}, {3, 384.32f}, {3, 384.32f}}, 0},
    {make<Music040>, "Music040", {325, 403, 403, 403}, {25, 39, 39, 39},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 240.2062f}, {4, 240.866f}, {4, 240.866f}, {4, 240.866f}}, 7.04f},
    {make<Music041>, "Music041", {508, 662, 760, 760}, {9, 15, 15, 15},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{2, 424.8f}, {2, 424.8f}, {2, 424.8f}, {2, 424.8f}}, 0},
    {make<Music042>, "Music042", {676, 698, 698, 698}, {59, 74, 74, 74},
     {{2, 0.75f}, {2, 0.75f}, {2, 0.75f}, {2, 0.75f}},
     {{1, 536.4706f}, {1, 536.4706f}, {1, 536.4706f}, {1, 536.4706f}}, 0},
    {make<Music043>, "Music043", {337, 432, 432, 432}, {0, 0, 0, 0},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 333.7778f}, {3, 333.7778f}, {3, 333.7778f}, {3, 333.7778f}}, 0},
    {make<Music044>, "Music044", {457, 624, 624, 624}, {26, 31, 31, 31},
     {{3, 1}, {4, 0.6666667f}, {4, 0.6666667f}, {4, 0.6666667f}},
     {{3, 374.24f}, {3, 374.24f}, {3, 374.24f}, {3, 374.24f}}, 0},
    {make<Music045>, "Music045", {365, 371, 546, 546}, {45, 48, 48, 48},
     {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
     {{1, 450.3529f}, {1, 450.3529f}, {1, 450.3529f}, {1, 450.3529f}}, 0},
    {make<Music046>, "Music046", {646, 854, 854, 854}, {35, 49, 49, 49},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 351.6289f}, {1, 351.6289f}, {1, 351.6289f}, {1, 351.6289f}}, 0},
    {make<Music047>, "Music047", {635, 840, 840, 840}, {0, 0, 0, 0},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{2, 288.6154f}, {4, 289.0461f}, {4, 289.0461f}, {4, 289.0461f}}, 0},
    {make<Music048>, "Music048", {563, 740, 740, 740}, {37, 50, 50, 50},
     {{2, 6.08f}, {4, 1.666667f}, {4, 1.666667f}, {4, 1.666667f}},
     {{2, 475.2f}, {2, 475.2f}, {2, 475.2f}, {2, 475.2f}}, 0},
    {make<Music049>, "Music049", {458, 631, 631, 631}, {0, 0, 0, 0},
     {{1, 0.3333333f}, {1, 0.3333333f}, {1, 0.3333333f}, {1, 0.3333333f}},
     {{2, 513.6f}, {2, 513.6f}, {2, 513.6f}, {2, 513.6f}}, 0},
    {make<Music050>, "Music050", {774, 1035, 1035, 1035}, {13, 16, 16, 16},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 376.6154f}, {3, 376.6154f}, {3, 376.6154f}, {3, 376.6154f}}, 0},
    {make<Music051>, "Music051", {237, 277, 277, 277}, {14, 15, 15, 15},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{2, 259.1021f}, {2, 259.1021f}, {2, 259.1021f}, {2, 259.1021f}}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SongsThirtyFourToFortyNine, SongCharts, ::testing::ValuesIn(kSongsThirtyFourToFortyNine),
                         [](const auto& info) { return std::string(info.param.className); });

// Music051 is song 37 again under id 50: it plays song 37's own data, so at every level it builds the same
// notes at the same times, while it stores no totals.
TEST(SongCharts, TheUnregisteredCopyOfSongThirtySevenPlaysItsData) {
  // RD_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time. A
  // chart file at this place would mean that the class has its own copy of the data.
  EXPECT_FALSE(std::filesystem::exists(RD_SOURCE_DIR "/assets/charts/Music051/notesSet1.txt")) << "copied, not shared";
  Music051 again;
  Music038 song;
  EXPECT_EQ(again.Id, 50);
  // Without stored totals the table test passes over its stored-total check for this class, so its
  // counts rest on the table and the raw data.
  EXPECT_EQ(again.totalNotes1 + again.totalNotes2 + again.totalNotes3 + again.totalNotes4, 0);
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    again.DifficultyLevel = song.DifficultyLevel = d;
    again.init();
    song.init();
    ASSERT_EQ(again.Notes.size(), song.Notes.size());
    // Two empty lists would also be equal in size and would pass without comparing a single note.
    ASSERT_FALSE(song.Notes.empty());
    for (size_t i = 0; i < song.Notes.size(); ++i) {
      // Exact equality of the times takes in offset and tempo as well as the chart: equal beats in
      // songs of different speed would drift apart here.
      EXPECT_EQ(again.Notes[i]->index, song.Notes[i]->index);
      EXPECT_EQ(again.Notes[i]->hittime, song.Notes[i]->hittime);
      EXPECT_EQ(again.Notes[i]->holdtime, song.Notes[i]->holdtime);
    }
  }
}

// Songs 15 to 23, from their charts' own facts.
// clang-format off
const SongCase kSongsFifteenToTwentyThree[] = {
    {make<Music016>, "Music016", {317, 378, 628, 628}, {18, 21, 27, 27},
     {{2, 1.8125f}, {2, 1.8125f}, {3, 1}, {3, 1}},
     {{1, 321.5385f}, {4, 321.5385f}, {4, 321.5385f}, {4, 321.5385f}}, 0},
    {make<Music017>, "Music017", {380, 514, 664, 664}, {3, 3, 12, 12},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{1, 480.4706f}, {1, 480.4706f}, {1, 480.4706f}, {1, 480.4706f}}, 0},
    {make<Music018>, "Music018", {417, 525, 618, 618}, {9, 10, 10, 10},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 414.4f}, {3, 414.4f}, {3, 414.4f}, {3, 414.4f}}, 0},
    {make<Music019>, "Music019", {535, 535, 769, 769}, {28, 27, 28, 28},
     {{3, 8.888889f}, {4, 8.536082f}, {4, 8.536082f}, {4, 8.536082f}},
     {{2, 462.5231f}, {4, 462.5882f}, {4, 462.5882f}, {4, 462.5882f}}, -1},
    {make<Music020>, "Music020", {371, 500, 500, 500}, {25, 38, 38, 38},
     {{2, 0.25f}, {2, 0.25f}, {2, 0.25f}, {2, 0.25f}},
     {{2, 274.3529f}, {4, 277.7617f}, {4, 277.7617f}, {4, 277.7617f}}, 0},
    {make<Music021>, "Music021", {437, 569, 569, 569}, {3, 4, 4, 4},
     {{3, 2}, {3, 2}, {3, 2}, {3, 2}},
     {{3, 438.8235f}, {3, 438.8235f}, {3, 438.8235f}, {3, 438.8235f}}, 0},
    {make<Music022>, "Music022", {400, 511, 511, 511}, {23, 30, 30, 30},
     {{2, 0}, {2, 0}, {2, 0}, {2, 0}},
     {{3, 309.3333f}, {3, 309.3333f}, {3, 309.3333f}, {3, 309.3333f}}, 0},
    {make<Music023>, "Music023", {461, 549, 549, 549}, {39, 48, 48, 48},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{3, 377.0461f}, {3, 377.0461f}, {3, 377.0461f}, {3, 377.0461f}}, 0},
    {make<Music024>, "Music024", {541, 706, 706, 706}, {37, 45, 45, 45},
     {{3, 0.6666667f}, {3, 0.6666667f}, {3, 0.6666667f}, {3, 0.6666667f}},
     {{2, 415.6735f}, {2, 415.6735f}, {2, 415.6735f}, {2, 415.6735f}}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SongsFifteenToTwentyThree, SongCharts, ::testing::ValuesIn(kSongsFifteenToTwentyThree),
                         [](const auto& info) { return std::string(info.param.className); });

// Song 10 at each level: the lane-4 taps that level 1 leaves out, the longest and the shortest hold, the end.
TEST(SongCharts, SongTenHoldsAndLevelOne) {
  ASSERT_FALSE(NoteSets::get("Music011", "notesSet2").empty()) << "no chart data for song 10";
  Music011 song;
  // In beats, one entry for each difficulty, whereas the longest hold below is given in seconds.
  const float shortest[4] = {0.3637f, 0.3523f, 0.2694f, 0.2694f};
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    song.DifficultyLevel = d;
    song.init();
    // The shortest hold starts from a huge value and the longest from zero, so the first hold
    // found replaces both.
    float lo = 1e9f, hi = 0, lastEnd = 0;
    bool laneFour = false;
    for (const auto& n : song.Notes) {
      laneFour = laneFour || n->index == 4;
      // The comma puts both updates under the one condition. Taps must stay out, or their zero
      // length would become the shortest hold.
      if (n->holdtime > 0) lo = std::min(lo, n->holdtime), hi = std::max(hi, n->holdtime);
      // Taken over all notes, because the last note to begin need not be the last to end.
      lastEnd = std::max(lastEnd, n->hittime + n->holdtime);
    }
    // Tests both directions: no lane-4 note at difficulty 1, and at least one at each higher
    // difficulty.
    EXPECT_EQ(laneFour, d > 1);
    EXPECT_EQ(eng::num::formatGeneral(hi, 4), "1.886");
    // Dividing by TimePerBeat turns seconds back into beats. Both sides go through the same
    // four-digit format, so rounding left over from the float arithmetic does not matter.
    EXPECT_EQ(eng::num::formatGeneral(lo / song.TimePerBeat, 4), eng::num::formatGeneral(shortest[d - 1], 4));
    // The first note lies at beat 0, so this is the song's offset itself. Trailing zeros are
    // dropped, which is why four digits read as 0.098.
    EXPECT_EQ(eng::num::formatGeneral(song.Notes.front()->hittime, 4), "0.098");
    EXPECT_EQ(eng::num::formatGeneral(song.Notes.back()->hittime, 6), "202.097");
    // The last note begins at 202.097 s, so the holds run on for about 0.66 s after that.
    EXPECT_EQ(eng::num::formatGeneral(lastEnd, 6), "202.761");
    EXPECT_LT(lastEnd, song.musicTotalTime);
  }
}

// Song 0 plays 82 beats a minute from 0.017 s: its first note, a hold from beat 1.25 to 2.166667, comes at
// 0.017 + 1.25 * 60/82 = 0.9316342 s and lasts 0.670732 s; its last, a tap at beat 295.8788, at 216.5137 s.
TEST(SongCharts, SongZeroTimesInSeconds) {
  ASSERT_FALSE(NoteSets::get("Music001_new", "notesSet2").empty()) << "no chart data for song 0";
  Music001_new song;
  song.DifficultyLevel = 3;
  song.init();
  ASSERT_FALSE(song.Notes.empty());
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.front()->hittime), "0.9316342");
  // (2.166667 - 1.25) * 60/82 is 0.6707320 at seven digits, and the format drops the closing zero.
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.front()->holdtime), "0.670732");
  EXPECT_EQ(eng::num::formatGeneral(song.Notes.back()->hittime), "216.5137");
}

// Songs 5 to 7 in seconds, as their charts give them: the seconds of a beat, the last hold end of the
// song's sets, and the holds their charts name.
TEST(SongCharts, SongsFiveToSevenInSeconds) {
  // Only one of the songs' sets is probed, to give a clear message when the chart data is absent
  // altogether.
  ASSERT_FALSE(NoteSets::get("Music007", "notesSet2").empty()) << "no chart data for songs 5 to 7";
  using eng::num::formatGeneral;
  // The end of a note's hold, in seconds of the audio.
  auto endOf = [](const NoteData& n) { return n.hittime + n.holdtime; };

  Music006 five;
  // 60/95, so this song runs at 95 beats a minute.
  EXPECT_EQ(formatGeneral(five.TimePerBeat), "0.6315789");
  five.DifficultyLevel = 2;
  // Adds a single note by hand, before any init, to test the conversion alone: 4.8 * 0.6315789 =
  // 3.0316 s, which leaves about 0.38 s for the offset. The init that follows starts the list
  // afresh.
  five.addNote(1, 4.8f);
  EXPECT_EQ(formatGeneral(five.Notes.back()->hittime, 5), "3.4116");
  five.DifficultyLevel = 1;
  five.init();
  // The last chord's lane-2 hold ends last, 5.7396 beats after its head.
  EXPECT_EQ(formatGeneral(endOf(*five.Notes[five.Notes.size() - 2]), 5), "213.64");
  EXPECT_EQ(five.Notes[five.Notes.size() - 2]->index, 2);

  Music007 six;
  // 60/96, or 96 beats a minute.
  EXPECT_EQ(formatGeneral(six.TimePerBeat), "0.625");
  for (int d : {1, 2, 3}) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    six.DifficultyLevel = d;
    six.init();
    // The closing chord: lane 1 held 0.8 beats (0.5 s), lane 4's shorter hold gone at difficulty 1.
    const auto& notes = six.Notes;
    // Lane 1 comes before lane 4 within the chord. At difficulty 1 lane 4 is gone and lane 1 is
    // the very last note; otherwise it is the last but one.
    size_t lane1 = notes.size() - (d == 1 ? 1 : 2);
    EXPECT_EQ(notes[lane1]->index, 1);
    EXPECT_EQ(notes[lane1]->holdtime, (308.8615f - 308.0615f) * six.TimePerBeat);
    // Floats near 308 lie about 0.00003 apart, so the difference of the two beats is not exactly
    // 0.8. One digit absorbs that, while the check above repeats the same float subtraction and
    // can be exact.
    EXPECT_EQ(formatGeneral(notes[lane1]->holdtime, 1), "0.5");
    EXPECT_EQ(formatGeneral(endOf(*notes[lane1]), 5), "193.15");
    if (d > 1) {
      EXPECT_EQ(notes.back()->index, 4);
      EXPECT_LT(notes.back()->holdtime, notes[lane1]->holdtime);
    }
  }
  // At difficulty 3 the lane-2 hold from beat 165.0155 takes its length from its own head, though seven
  // calls of other lanes lie between head and end.
  float head = six.Offset + six.TimePerBeat * 165.0155f;
  // The song still holds difficulty 3 from the last pass of the loop, so the order of the levels
  // there matters to this search. The hit time can be matched exactly because head is computed
  // with the same formula as the notes.
  auto hold = std::find_if(six.Notes.begin(), six.Notes.end(),
                           [&](const auto& n) { return n->index == 2 && n->hittime == head; });
  // Fatal, since the iterator is dereferenced next and must not be the end of the list.
  ASSERT_NE(hold, six.Notes.end());
  // 166.4456 - 165.0155 is 1.4301 beats, or about 0.894 s. Measuring from the call just before the
  // end, instead of from the lane's own head, would come out shorter.
  EXPECT_EQ((*hold)->holdtime, (166.4456f - 165.0155f) * six.TimePerBeat);

  Music008 seven;
  // 60/91, or 91 beats a minute.
  EXPECT_EQ(formatGeneral(seven.TimePerBeat), "0.6593407");
  seven.DifficultyLevel = 4;
  seven.init();
  // The last note is at beat 307.04, and 307.04 * 0.6593407 = 202.444 s; the offset makes up the
  // rest.
  EXPECT_EQ(formatGeneral(seven.Notes.back()->hittime, 5), "202.68");
}

}  // namespace
