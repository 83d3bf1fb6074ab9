#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/scene/World.h"
#include "gameplay/SceneObjects.h"
#include "screens/song/uiPauseGame.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

class Opponent : public rdtest::InSongTest {
 protected:
  // A duel on a song whose only note lies far ahead: the test reports the opponent's notes itself.
  void quietDuel(std::shared_ptr<OpponentAi> opp) {
    start(song(120, {{1, 100, 0}}, 2), std::move(opp));
    settle(0.2f);
  }
  int opp() const { return screen().oppPoints; }
  NoteData tap{1, 50, 0};
  NoteData hold{2, 50, 2};
};

TEST_F(Opponent, AComputerBandEarnsTheGradesPointsTimesItsMultiplierAndItsBonuses) {
  auto b = band();
  quietDuel(b);
  b->ActiveBonus = {std::make_shared<BonusData>(1, 3, "", "", 1.1f)};
  struct Case {
    int result, multiplier, points;
  } cases[] = {{1, 3, 33}, {0, 3, 0}, {2, 1, 9}, {3, 2, 15}, {4, 4, 20}};  // Good: round(1.1 x 14)
  for (const auto& c : cases) {
    b->multiplier = c.multiplier;
    int before = opp();
    screen().opponentNoteInResult(c.result, tap);
    EXPECT_EQ(opp() - before, c.points) << c.result;
  }
  EXPECT_EQ(label("opponentPanel/txtOpponentPoints"), std::to_string(opp()));
  // A tie counts as the band being ahead.
  screen().totalPoints = opp();
  EXPECT_TRUE(screen().isAI_ptsHigher());
  screen().totalPoints = opp() + 1;
  EXPECT_FALSE(screen().isAI_ptsHigher());
}

TEST_F(Opponent, ABandHoldsItsShareOfAHoldTickByTickAndThePauseHoldsTheTicks) {
  auto b = band();
  quietDuel(b);
  b->TapPrecision = 0.9f;  // not the player's record, which the band took on at the start
  b->multiplier = 1;
  b->ActiveBonus.clear();
  ASSERT_NEAR(m->FPS, 60, 0.5f);
  // 60 frames a second x 0.9 x 2 s: 108 frames, 22 ticks of 2 points, the first at once.
  screen().opponentNoteInResult(1, hold);
  EXPECT_EQ(opp(), 11 + 2);
  Headless::step(kDt, 150);
  EXPECT_EQ(opp(), 11 + 22 * 2);

  // Paused after its first ticks, a hold earns nothing until the song goes on.
  int start = opp();
  screen().opponentNoteInResult(1, hold);
  Headless::step(kDt, 11);
  int beforePause = opp();
  EXPECT_EQ(beforePause, start + 11 + 3 * 2);
  e().pauseGame();
  Headless::step(kDt, 120);
  EXPECT_EQ(opp(), beforePause);
  e().continueGame();
  Headless::step(kDt, 150);
  EXPECT_EQ(opp(), start + 11 + 22 * 2);
  // A quit drops the ticks still to come.
  screen().opponentNoteInResult(1, hold);
  int quitAt = opp();
  e().quitGame();
  Headless::step(kDt, 30);
  EXPECT_EQ(opp(), quitAt);
}

TEST_F(Opponent, ARecordedRunsTotalFollowsItsSamplesEveryHalfSecondWhateverItsNotes) {
  auto run = std::make_shared<OpponentAi>("0123456789ab", "p1", "Recorded", 10, "0|0|0", "0|0|0|0", -1, "3|4|5|6", 25);
  start(song(120, {{1, 100, 0}}, 2), run);
  // The first sample at the set-up, then one each half second; the stored total once all are used.
  const char* totals[] = {"3", "7", "12", "18", "25", "25"};
  size_t samples = screen().playerPts.size();
  ASSERT_EQ(samples, 1u);
  for (size_t i = 0; i < std::size(totals); ++i) {
    EXPECT_EQ(label("opponentPanel/txtOpponentPoints"), totals[i]) << i;
    // Between two samples nothing changes it: not a note, not a hold.
    screen().opponentNoteInResult(1, tap);
    screen().opponentNoteInResult(1, hold);
    screen().oppHoldNote(50);
    EXPECT_EQ(label("opponentPanel/txtOpponentPoints"), totals[i]) << i;
    EXPECT_EQ(opp(), 0);
    ASSERT_TRUE(Headless::stepUntil([&] { return screen().playerPts.size() > samples; }, kDt, 40));
    samples = screen().playerPts.size();
  }
}

class Pause : public rdtest::InSongTest {
 protected:
  // The song clock at each of the screen's point samples so far.
  void watchSamples() {
    Engine::addFrameStep(
        Engine::AfterHooks, 50,
        [this] {
          if (!uiInGame::Instance) return;
          while (sampleTimes.size() < screen().playerPts.size()) sampleTimes.push_back(e().songTime());
        },
        "test.samples");
  }
  void TearDown() override {
    Engine::removeFrameStep("test.samples");
    InSongTest::TearDown();
  }
  std::vector<float> sampleTimes;
};

TEST_F(Pause, PauseAndContinueKeepTheSongsPositionToTheSampleAndTheSamplesInStep) {
  auto s = song(40, {{1, 3, 0}, {2, 6, 0}, {3, 12, 0}}, 2);
  start(s);
  watchSamples();
  tapAt(1, 4 + 3);
  runTo(4 + 4.2f);
  ASSERT_TRUE(press("uiInGame/btnPause"));
  ASSERT_TRUE(uiPauseGame::Instance);
  EXPECT_EQ(shown("uiPauseGame/txtTitle"), "PAUSED");
  EXPECT_FALSE(opened("uiInGame/btnPause"));
  EXPECT_TRUE(opened("uiPauseGame/btnContinue") && opened("uiPauseGame/btnQuit"));
  EXPECT_FALSE(opened("uiPauseGame/panelQuestionQuit"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(e().isPaused());
  double heard = e().Source->voice()->startPos;  // clip frames
  float songAt = e().songTime();
  size_t samples = screen().playerPts.size();
  Headless::step(kDt, 180);
  EXPECT_EQ(e().songTime(), songAt);
  EXPECT_EQ(e().Source->voice()->startPos, heard);
  EXPECT_EQ(screen().playerPts.size(), samples);  // no sample covers the pause

  auto box = uiPauseGame::Instance;
  ASSERT_TRUE(press("uiPauseGame/btnContinue"));
  EXPECT_FALSE(box);  // the box removed itself
  EXPECT_FALSE(e().isPaused());
  EXPECT_TRUE(opened("uiInGame/btnPause"));
  // The song goes on from the very sample it stood at.
  EXPECT_EQ(e().Source->voice()->startTimePos, heard);
  EXPECT_NEAR(e().songTime(), songAt, 2 * kDt);
  // The samples kept their half-second steps of the song clock.
  runSongTo(4 + 8);
  ASSERT_GT(sampleTimes.size(), samples + 4);
  for (size_t i = 1; i < sampleTimes.size(); ++i) EXPECT_NEAR(sampleTimes[i] - sampleTimes[i - 1], 0.5f, 2 * kDt) << i;
  // The later notes are judged on the song clock as before.
  runSongTo(4 + 12 - kDt);
  Headless::touchDown(3, onLane(3));
  Headless::step(kDt);
  Headless::touchUp(3);
  Headless::step(kDt);
  EXPECT_EQ(screen().totalSuccessCount, 2);

  // A second pause opens a new box.
  ASSERT_TRUE(press("uiInGame/btnPause"));
  EXPECT_TRUE(uiPauseGame::Instance);
  EXPECT_NE(uiPauseGame::Instance, box);
}

TEST_F(Pause, QuitAsksFirstAndThenLeavesTheSongWithNothingSavedOrUploaded) {
  PlayerData before = player();
  int uploads = logged("registerBattleResult ---------------------");
  auto s = song(30, {{1, 2, 0}, {2, 3, 0}}, 2);
  start(s);
  tapAt(1, 4 + 2);
  ASSERT_TRUE(press("uiInGame/btnPause"));
  ASSERT_TRUE(press("uiPauseGame/btnQuit"));
  EXPECT_EQ(shown("uiPauseGame/panelQuestionQuit/txtQuestion"), "Leave this song? Nothing of it will count.");
  EXPECT_FALSE(opened("uiPauseGame/btnContinue"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiPauseGame/panelQuestionQuit/btnNo"));
  EXPECT_TRUE(opened("uiPauseGame/btnContinue") && opened("uiPauseGame/btnQuit"));
  EXPECT_FALSE(opened("uiPauseGame/panelQuestionQuit"));
  EXPECT_TRUE(e().isPaused());
  ASSERT_TRUE(press("uiPauseGame/btnQuit"));
  ASSERT_TRUE(press("uiPauseGame/panelQuestionQuit/btnYes"));
  EXPECT_FALSE(uiPauseGame::Instance);
  EXPECT_FALSE(e().Active);
  EXPECT_FALSE(opened("uiInGame"));
  EXPECT_TRUE(screen().settled());
  EXPECT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  EXPECT_FALSE(Game::sceneObjects->Stage->activeSelf());
  // Nothing of the song counts: no upload, no report, no record, and its sampler has stopped.
  size_t samples = screen().playerPts.size();
  settle(2);
  EXPECT_EQ(screen().playerPts.size(), samples);
  EXPECT_EQ(logged("registerBattleResult ---------------------"), uploads);
  EXPECT_EQ(logged(" okBattlesPlayed "), 0);
  EXPECT_EQ(player().NbBattlesNormal, before.NbBattlesNormal);
  EXPECT_EQ(player().TotalPoints, before.TotalPoints);
  EXPECT_EQ(player().ConsecutiveVictorys + player().ConsecutiveDefeats,
            before.ConsecutiveVictorys + before.ConsecutiveDefeats);
}

}  // namespace
