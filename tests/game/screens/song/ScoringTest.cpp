#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "catalogues/GameEquipment.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "gameplay/GameCam.h"
#include "screens/song/uiBonus.h"
#include "screens/song/uiComboBar.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

class Scoring : public rdtest::InSongTest {
 protected:
  // A duel whose only note lies far ahead, so that the engine reports nothing while the test reports the
  // taps itself, as the engine would (Expert: a window of +-0.12 s).
  void quietDuel(bool practice = false) {
    auto s = song(120, {{1, 100, 0}}, 4);
    start(s, band(), practice);
    w = e().InputOffsetT;
    ASSERT_FLOAT_EQ(w, 0.12f);
    note.SuccTime = 20 - w;
    note.FailTime = 20 + w;
    note.index = 2;
  }
  // A tap of the given grade (1 PERFECT .. 4 Fair) reported on the note; the points it earned.
  int tap(int grade) {
    const float offsets[] = {0, 0, 0.4f, 0.6f, 0.9f};
    int before = screen().totalPoints;
    screen().successNote(20 + offsets[grade] * w, note);
    return screen().totalPoints - before;
  }
  void taps(int n, int grade = 1) {
    for (int i = 0; i < n; ++i) tap(grade);
  }
  static std::shared_ptr<BonusData> bonus(int id, int type, float multiplier, int iconType = 1, int equip = 1) {
    auto b = std::make_shared<BonusData>(id, type, "bonus " + std::to_string(id), "", multiplier);
    b->BonusIconType = iconType;
    b->BonusIconEquipType = equip;
    return b;
  }
  void useBonuses(std::vector<std::shared_ptr<BonusData>> list) {
    screen().ActiveBonus = list;
    screen().UIBonus->init(list);
  }
  // Lightnings shown of a streak level, 1 combo .. 4 frenzy.
  static int lightnings(int level) { return screen().lightningsShown(level - 1); }
  float w = 0;
  NoteData note{2, 16, 0};
};

TEST_F(Scoring, TheBandsOfTheWindowGradeATapWithTheirEdgesIncluded) {
  const float c = 10, W = 0.12f;
  auto past = [](float v, float away) { return std::nextafter(v, away); };
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float t;
    int grade;
  } cases[] = {
      {c, 1},
      {c + 0.25f * W, 1},
      {c - 0.25f * W, 1},
      {past(c + 0.25f * W, inf), 2},
      {c + 0.5f * W, 2},
      {past(c - 0.5f * W, -inf), 3},
      {c - 0.75f * W, 3},
      {past(c + 0.75f * W, inf), 4},
      {c + W, 4},
      {c - W, 4},
      {past(c + W, inf), 4},  // rounding just past the window's edge: still scored, as Fair
  };
  for (const auto& k : cases) EXPECT_EQ(uiInGame::gradeOf(k.t, c, W), k.grade) << k.t - c;

  // Taps on the stage just inside and just past each edge, at Expert (quarters of 30 ms).
  struct Tap {
    float offsetMs;
    const char* grade;
  } played[] = {{28, "PERFECT"}, {-28, "PERFECT"}, {32, "Great"}, {-58, "Great"},
                {62, "Good"},    {-88, "Good"},    {92, "Fair"},  {-118, "Fair"}};
  std::vector<rdtest::TestSong::Note> chart;
  for (size_t i = 0; i < std::size(played) + 1; ++i) chart.push_back({1, 2.0f + static_cast<float>(i), 0});
  start(song(14, chart, 4));
  for (size_t i = 0; i < std::size(played); ++i) tapAt(1, 4 + chart[i].at + played[i].offsetMs / 1000);
  runTo(4 + chart.back().at + 0.5f);  // the last note goes by untouched
  EXPECT_EQ(label("txtNbPerfect"), "PERFECT : 2");
  EXPECT_EQ(label("txtNbGreat"), "Great : 2");
  EXPECT_EQ(label("txtNbGood"), "Good : 2");
  EXPECT_EQ(label("txtNbFair"), "Fair : 2");
  EXPECT_EQ(label("txtNbMissed"), "Missed : 1");
  // A tap where no note is due is a miss of that lane.
  tapAt(2, 4 + 12.5f);
  EXPECT_EQ(label("txtNbMissed"), "Missed : 2");
  EXPECT_TRUE(tidy());
}

TEST_F(Scoring, PointsAreTheGradesBaseTimesTheMultiplierAndTheBonuses) {
  quietDuel();
  useBonuses({});  // not the starting band's instruments' own
  // x1 right after a miss, x5 after forty successes in a row.
  struct Case {
    int grade, x1, x5;
  } cases[] = {{1, 11, 55}, {2, 9, 45}, {3, 7, 35}, {4, 5, 25}};
  for (const auto& k : cases) {
    screen().missedNote(1);
    EXPECT_EQ(tap(k.grade), k.x1) << k.grade;
    taps(39);
    ASSERT_EQ(screen().ComboBar->multiplier, 5);
    EXPECT_EQ(tap(k.grade), k.x5) << k.grade;
  }
  EXPECT_EQ(label("txtGigrumPoints"), std::to_string(screen().totalPoints));

  // The tenth success in a row is already scored at x2; with a PERFECT bonus of +5 %: round(1.05 x 11 x 2).
  auto perfect5 = bonus(7, 1, 1.05f);
  useBonuses({perfect5});
  screen().missedNote(1);
  taps(9);
  EXPECT_EQ(tap(1), 23);
  EXPECT_NEAR(screen().guitarTotBonusPts, 9 * 0.55f + 1.1f, 1e-4f);
  EXPECT_EQ(screen().UIBonus->UIBonusCards.at(0)->txtBonus->text, "+6");
  // Two bonuses of one grade multiply; each card gains its own share; other grades are untouched.
  useBonuses({bonus(7, 1, 1.05f, 1, 2), bonus(8, 1, 1.10f, 2)});
  screen().missedNote(1);
  EXPECT_EQ(tap(1), 13);  // round(1.155 x 11)
  EXPECT_EQ(tap(2), 9);
  auto& cards = screen().UIBonus->UIBonusCards;
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_NEAR(cards[0]->Points, 0.55f, 1e-5f);
  EXPECT_NEAR(cards[1]->Points, 1.1f, 1e-5f);
  EXPECT_NEAR(screen().bassTotBonusPts, 0.55f, 1e-5f);
  EXPECT_NEAR(screen().luckyCharmTotBonusPts, 1.1f, 1e-5f);
  EXPECT_NEAR(screen().UIBonus->getTotalBonusPts(), 1.65f, 1e-5f);
  // A hold tick: 2 points times the multiplier; with P = 1.25 at x1 it is worth 2.5 and earns 2.
  useBonuses({bonus(9, 0, 1.25f)});
  screen().missedNote(1);
  int before = screen().totalPoints, successes = screen().totalSuccessCount, misses = screen().missedCount;
  std::string precision = label("txtPrecision");
  screen().holdingNote();
  EXPECT_EQ(screen().totalPoints - before, 2);
  // A tick counts no note and leaves the precision as it was.
  EXPECT_EQ(screen().totalSuccessCount, successes);
  EXPECT_EQ(screen().missedCount, misses);
  EXPECT_EQ(label("txtPrecision"), precision);
}

TEST_F(Scoring, TheEquippedBonusesCountInADuelAndNeverInPractice) {
  // A guitar whose level carries a PERFECT bonus, and a worn lucky charm.
  auto guitars = GameEquipment::getAllEquipByType(1);
  EquipmentRow withBonus;
  for (const auto& g : guitars)
    if (g->Bonus && g->Bonus->BonusType == 1) withBonus = g;
  ASSERT_TRUE(withBonus);
  player().addEquipment(*withBonus, 2);
  player().CurrentlyEquiped[0] = withBonus->Id;
  player().LuckyCharmId = 0;
  quietDuel();
  ASSERT_FALSE(screen().ActiveBonus.empty());
  EXPECT_EQ(screen().ActiveBonus.front()->BonusId, withBonus->Bonus->BonusId);
  EXPECT_EQ(screen().luckyCharmId, 0);
  EXPECT_EQ(player().LuckyCharmId, -1);  // worn for this duel: used up
  EXPECT_EQ(screen().UIBonus->UIBonusCards.size(), screen().ActiveBonus.size());
  EXPECT_GT(tap(1), 11);
  e().quitGame();

  player().LuckyCharmId = 0;
  quietDuel(true);
  EXPECT_TRUE(screen().ActiveBonus.empty());
  EXPECT_EQ(player().LuckyCharmId, 0);
  EXPECT_EQ(tap(1), 11);
}

TEST_F(Scoring, StreaksFireAtTheSongsThresholdsAndAMissEndsThem) {
  quietDuel();
  struct Step {
    int successes;  // in a row, after the last step
    int multiplier;
    int streakText;  // the streak word on screen, -1 none
    int lightning;   // the streak level whose lightning shows, 0 none
  } steps[] = {{9, 1, -1, 0}, {1, 2, 0, 1},   {10, 3, 1, 2}, {10, 4, 2, 3},
               {10, 5, 3, 4}, {39, 5, -1, 0}, {1, 5, -1, 4},  // the 80th: a second frenzy burst, without a word
               {40, 5, -1, 4}};
  int total = 0;
  for (const auto& s : steps) {
    total += s.successes;
    SCOPED_TRACE(total);
    std::array<int, 5> bolts{};
    for (int l = 1; l <= 4; ++l) bolts[static_cast<size_t>(l)] = lightnings(l);
    std::array<int, 4> words{};
    for (int k = 0; k < 4; ++k) words[static_cast<size_t>(k)] = screen().streakTexts(k).live();
    taps(s.successes);
    EXPECT_EQ(screen().ComboBar->multiplier, s.multiplier);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(screen().streakTexts(k).live(), words[static_cast<size_t>(k)] + (k == s.streakText ? 1 : 0)) << k;
    for (int l = 1; l <= 4; ++l)
      EXPECT_EQ(lightnings(l), bolts[static_cast<size_t>(l)] + (l == s.lightning ? 2 : 0)) << l;
  }
  EXPECT_TRUE(screen().CheersSound->isPlaying());
  // A miss ends the streak: the next combo comes after ten more.
  screen().missedNote(3);
  EXPECT_EQ(screen().ComboBar->multiplier, 1);
  EXPECT_EQ(screen().successCount, 0);
  int combos = lightnings(1);
  taps(10);
  EXPECT_EQ(lightnings(1), combos + 2);
  // The words grow, hold and go back to their pool: nothing new is made for the next ones.
  settle(1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(screen().streakTexts(k).live(), 0);
  size_t pooled = screen().gradeTexts(1).size();
  taps(5);
  EXPECT_EQ(screen().gradeTexts(1).size(), pooled);
}

TEST_F(Scoring, ThePrecisionWeighsTheGradesOverTheJudgedNotes) {
  quietDuel();
  EXPECT_EQ(label("txtPrecision"), "100%");
  taps(3);
  tap(2);
  screen().missedNote(1);
  EXPECT_EQ(label("txtPrecision"), "76.0%");
  EXPECT_EQ(screen().PlayerPrecision_PERFECT, 75);
  EXPECT_EQ(screen().PlayerPrecision_great, 25);
  EXPECT_EQ(screen().PlayerPrecision_good, 0);
  tap(3);  // (3 + 0.8 + 0.65) / 6
  EXPECT_EQ(label("txtPrecision"), "74.2%");
  EXPECT_EQ(screen().PlayerPrecision_PERFECT, 60);
}

TEST_F(Scoring, TheScreenShowsBothBandsTheSongAndItsProgressOrThePracticeHeader) {
  player().BandTitle = GameAPI::NameEncode("Rock & Roll_Kids");
  auto s = song(75, {{1, 30, 0}}, 4);
  auto rivals = band();
  rivals->OppInfo->BandTitle = GameAPI::NameEncode("Mice: the Band");
  start(s, rivals);
  runTo(4 + 10);
  EXPECT_EQ(label("txtGigrumTitle"), "Rock & Roll_Kids");
  EXPECT_EQ(label("opponentPanel/txtOpponentBandTitle"), "Mice: the Band");
  EXPECT_EQ(label("txtGigrumPoints"), "0");
  EXPECT_EQ(label("opponentPanel/txtOpponentPoints"), "0");
  EXPECT_EQ(label("txtSongTitle"), "Test Song");
  EXPECT_EQ(label("txtDifficulty"), "Legend");
  EXPECT_EQ(label("txtTimeLeft"), "1:05");
  EXPECT_EQ(label("uiComboBar/txtComboTimes"), "x1");
  EXPECT_NEAR(screen().SongCompletionBar->fillAmount, 10.0f / 75, 0.01f);
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiInGame/btnPause"));
  EXPECT_TRUE(opened("uiInGame/headerBg1"));
  EXPECT_FALSE(opened("uiInGame/headerBg2"));
  EXPECT_FALSE(opened("uiInGame/uiBonus"));  // the cards count unseen
  EXPECT_TRUE(tidy());
  e().quitGame();

  start(song(75, {{1, 30, 0}}, 1), nullptr, true);
  settle();
  EXPECT_FALSE(opened("uiInGame/opponentPanel"));
  EXPECT_FALSE(opened("uiInGame/headerBg1"));
  EXPECT_TRUE(opened("uiInGame/headerBg2"));
  EXPECT_EQ(label("txtDifficulty"), "Rookie");
  EXPECT_TRUE(tidy());
}

// The screen holds the longest values a song brings: bands named with 24 of the widest letters, seven-digit
// points and four-digit counts.
TEST_F(Scoring, TheLongestValuesFit) {
  const std::string widest(24, 'W');
  player().BandTitle = widest;
  auto rivals = band();
  rivals->OppInfo->BandTitle = widest;
  start(song(75, {{1, 30, 0}}, 4), rivals);
  runTo(4 + 10);
  auto setLabel = [](const std::string& child, const std::string& text) {
    findObject("Canvas GUI/uiInGame/" + child)->getComponent<Text>()->text = text;
  };
  for (const char* counter : {"txtNbPerfect", "txtNbGreat", "txtNbGood", "txtNbFair", "txtNbMissed"}) {
    std::string shownNow = label(counter);
    setLabel(counter, shownNow.substr(0, shownNow.find(": ") + 2) + "9999");
  }
  setLabel("txtGigrumPoints", "9999999");
  setLabel("opponentPanel/txtOpponentPoints", "9999999");
  EXPECT_EQ(label("txtNbPerfect"), "PERFECT : 9999");
  EXPECT_TRUE(tidy());
}

// The keys that play the lanes stand under the rings of the hit line: D F J K, and D F J on the Easy stage.
TEST_F(Scoring, TheLaneKeysStandUnderTheRings) {
  auto keysUnderRings = [&](int lanes) {
    for (int lane = 1; lane <= 4; ++lane) {
      const std::string key = "laneKeys/key" + std::to_string(lane);
      if (lane > lanes) {
        if (opened("uiInGame/" + key)) return ::testing::AssertionFailure() << key << " shows on " << lanes << " lanes";
        continue;
      }
      if (label(key) != std::string(1, "DFJK"[lane - 1]))
        return ::testing::AssertionFailure() << key << " reads " << label(key);
      Vec3 ring = Game::Cam->getScreenPosition({e().NotePosX[static_cast<size_t>(lane)], 0, 0});
      Vec2 at = *RectLayout::screenCenter(*findObject("Canvas GUI/uiInGame/" + key));
      if (std::abs(at.x - ring.x) > 1 || at.y >= ring.y - 20)
        return ::testing::AssertionFailure()
               << key << " at " << at.x << ", " << at.y << ", its ring at " << ring.x << ", " << ring.y;
    }
    return ::testing::AssertionSuccess();
  };
  start(song(75, {{1, 30, 0}}, 4), band());
  runTo(4 + 2);
  EXPECT_TRUE(keysUnderRings(4));
  EXPECT_TRUE(tidy());
  e().quitGame();
  start(song(75, {{1, 30, 0}}, 1), band());
  runTo(4 + 2);
  EXPECT_TRUE(keysUnderRings(3));
  EXPECT_TRUE(tidy());
}

}  // namespace
