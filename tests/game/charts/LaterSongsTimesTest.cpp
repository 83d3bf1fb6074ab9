#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "charts/Charts.h"
#include "charts/NoteSets.h"
#include "engine/sys/Numbers.h"

namespace {

template <class T>
std::unique_ptr<MusicData> make() {
  return std::make_unique<T>();
}

// A time its chart quotes for a note of songs 24 to 33 and 44, as the game builds the note: the note's hit time, its
// hold time or the end of its hold, in seconds, read to the quoted digits.
struct Quoted {
  std::unique_ptr<MusicData> (*construct)();
  const char* className;
  int difficulty;
  int lane;
  float beat;  // the note's head
  enum What { Hit, Hold, End } what;
  const char* seconds;
};

// clang-format off
const Quoted kQuoted[] = {
    // A lane-2 tap on the beat where a lane-4 hold ends, called before that end.
    {make<Music025>, "Music025", 2, 2, 18.04082f, Quoted::Hit, "9.556"},
    {make<Music025>, "Music025", 2, 4, 16.08163f, Quoted::Hold, "1.031"},
    // Two holds begun together, ending apart; a hold begun on the beat where another ends, before that end.
    {make<Music026>, "Music026", 3, 3, 119.7647f, Quoted::Hold, "0.9112"},
    {make<Music026>, "Music026", 3, 2, 119.7647f, Quoted::Hold, "0.9419"},
    {make<Music026>, "Music026", 2, 2, 15.50259f, Quoted::Hold, "0.8137"},
    {make<Music026>, "Music026", 4, 4, 268.2694f, Quoted::End, "199.502"},
    {make<Music026>, "Music026", 1, 3, 267.8763f, Quoted::Hit, "198.581"},
    {make<Music027>, "Music027", 2, 4, 4.444445f, Quoted::Hold, "2.577"},
    {make<Music027>, "Music027", 2, 3, 17.29231f, Quoted::Hold, "0.9734"},
    {make<Music027>, "Music027", 1, 2, 425.5129f, Quoted::End, "232.978"},
    // A hold that begins 0.0615 beat after the one before it ends keeps its own length.
    {make<Music028>, "Music028", 4, 2, 195.7538f, Quoted::Hold, "1.0429"},
    {make<Music028>, "Music028", 4, 3, 192.5538f, Quoted::Hold, "1.3846"},
    {make<Music028>, "Music028", 1, 3, 1.75f, Quoted::Hit, "1.155"},
    // A hold whose length comes from its end after the taps inside it.
    {make<Music029>, "Music029", 1, 2, 189.0462f, Quoted::Hold, "1.548"},
    {make<Music029>, "Music029", 1, 2, 2.666667f, Quoted::Hit, "1.980"},
    // The long lane-4 hold only at difficulties 2 to 4; the lane-2 hold at every one.
    {make<Music030>, "Music030", 2, 4, 304.96f, Quoted::Hold, "5.163"},
    {make<Music030>, "Music030", 1, 2, 320.64f, Quoted::Hold, "4.582"},
    {make<Music031>, "Music031", 1, 3, 501.76f, Quoted::Hold, "0.348"},
    {make<Music031>, "Music031", 4, 3, 501.76f, Quoted::End, "219.28"},
    {make<Music033>, "Music033", 2, 1, 607.68f, Quoted::Hold, "3.03"},
    {make<Music033>, "Music033", 2, 4, 617.1959f, Quoted::Hold, "0.26"},
    {make<Music033>, "Music033", 4, 4, 758.88f, Quoted::Hold, "10.70"},
    {make<Music034>, "Music034", 3, 2, 288.48f, Quoted::Hold, "3.24"},
    {make<Music034>, "Music034", 3, 3, 288.48f, Quoted::Hold, "3.25"},
    // Song 44: the first and last notes at every level, and the notes around its three silences, which begin
    // a little earlier at levels 3 and 4.
    {make<Music045>, "Music045", 1, 1, 0.5f, Quoted::Hit, "0.902"},
    {make<Music045>, "Music045", 3, 1, 0.5f, Quoted::Hit, "0.902"},
    {make<Music045>, "Music045", 1, 1, 450.3529f, Quoted::Hit, "188.34"},
    {make<Music045>, "Music045", 2, 1, 450.3529f, Quoted::Hit, "188.34"},
    {make<Music045>, "Music045", 4, 1, 450.3529f, Quoted::Hit, "188.34"},
    {make<Music045>, "Music045", 2, 3, 100.8889f, Quoted::Hit, "42.73"},
    {make<Music045>, "Music045", 1, 2, 130.5882f, Quoted::Hit, "55.11"},
    {make<Music045>, "Music045", 1, 2, 236.8889f, Quoted::Hit, "99.40"},
    {make<Music045>, "Music045", 2, 2, 268.8889f, Quoted::Hit, "112.73"},
    {make<Music045>, "Music045", 2, 2, 340.8889f, Quoted::Hit, "142.73"},
    {make<Music045>, "Music045", 1, 3, 378.3529f, Quoted::Hit, "158.34"},
    {make<Music045>, "Music045", 3, 2, 100.7059f, Quoted::Hit, "42.65"},
    {make<Music045>, "Music045", 4, 3, 236.7059f, Quoted::Hit, "99.32"},
    {make<Music045>, "Music045", 3, 3, 340.7059f, Quoted::Hit, "142.65"},
};
// clang-format on

// Within half a unit of the quoted number's last digit.
bool reads(float value, const std::string& quoted) {
  auto q = eng::num::parseDouble(quoted);
  auto dot = quoted.find('.');
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(quoted.size() - dot - 1);
  return q && std::fabs(value - *q) <= 0.5 * std::pow(10.0, -decimals) + 1e-6;
}

TEST(LaterSongs, QuotedTimesAsTheGameBuildsTheNotes) {
  for (const auto& q : kQuoted) {
    SCOPED_TRACE(std::string(q.className) + " beat " + eng::num::formatGeneral(q.beat));
    ASSERT_FALSE(NoteSets::get(q.className, "notesSet1").empty()) << "no chart data for " << q.className;
    auto song = q.construct();
    song->DifficultyLevel = q.difficulty;
    song->init();
    float hit = song->Offset + song->TimePerBeat * q.beat;
    const NoteData* note = nullptr;
    for (const auto& n : song->Notes)
      if (n->index == q.lane && n->hittime == hit) note = n.get();
    ASSERT_NE(note, nullptr);
    float value = q.what == Quoted::Hit    ? note->hittime
                  : q.what == Quoted::Hold ? note->holdtime
                                           : hit + note->holdtime;
    EXPECT_TRUE(reads(value, q.seconds)) << value << " against " << q.seconds;
  }
}

// Where two holds overlap, the second head called before the first end, each end sets the hold open on its
// own lane (song 31, beats 521.6788 to 523.5441 and 523.5026 to 525.4922).
TEST(LaterSongs, OverlappingHoldsKeepTheirLengths) {
  ASSERT_FALSE(NoteSets::get("Music032", "notesSet1").empty()) << "no chart data for song 31";
  Music032 song;
  song.DifficultyLevel = 2;
  song.init();
  auto at = [&](int lane, float beat) -> const NoteData* {
    for (const auto& n : song.Notes)
      if (n->index == lane && n->hittime == song.Offset + song.TimePerBeat * beat) return n.get();
    return nullptr;
  };
  const NoteData* first = at(3, 521.6788f);
  const NoteData* second = at(4, 523.5026f);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->holdtime, (523.5441f - 521.6788f) * song.TimePerBeat);
  EXPECT_EQ(second->holdtime, (525.4922f - 523.5026f) * song.TimePerBeat);
}

// Difficulty 1 leaves out lane 4 whole: the long lane-4 holds of song 29's set 1 have no note there, and
// song 33's opening keeps its lane-2 hold and nine lane-3 holds.
TEST(LaterSongs, DifficultyOneKeepsNoLaneFour) {
  ASSERT_FALSE(NoteSets::get("Music034", "notesSet1").empty()) << "no chart data for song 33";
  Music030 song29;
  song29.DifficultyLevel = 1;
  song29.init();
  for (const auto& n : song29.Notes) {
    EXPECT_NE(n->index, 4);
    EXPECT_NE(n->hittime, song29.Offset + song29.TimePerBeat * 304.96f);
  }
  Music034 song33;
  song33.DifficultyLevel = 1;
  song33.init();
  int opening = 0;
  for (const auto& n : song33.Notes)
    if (n->hittime < song33.Offset + song33.TimePerBeat * 13.0f) {
      EXPECT_GT(n->holdtime, 0.0f);
      ++opening;
    }
  EXPECT_EQ(opening, 10);
}

}  // namespace

namespace {

// Song 44, where holds meet: at 78.52308 a lane-3 head stands before the end of the lane-4 hold (levels 2 to
// 4; level 1 plays a passage of its own there), and from 53.51295 the holds of lanes 2 and 3 overlap at every
// level. Each end closes the hold of its own lane. At level 1 the chord at 379.5294 keeps only its lane-1 tap.
TEST(LaterSongs, SongFortyFourHoldsThatMeetKeepTheirLengths) {
  ASSERT_FALSE(NoteSets::get("Music045", "notesSet2").empty()) << "no chart data for song 44";
  struct Hold {
    int lane;
    float head, end;
    int fromLevel;
  };
  const Hold holds[] = {{4, 77.53846f, 78.52308f, 2},
                        {3, 78.52308f, 79.38461f, 2},
                        {2, 53.51295f, 54.59068f, 1},
                        {3, 54.44559f, 55.44041f, 1}};
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE("difficulty " + std::to_string(d));
    Music045 song;
    song.DifficultyLevel = d;
    song.init();
    auto at = [&](int lane, float beat) -> const NoteData* {
      for (const auto& n : song.Notes)
        if (n->index == lane && n->hittime == song.Offset + song.TimePerBeat * beat) return n.get();
      return nullptr;
    };
    for (const auto& h : holds) {
      const NoteData* n = at(h.lane, h.head);
      if (d < h.fromLevel) {
        EXPECT_TRUE(n == nullptr || n->holdtime == 0.0f) << "lane " << h.lane << " at " << h.head;
        continue;
      }
      ASSERT_NE(n, nullptr) << "lane " << h.lane << " at " << h.head;
      EXPECT_EQ(n->holdtime, (h.end - h.head) * song.TimePerBeat) << "lane " << h.lane << " at " << h.head;
    }
    int chord = 0;
    for (const auto& n : song.Notes) chord += n->hittime == song.Offset + song.TimePerBeat * 379.5294f;
    EXPECT_EQ(chord, d == 1 ? 1 : 2);
    EXPECT_NE(at(1, 379.5294f), nullptr);
  }
}

}  // namespace
