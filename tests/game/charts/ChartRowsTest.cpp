/*
 * Checks the fixed data of the song classes without building any notes. One test compares freshly
 * constructed songs with a table of expected values, field by field. The others state rules that
 * hold across rows, such as which reward goes with which price, how texts and audio names are
 * formed, and that each class has one entry in the chart table. A new song class therefore needs a
 * row in the expectations as well as in the table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "ChartExpectations.h"
#include "engine/sys/Numbers.h"

namespace {
using charttest::kExpected;
using eng::num::formatGeneral;

// Joins the 16 values into one text, the first argument of hitPrec changing slowest. The expected
// string must use that order and the same number format.
std::string hitChances(const MusicData& s) {
  std::string out;
  for (int c = 1; c <= 4; ++c)
    for (int d = 1; d <= 4; ++d) out += (out.empty() ? "" : " ") + formatGeneral(s.hitPrec(c, d));
  return out;
}

TEST(ChartRows, EveryClassReadsItsRowAfterConstruction) {
  for (const auto& e : kExpected) {
    SCOPED_TRACE(std::string(e.className));
    auto s = e.construct();
    EXPECT_EQ(s->Id, e.id);
    EXPECT_EQ(formatGeneral(s->BPM), e.bpm);
    // Same float division on both sides, so exact equality is right.
    EXPECT_EQ(s->TimePerBeat, 60.0f / s->BPM);
    EXPECT_EQ(formatGeneral(s->Offset), e.offset);
    EXPECT_EQ(formatGeneral(s->musicTotalTime), e.length);
    EXPECT_EQ(s->notesForCombo, 10);
    EXPECT_EQ(s->notesForSuper, 20);
    EXPECT_EQ(s->notesForMega, 30);
    EXPECT_EQ(s->notesForFrenzy, 40);
    EXPECT_EQ(s->TimeToSlide, 3.0f);
    EXPECT_EQ(s->FameLvlNeeded, e.fame);
    // The order must match the expected array: equipment type, rank, level and id, then band
    // member type, level and id.
    const int req[7] = {s->EquipmentTypeNeeded, s->EquipmentRankNeeded,  s->EquipementLevelNeeded,
                        s->EquipementIdNeeded,  s->BandMemberTypeNeeded, s->BandMemberLvlNeeded,
                        s->BandMemberIdNeeded};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(req[i], e.requirements[i]) << "requirement " << i;
    EXPECT_EQ(s->DifficultyLevel, 1);
    EXPECT_EQ(s->CostToPlay, e.cost);
    EXPECT_EQ(s->RewardCash, e.cash);
    EXPECT_EQ(s->RewardFame, e.rewardFame);
    EXPECT_EQ(hitChances(*s), e.hitChances);
    const int totals[4] = {s->totalNotes1, s->totalNotes2, s->totalNotes3, s->totalNotes4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(totals[i], e.totals[i]) << "total " << i + 1;
    EXPECT_EQ(s->AssetBundleId, e.bundle);
    const int versions[4] = {s->version_easy, s->version_normal, s->version_hard, s->version_expert};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(versions[i], e.versions[i]) << "version " << i + 1;
    // Constructing a song loads no chart; the notes come with init.
    EXPECT_TRUE(s->Notes.empty());
  }
}

// Facts the catalogue states apart from the song rows: the fame of each song, the three price steps, the
// built-in audio and the chart versions.
TEST(ChartRows, RegisteredRowsAgreeWithTheCatalogueRules) {
  // Indexed by song id, not by the number in the class name.
  const int fame[50] = {80,   1100, 40,  550,  10,   30,  700, 1690, 0,   600,  0,    120,  20,   180,  230,  60,  350,
                        1240, 200,  430, 1450, 320,  140, 470, 70,   160, 1170, 1530, 1850, 1040, 90,   2050, 260, 1310,
                        390,  290,  650, 860,  1380, 100, 920, 2150, 750, 980,  800,  1770, 2250, 1610, 510,  1950};
  const std::set<int> builtIn = {4, 5, 8, 10, 12};
  for (const auto& e : kExpected) {
    // These three classes stand outside the rules below; Music051, for one, repeats another song
    // under a different id.
    if (e.className == "Music001" || e.className == "Music038_old" || e.className == "Music051") continue;
    SCOPED_TRACE(std::string(e.className));
    auto s = e.construct();
    // The range checks must come first and must be fatal, because the id indexes the 50 fame
    // values.
    ASSERT_GE(s->Id, 0);
    ASSERT_LT(s->Id, 50);
    EXPECT_EQ(s->FameLvlNeeded, fame[s->Id]);
    if (s->CostToPlay == 50) {
      EXPECT_EQ(s->RewardCash, 150);
      EXPECT_EQ(s->RewardFame, 5);
    } else if (s->CostToPlay == 75) {
      // The || binds tighter than the ?:, so songs 23 and 35 both pay 150 and the others at this
      // price 200.
      EXPECT_EQ(s->RewardCash, s->Id == 23 || s->Id == 35 ? 150 : 200);
      EXPECT_EQ(s->RewardFame, 10);
    } else {
      // Also catches a price outside the three steps, since anything but 50 or 75 lands here.
      EXPECT_EQ(s->CostToPlay, 100);
      EXPECT_EQ(s->RewardCash, 250);
      EXPECT_EQ(s->RewardFame, 15);
    }
    // Holds in both directions: a built-in song has bundle 0, and no other song has it.
    EXPECT_EQ(s->AssetBundleId == 0, builtIn.count(s->Id) == 1);
    // Song 12 is built in as well, so it has to be tested before the set. It expects 119, the
    // other four 120 and the rest 118.
    EXPECT_EQ(s->version_easy, s->Id == 12 ? 119 : builtIn.count(s->Id) ? 120 : 118);
    for (int c = 1; c <= 4; ++c)
      for (int d = 1; d <= 4; ++d) {
        EXPECT_GE(s->hitPrec(c, d), 0.71f);
        EXPECT_LE(s->hitPrec(c, d), 1.0f);
      }
  }
}

TEST(ChartRows, TextsArePlainAndAudioNamesFollowTheirRule) {
  std::set<std::string> titles;
  for (const auto& e : kExpected) {
    SCOPED_TRACE(std::string(e.className));
    auto s = e.construct();
    for (const std::string* text : {&s->MusicTitle, &s->MusicArtist, &s->MusicFileEmplacement}) {
      EXPECT_LE(text->size(), 40u);
      for (unsigned char ch : *text) {
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << *text;
        // None of these punctuation marks may appear in a title, artist or audio name.
        EXPECT_EQ(std::string(",|?;:{}").find(static_cast<char>(ch)), std::string::npos) << *text;
      }
    }
    EXPECT_FALSE(s->MusicTitle.empty());
    // Music001 must have no artist, and every other class must have one.
    EXPECT_EQ(s->MusicArtist.empty(), e.className == "Music001");
    // With start position 0, rfind matches only at the beginning, so this is a prefix test. The
    // next check asks for at least one character after the six of the prefix.
    ASSERT_EQ(s->MusicFileEmplacement.rfind("Songs/", 0), 0u) << s->MusicFileEmplacement;
    EXPECT_GT(s->MusicFileEmplacement.size(), 6u);
    // Music051 shares its title with Music038, so it would fail the uniqueness check.
    if (e.className != "Music051") {
      EXPECT_TRUE(titles.insert(s->MusicTitle).second) << "title used twice";
    }
    // For these ids the audio name comes from the title: letters and digits in lower case, any
    // other character as its own dash. A title "Ab, C" would give "Songs/ab--c".
    if (s->Id >= 15 && s->Id <= 33) {
      std::string name = "Songs/";
      for (char ch : s->MusicTitle)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : '-';
      EXPECT_EQ(s->MusicFileEmplacement, name);
    }
  }
  // The unregistered Music051 is song 37 again under another id.
  auto again = charttest::make<Music051>();
  auto song37 = charttest::make<Music038>();
  EXPECT_EQ(again->MusicTitle, song37->MusicTitle);
  EXPECT_EQ(again->MusicArtist, song37->MusicArtist);
  EXPECT_EQ(again->MusicFileEmplacement, song37->MusicFileEmplacement);
}

TEST(ChartRows, EveryClassHasOneRowAndOneSetEntry) {
  std::set<std::string_view> names;
  for (const auto& r : ChartTable::rows()) EXPECT_TRUE(names.insert(r.className).second) << r.className;
  // Unique names in equal number, together with the lookups below, tie the table and the
  // expectations one to one.
  EXPECT_EQ(names.size(), std::size(kExpected));
  for (const auto& e : kExpected) {
    EXPECT_EQ(ChartTable::row(e.className).className, e.className);
    EXPECT_EQ(ChartTable::setsOf(e.className).className, e.className);
  }
  EXPECT_EQ(ChartTable::sets().size(), std::size(kExpected));
  // An unknown class gives a row with an empty name, which callers can test for.
  EXPECT_TRUE(ChartTable::row("Music099").className.empty());
}

}  // namespace
