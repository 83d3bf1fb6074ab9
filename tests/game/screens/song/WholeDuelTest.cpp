#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gameplay/GameCam.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiComboBar.h"
#include "screens/song/uiInGame.h"
#include "screens/song/uiPauseGame.h"
#include "tests/game/screens/career/RoadFixture.h"
#include "tests/support/LaneFingers.h"

using namespace eng;

namespace {

// A duel as a player plays it: from the main menu down the duel road to the versus screen, then the whole
// song on the in-song screen with a finger on each lane, a pause on the way, and the song settled at its
// end. The song is cut short so that the run stays short; its notes are those of its chart.
class WholeDuel : public rdtest::RoadTest, protected rdtest::LaneFingers {
 protected:
  static constexpr float kLength = 40;  // seconds of the song's audio played

  void SetUp() override {
    RoadTest::SetUp();
    p->ShowedTutorial = 1;
    song = GameSongs::getMusicData(10);
    fullLength = song->musicTotalTime;
    song->musicTotalTime = kLength;
  }
  void TearDown() override {
    if (song) song->musicTotalTime = fullLength;
    RoadTest::TearDown();
  }
  static SongManager& e() { return *Game::songManager; }

  std::shared_ptr<MusicData> song;
  float fullLength = 0;
};

}  // namespace

TEST_F(WholeDuel, FromTheMenuToTheEndOfTheSongAgainstARecordedRun) {
  std::string rival = recordDuel(10, 1, "4|5|6|7", "1|2|3", -1, 0);  // samples 10|20|30, total 60
  PlayerData before = *p;
  toDuelList();
  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
  ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
  ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  ASSERT_TRUE(waitFor([] { return Game::songManager->Active && uiInGame::Instance; }));
  auto screen = uiInGame::Instance;
  ASSERT_EQ(e().Data, song);
  fingersFor(*song, kLength);
  ASSERT_GT(notes, 20);

  // Mid-song: both bands and their points, the song, the grades and the combo bar, all readable.
  playTo(20);
  EXPECT_EQ(shown("uiInGame/txtGigrumTitle"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown("uiInGame/opponentPanel/txtOpponentBandTitle"), GameAPI::NameDecode(rival));
  EXPECT_EQ(shown("uiInGame/txtGigrumPoints"), std::to_string(screen->totalPoints));
  EXPECT_GT(screen->totalPoints, 0);
  EXPECT_EQ(shown("uiInGame/opponentPanel/txtOpponentPoints"), "60");  // the run's samples all used
  EXPECT_EQ(shown("uiInGame/txtSongTitle"), song->MusicTitle);
  EXPECT_EQ(shown("uiInGame/txtDifficulty"), "Rookie");
  EXPECT_EQ(shown("uiInGame/txtNbPerfect"), "PERFECT : " + std::to_string(screen->PERFECTCount));
  EXPECT_EQ(shown("uiInGame/txtNbMissed"), "Missed : 0");
  ASSERT_GE(screen->ComboBar->multiplier, 2);
  EXPECT_FALSE(opened("uiInGame/uiComboBar/txtComboTimes"));  // past x1 on a streak
  EXPECT_EQ(shown("uiInGame/txtPrecision"), "100.0%");
  EXPECT_TRUE(tidy());

  // A pause in a quiet moment, a look at the box, and on.
  playTo(quietAfter(20, 1.0f) + 0.05f);  // the tap waits half a second for the screen to settle
  ASSERT_TRUE(press("uiInGame/btnPause"));
  ASSERT_TRUE(e().isPaused());

  float pausedAt = e().songTime();
  EXPECT_EQ(shown("uiPauseGame/txtTitle"), "PAUSED");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiPauseGame/btnContinue"));
  EXPECT_FALSE(e().isPaused());
  EXPECT_NEAR(e().songTime(), pausedAt, 0.05f);

  // To the end: every note hit, and the duel won and settled.
  playTo(e().IntroTime + kLength + 1);
  ASSERT_TRUE(waitFor([&] { return screen->settled(); }));
  EXPECT_EQ(screen->totalSuccessCount, notes);
  EXPECT_EQ(screen->missedCount, 0);
  EXPECT_EQ(screen->PERFECTCount, notes);  // on the beat, through the pause too
  EXPECT_FALSE(opened("uiInGame"));
  EXPECT_EQ(screen->oppPoints, 60);
  EXPECT_TRUE(waitFor([] { return logged("okRegisterBattle ----------------------------") == 1; }));
  EXPECT_EQ(p->NbWonBattles, before.NbWonBattles + 1);
  EXPECT_EQ(p->NbBattlesEasy, before.NbBattlesEasy + 1);
  EXPECT_EQ(p->TotalPoints, before.TotalPoints + screen->totalPoints);
  // The stage makes way for the fireworks of a victory, and the victory screen shows the song's points.
  EXPECT_FALSE(Game::sceneObjects->StageEasy->activeSelf());
  EXPECT_TRUE(Game::sceneObjects->CurFX);
  EXPECT_EQ(shown("uiVictory/txtGigrumPts"), std::to_string(screen->totalPoints));
}
