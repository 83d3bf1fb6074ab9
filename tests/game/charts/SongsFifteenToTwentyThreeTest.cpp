/*
 * Checks single notes, holds and chords of nine songs, mostly in seconds, after building them
 * through init. The helpers carry the work: built sets the level and rebuilds the song, noteAt
 * finds a note by lane and beat, chords and lastEnd sum up a list, and reads compares a value with
 * a decimal text at that text's own precision. Lists and note pointers refer to the song's latest
 * build, so each test finishes with one level before it builds the next. Each test first requires
 * the chart data, so that missing files give one clear message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "charts/Charts.h"
#include "charts/NoteSets.h"
#include "engine/sys/Numbers.h"

// Songs 15 to 23 as init builds them: the holds, chords and times in seconds that their Parts name.
namespace {

using Notes = std::vector<std::shared_ptr<NoteData>>;

// A time or length reads as stated at the digits it is written with: rounded directly, or read off its
// seven-digit form and rounded half up (223.9025 gives "223.903").
::testing::AssertionResult reads(double value, const std::string& stated) {
  // Counts the significant digits of the text, which must be a plain number: leading zeros are
  // skipped and trailing ones count, so "0.408" has three and "176.850" has six.
  int digits = 0;
  bool lead = true;
  for (char c : stated) {
    if (c < '0' || c > '9') continue;
    if (lead && c == '0') continue;
    lead = false;
    ++digits;
  }
  // A text made only of zeros has no significant digit, yet the format needs at least one.
  digits = std::max(digits, 1);
  std::string want = eng::num::formatGeneral(*eng::num::parseDouble(stated), digits);  // "176.850" as "176.85"
  if (eng::num::formatGeneral(value, digits) == want) return ::testing::AssertionSuccess();
  double seven = *eng::num::parseDouble(eng::num::formatGeneral(value, 7));
  // The power of ten that moves the last stated digit to the units place. For 223.9025 read at six
  // digits the exponent is 6 - 1 - 2 = 3, so the scale is 1000 and 223902.5 rounds up to 223903,
  // which gives 223.903.
  double scale = std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(seven)))));
  // The tiny extra term catches a product that lands a hair below the half and would otherwise be
  // rounded down.
  double halfUp = std::floor(std::fabs(seven) * scale + 0.5 + 1e-9) / scale;
  // The rounding worked on the absolute value, so the sign is put back before the comparison.
  if (eng::num::formatGeneral(std::copysign(halfUp, seven), digits) == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << eng::num::formatGeneral(value, 7) << " does not read " << stated;
}

// Returns the song's own list, not a copy. A second call on the same song changes what an earlier
// reference shows, so finish the checks on one level before building another.
const Notes& built(MusicData& song, int difficulty) {
  song.DifficultyLevel = difficulty;
  song.init();
  return song.Notes;
}

// Keeps to the float arithmetic of the notes' own hit times, so that a beat written as in the
// chart can be compared with == and used as a map key.
float timeOf(const MusicData& song, float beat) { return song.Offset + song.TimePerBeat * beat; }

// The note on that lane at that beat, or null.
const NoteData* noteAt(const MusicData& song, int lane, float beat) {
  // Searches only the level built last and returns the first match. The song keeps ownership of
  // the note, so the pointer should not be used after another build.
  for (const auto& n : song.Notes)
    if (n->index == lane && n->hittime == timeOf(song, beat)) return n.get();
  return nullptr;
}

// Hit times with two notes or more, by how many notes share them.
std::map<float, int> chords(const Notes& notes) {
  // The exact time can serve as the key because the notes of a chord share one beat and so get the
  // same float.
  std::map<float, int> at, out;
  for (const auto& n : notes) ++at[n->hittime];
  for (auto [t, k] : at)
    if (k > 1) out[t] = k;
  return out;
}

// Looks at all notes, since a long hold can outlast notes that begin after it. An empty list gives
// 0.
float lastEnd(const Notes& notes) {
  float end = 0;
  for (const auto& n : notes) end = std::max(end, n->hittime + n->holdtime);
  return end;
}

float longestHold(const Notes& notes) {
  float most = 0;
  for (const auto& n : notes) most = std::max(most, n->holdtime);
  return most;
}

// Every set that songs 15 to 23 select has its data.
bool haveData() {
  // The first set without calls ends the search, with the data looked up under dataOf where a
  // class borrows it.
  for (std::string_view cls :
       {"Music016", "Music017", "Music018", "Music019", "Music020", "Music021", "Music022", "Music023", "Music024"}) {
    const ChartSets& sets = ChartTable::setsOf(cls);
    for (NoteSet s : sets.selected)
      if (NoteSets::get(sets.dataOf.empty() ? cls : sets.dataOf, ChartTable::setName(s)).empty()) return false;
  }
  return true;
}

}  // namespace

// Song 15: the overlapping holds at beat 65, the closing chord of holds, and level 1 without lane 4.
TEST(SongsFifteenToTwentyThree, Song15HoldsAndTheEnd) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music016 song;
  for (int d : {2, 3}) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    const NoteData* three = noteAt(song, 3, 65.06123f);
    const NoteData* two = noteAt(song, 2, 65.30612f);
    // Fatal, because both pointers are dereferenced next and noteAt gives null when nothing
    // matches.
    ASSERT_TRUE(three && two);
    EXPECT_TRUE(reads(three->holdtime, "0.408"));
    EXPECT_TRUE(reads(two->holdtime, "0.408"));
    EXPECT_NE(three->holdtime, two->holdtime);  // each its own, though they round alike
    const NoteData* four = noteAt(song, 4, 321.5385f);
    const NoteData* one = noteAt(song, 1, 321.5385f);
    ASSERT_TRUE(four && one);
    EXPECT_TRUE(reads(four->holdtime, "0.523"));
    EXPECT_TRUE(reads(one->holdtime, "0.585"));
    EXPECT_TRUE(reads(notes.back()->hittime, "160.855"));
    // The lane-1 hold ends last: 160.855 + 0.585 = 161.44 s, against 161.378 s for the lane-4
    // hold, although lane 4 is the later entry in the list.
    EXPECT_TRUE(reads(lastEnd(notes), "161.44"));
    EXPECT_TRUE(reads(song.musicTotalTime - lastEnd(notes), "1.56"));
  }
  const Notes& one = built(song, 1);
  EXPECT_EQ(one.back()->index, 1);  // the closing chord of holds keeps its lane-1 hold
  EXPECT_TRUE(reads(one.back()->holdtime, "0.585"));
  EXPECT_EQ(noteAt(song, 4, 321.5385f), nullptr);
}

// Song 16: the first note at the offset, the first hold of notesSet2 with its taps, the end.
TEST(SongsFifteenToTwentyThree, Song16FirstHoldAndTheEnd) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music017 song;
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    // Exact, since the first note is at beat 0 and adds nothing to the offset.
    EXPECT_EQ(notes.front()->hittime, song.Offset);
    EXPECT_TRUE(reads(notes.front()->hittime, "0.29"));
    EXPECT_TRUE(reads(notes.back()->hittime, "192.478"));
    EXPECT_TRUE(reads(song.musicTotalTime - notes.back()->hittime, "0.52"));
  }
  // The loop left the song at level 4, so level 3 is built again before noteAt searches it.
  const Notes& notes = built(song, 3);
  const NoteData* hold = noteAt(song, 1, 88.24242f);
  ASSERT_NE(hold, nullptr);
  EXPECT_TRUE(reads(hold->holdtime, "1.842"));
  // Both bounds are strict, which leaves out the hold itself and anything right at its end. Its
  // own lane is busy meanwhile, so the six notes must lie on other lanes.
  int under = 0;
  for (const auto& n : notes)
    if (n->hittime > hold->hittime && n->hittime < hold->hittime + hold->holdtime) {
      ++under;
      EXPECT_NE(n->index, 1);
    }
  EXPECT_EQ(under, 6);
}

// Song 17: the offset, the two holds at beat 297.6, the end.
TEST(SongsFifteenToTwentyThree, Song17HoldChordAndTheEnd) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music018 song;
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    EXPECT_EQ(notes.front()->index, 1);
    EXPECT_TRUE(reads(notes.front()->hittime, "4.484"));
    const NoteData* two = noteAt(song, 2, 297.6f);
    const NoteData* four = noteAt(song, 4, 297.6f);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(reads(two->holdtime, "1.526"));
    if (d == 1) {
      EXPECT_EQ(four, nullptr);
    } else {
      ASSERT_NE(four, nullptr);
      EXPECT_EQ(four->hittime, two->hittime);
      EXPECT_TRUE(reads(four->holdtime, "1.515"));
    }
    EXPECT_TRUE(reads(notes.back()->hittime, "215.196"));
    // The last note begins at 215.196 s, but the holds run about 2.1 s longer, so the rest of the
    // music is measured from here.
    EXPECT_TRUE(reads(lastEnd(notes), "217.32"));
    EXPECT_TRUE(reads(song.musicTotalTime - lastEnd(notes), "5.68"));
  }
}

// Song 18: level 1 from notesSetEasy without lane 4, the lane-2 holds that meet at beat 272.7, the ends.
TEST(SongsFifteenToTwentyThree, Song18HoldsThatMeetAndTheEnds) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music019 song;
  // The three references in this test name the same list, so the checks on each level must stay
  // ahead of the next build.
  const Notes& easy = built(song, 1);
  EXPECT_EQ(std::count_if(easy.begin(), easy.end(), [](const auto& n) { return n->index == 4; }), 0);
  EXPECT_TRUE(reads(lastEnd(easy), "224.47"));
  // Hit time plus hold time is rounded in more steps than the direct formula, so the two may
  // differ in the last bits. EXPECT_FLOAT_EQ allows for that; single hit times are compared
  // exactly.
  EXPECT_FLOAT_EQ(lastEnd(easy), timeOf(song, 463.6923f));
  EXPECT_TRUE(reads(song.musicTotalTime - lastEnd(easy), "5.53"));
  const Notes& one = built(song, 2);
  EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const auto& n) { return n->index == 4; }), 105);
  EXPECT_TRUE(reads(one.back()->hittime, "223.934"));
  const Notes& two = built(song, 3);
  EXPECT_TRUE(reads(two.back()->hittime, "223.934"));
  // Two holds on one lane: the first runs from beat 272.3077 to 272.6154 and the second begins at
  // 272.8, only 0.1846 beats later. Each must take its length from its own begin and end.
  const NoteData* ends = noteAt(song, 2, 272.3077f);
  const NoteData* next = noteAt(song, 2, 272.8f);
  ASSERT_TRUE(ends && next);
  EXPECT_FLOAT_EQ(ends->hittime + ends->holdtime, timeOf(song, 272.6154f));
  EXPECT_TRUE(reads(ends->holdtime, "0.149"));
  EXPECT_TRUE(reads(next->holdtime, "1.648"));
}

// Song 19: the lane-3 hold that begins just before a lane-2 hold ends, level 1, the last call.
TEST(SongsFifteenToTwentyThree, Song19HoldsAndLevelOne) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music020 song;
  const Notes& all = built(song, 2);
  const NoteData* two = noteAt(song, 2, 160.9412f);
  const NoteData* three = noteAt(song, 3, 164.2694f);
  ASSERT_TRUE(two && three);
  EXPECT_EQ(two->hittime + two->holdtime, timeOf(song, 164.2902f));
  EXPECT_GT(three->holdtime, 0);
  // Lane 3 begins at beat 164.2694 and lane 2 ends at 164.2902, so they overlap by about 0.02
  // beats and the end must close lane 2, not the hold that began last.
  EXPECT_LT(three->hittime, two->hittime + two->holdtime);
  EXPECT_TRUE(reads(lastEnd(all), "191.5"));
  EXPECT_FLOAT_EQ(lastEnd(all), timeOf(song, 280.8f));
  EXPECT_TRUE(reads(song.musicTotalTime - lastEnd(all), "7.5"));
  const Notes& one = built(song, 1);
  EXPECT_NE(noteAt(song, 1, 261.4118f), nullptr);
  // Times with a single note are not in the map, so a count of zero says that the lane-1 note
  // stands alone at this level.
  EXPECT_EQ(chords(one).count(timeOf(song, 261.4118f)), 0u);
  EXPECT_EQ(noteAt(song, 4, 137.7617f), nullptr);
  EXPECT_EQ(noteAt(song, 4, 211.7551f), nullptr);
  EXPECT_EQ(one.back()->index, 2);
  EXPECT_FLOAT_EQ(lastEnd(one), timeOf(song, 277.3679f));
  EXPECT_TRUE(reads(lastEnd(one), "189.2"));
}

// Song 20: level 1 keeps the eleven chords on lanes 2 and 3; the quiet close.
TEST(SongsFifteenToTwentyThree, Song20ChordsAndTheEnd) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music021 song;
  const Notes& one = built(song, 1);
  // A map of its own, so unlike the list it would outlast the next build.
  auto c = chords(one);
  EXPECT_EQ(c.size(), 11u);
  for (const auto& n : one)
    if (c.count(n->hittime)) {
      EXPECT_TRUE(n->index == 2 || n->index == 3);
    }
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    EXPECT_TRUE(reads(notes.back()->hittime, "216.2"));
    EXPECT_TRUE(reads(song.musicTotalTime - notes.back()->hittime, "19.8"));
    // All notes but the last. The silence is measured from where these end, holds included, to
    // where the last one begins.
    Notes before(notes.begin(), notes.end() - 1);
    EXPECT_TRUE(reads(notes.back()->hittime - lastEnd(before), "8"));
  }
}

// Song 21: level 1 keeps 19 chords, 14 on lanes 2 and 3 and 5 on lanes 1 and 3; the first and last notes.
TEST(SongsFifteenToTwentyThree, Song21ChordsAndTheEnds) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music022 song;
  const Notes& one = built(song, 1);
  std::map<float, int> lanes;  // lane bits per hit time
  std::map<float, bool> head, tap;
  for (const auto& n : one) {
    // Each lane sets the bit of its number: lanes 2 and 3 give 4 + 8 = 0b1100, and lanes 1 and 3
    // give 2 + 8 = 0b1010.
    lanes[n->hittime] |= 1 << n->index;
    (n->holdtime > 0 ? head : tap)[n->hittime] = true;
  }
  int twoThree = 0, oneThree = 0, other = 0;
  for (auto [t, bits] : lanes) {
    // A single bit means that only one lane sounds at that time, which is no chord.
    if (__builtin_popcount(static_cast<unsigned>(bits)) < 2) continue;
    bits == 0b1100 ? ++twoThree : bits == 0b1010 ? ++oneThree : ++other;
  }
  EXPECT_EQ(twoThree, 14);
  EXPECT_EQ(oneThree, 5);
  EXPECT_EQ(other, 0);
  // At level 1 the notes of a chord are either all holds or all taps.
  for (auto [t, h] : head) EXPECT_FALSE(tap.count(t)) << "a hold head shares the beat of a tap at " << t;
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    EXPECT_TRUE(reads(notes.front()->hittime, "0.212"));
    EXPECT_TRUE(reads(notes.back()->hittime, "183.97"));
    EXPECT_TRUE(reads(song.musicTotalTime - notes.back()->hittime, "1"));
  }
}

// Song 22: the opening chord, the first overlapping pair, the lane-2 hold with taps inside, the end.
TEST(SongsFifteenToTwentyThree, Song22HoldsAndTheEnds) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music023 song;
  const Notes& one = built(song, 1);
  EXPECT_EQ(one.front()->index, 1);
  EXPECT_TRUE(reads(one.front()->hittime, "0.11"));
  // The opening chord is lanes 1 and 4. Without lane 4 only its first note is left, so the next
  // one comes later.
  EXPECT_NE(one[1]->hittime, one.front()->hittime);
  EXPECT_EQ(noteAt(song, 4, 341.2643f), nullptr);
  for (int d = 2; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    EXPECT_EQ(notes[0]->index, 1);
    EXPECT_EQ(notes[1]->index, 4);
    EXPECT_EQ(notes[1]->hittime, notes[0]->hittime);
    EXPECT_NE(noteAt(song, 4, 341.2643f), nullptr);
    // The first two holds overlap; each end closes its own lane's hold.
    std::vector<const NoteData*> holds;
    for (const auto& n : notes)
      if (n->holdtime > 0) holds.push_back(n.get());
    // The list is in time order, so the first two entries are the earliest holds.
    ASSERT_GE(holds.size(), 2u);
    EXPECT_EQ(holds[0]->index, 3);
    EXPECT_EQ(holds[1]->index, 2);
    EXPECT_LT(holds[1]->hittime, holds[0]->hittime + holds[0]->holdtime);
    EXPECT_TRUE(reads(holds[0]->holdtime, "0.418"));
    EXPECT_TRUE(reads(holds[0]->holdtime / song.TimePerBeat, "0.8912"));
    EXPECT_TRUE(reads(holds[1]->holdtime, "0.311"));
    EXPECT_TRUE(reads(holds[1]->holdtime / song.TimePerBeat, "0.6632"));
    const NoteData* two = noteAt(song, 2, 369.7778f);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(reads(two->holdtime, "1.615"));
    // Only lane 1 is counted, strictly between the head and the end of the lane-2 hold.
    int inside = 0;
    for (const auto& n : notes)
      if (n->index == 1 && n->hittime > two->hittime && n->hittime < two->hittime + two->holdtime) ++inside;
    EXPECT_EQ(inside, 2);
    EXPECT_TRUE(reads(notes.back()->hittime, "176.850"));
    EXPECT_TRUE(reads(lastEnd(notes), "178.84"));
    EXPECT_LT(lastEnd(notes), song.musicTotalTime);
  }
}

// Song 23: the three-note chord at beat 260.0207, the nested pair, the chain at 373.6787, the longest hold.
TEST(SongsFifteenToTwentyThree, Song23ChordsNestsAndChains) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  Music024 song;
  const Notes& one = built(song, 1);
  auto c = chords(one);
  EXPECT_EQ(c.size(), 14u);
  // No chord of three is left at level 1: the one at beat 260.0207 loses its lane-4 note and stays
  // as a pair.
  for (auto [t, k] : c) EXPECT_EQ(k, 2) << t;
  EXPECT_EQ(c.count(timeOf(song, 260.0207f)), 1u);
  EXPECT_EQ(noteAt(song, 4, 263.0052f), nullptr);
  EXPECT_EQ(noteAt(song, 4, 377.0155f), nullptr);
  for (int d = 2; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    const Notes& notes = built(song, d);
    EXPECT_TRUE(reads(notes.front()->hittime, "1.036"));
    // A time that is not in the map reads as 0 here, so a missing chord fails the comparison.
    EXPECT_EQ(chords(notes)[timeOf(song, 260.0207f)], 3);
    EXPECT_TRUE(reads(timeOf(song, 260.0207f), "128.587"));
    const NoteData* head = noteAt(song, 2, 260.0207f);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(reads(head->holdtime, "1.723"));
    EXPECT_TRUE(reads(head->holdtime / song.TimePerBeat, "3.5026"));
    // The nested pair: the lane-3 hold closes inside the lane-2 hold.
    const NoteData* outer = nullptr;
    const NoteData* inner = nullptr;
    for (const auto& n : notes) {
      // The end is a sum of two rounded floats, so it is matched within 0.0001 s instead of
      // exactly.
      if (n->index == 2 && n->holdtime > 0 && std::fabs(n->hittime + n->holdtime - timeOf(song, 152.4974f)) < 1e-4f)
        outer = n.get();
      if (n->index == 3 && n->holdtime > 0 && std::fabs(n->hittime + n->holdtime - timeOf(song, 151.8135f)) < 1e-4f)
        inner = n.get();
    }
    ASSERT_TRUE(outer && inner);
    EXPECT_GT(inner->hittime, outer->hittime);
    EXPECT_TRUE(reads(inner->holdtime, "0.234"));
    EXPECT_TRUE(reads(outer->holdtime, "2.369"));
    const char* chain[] = {"0.683", "1.162", "1.305"};
    int lane[] = {3, 2, 4};
    float at = 373.6787f;
    // For each lane this takes the first hold that begins within four beats of 373.6787; once one
    // is found, the test on h keeps later ones from replacing it.
    for (int i = 0; i < 3; ++i) {
      const NoteData* h = nullptr;
      for (const auto& n : notes)
        if (n->index == lane[i] && n->holdtime > 0 && n->hittime >= timeOf(song, at) &&
            n->hittime < timeOf(song, at + 4) && !h)
          h = n.get();
      ASSERT_NE(h, nullptr) << "lane " << lane[i];
      EXPECT_TRUE(reads(h->holdtime, chain[i])) << "lane " << lane[i];
    }
    EXPECT_TRUE(reads(longestHold(notes), "4.509"));
    EXPECT_TRUE(reads(notes.back()->hittime, "205.138"));
    EXPECT_LT(lastEnd(notes), song.musicTotalTime);
  }
}

// Levels 0 and 5 build nothing, and a second init never doubles the list.
TEST(SongsFifteenToTwentyThree, LevelsOutsideOneToFourBuildNothing) {
  ASSERT_TRUE(haveData()) << "no chart data for songs 15 to 23";
  std::unique_ptr<MusicData> songs[] = {
      std::make_unique<Music016>(), std::make_unique<Music017>(), std::make_unique<Music018>(),
      std::make_unique<Music019>(), std::make_unique<Music020>(), std::make_unique<Music021>(),
      std::make_unique<Music022>(), std::make_unique<Music023>(), std::make_unique<Music024>()};
  for (auto& s : songs) {
    // The size is kept as a number, because the reference would show the rebuilt list and the
    // comparison below would prove nothing.
    size_t four = built(*s, 4).size();
    EXPECT_GT(four, 0u);
    EXPECT_EQ(built(*s, 4).size(), four);
    // Level 4 has just filled the list, so this also shows that the old notes are removed.
    EXPECT_TRUE(built(*s, 0).empty());
    EXPECT_TRUE(built(*s, 5).empty());
  }
}
