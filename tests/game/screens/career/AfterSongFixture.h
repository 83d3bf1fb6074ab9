#pragma once
#include <gtest/gtest.h>

#include <string>

#include "catalogues/GameSongs.h"
#include "core/Clock.h"
#include "core/Game.h"
#include "engine/scene/World.h"
#include "engine/store/RewardedVideo.h"
#include "engine/sys/Random.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiDefeat.h"
#include "screens/career/uiVictory.h"
#include "screens/career/uiWinRewardBoxes.h"
#include "screens/song/uiInGame.h"
#include "server/Sql.h"
#include "tests/game/screens/band/BandFixture.h"

namespace rdtest {

// A returning player whose duel has just ended: the profile and the stage as the end of a song leaves them,
// the result screen up and the in-song screen of the song standing by.
class AfterSongTest : public BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    eng::store::RewardedVideo::reset();
    toMenuWithBand();
    // The loading scene is not part of the headless stage: its end starts the menu music.
    m->loadingCompleted();
  }
  void TearDown() override {
    eng::Random::clearScript();
    eng::store::RewardedVideo::reset();
    BandTest::TearDown();
  }

  // The duel of song 10 at Easy, as the song information box leaves its rewards in the song's row, with the
  // in-song screen of its song as the song engine opens it.
  void startDuel(int rewardFame, int rewardCash) {
    song = GameSongs::getMusicData(10);
    ASSERT_TRUE(song);
    song->DifficultyLevel = 1;
    song->RewardFame = rewardFame;
    song->RewardCash = rewardCash;
    // As a song start leaves the stage controller: no screen up and no menu music.
    m->hideGUI();
    m->stopLoop();
    if (Game::sceneObjects) Game::sceneObjects->showStage(song->DifficultyLevel);
    auto none = std::make_shared<std::vector<int>>();
    auto rival = std::make_shared<OpponentAi>("The Rivals", 0, 50, none, none, none, none);
    inSong = uiInGame::activate();
    ASSERT_TRUE(inSong);
    ASSERT_TRUE(Game::songManager);
    Game::songManager->InGameUi = inSong;
    inSong->init(rival, song);
    inSong->titleOppBand->text = "The Rivals";
  }
  // The end of the song with these figures, settled by the in-song screen: the victory or the defeat screen.
  void endSong(int myPts, int oppPts, int charm = -1) {
    uiInGame& s = *inSong;
    s.totalPoints = myPts;
    s.oppPoints = oppPts;
    s.PERFECTCount = 40;
    s.greatCount = 30;
    s.goodCount = 20;
    s.fairCount = 10;
    s.missedCount = 5;
    s.totalSuccessCount = 100;
    s.PlayerPrecision = 87.46f;
    s.guitarTotBonusPts = 12.5f;
    s.bassTotBonusPts = 13.5f;
    s.drumTotBonusPts = 3;
    s.luckyCharmTotBonusPts = 7.5f;
    s.luckyCharmId = charm;
    s.songOver(false);
  }
  void winDuel(int rewardFame, int rewardCash, int myPts = 1250, int oppPts = 1100, int charm = -1) {
    startDuel(rewardFame, rewardCash);
    endSong(myPts, oppPts, charm);
    ASSERT_TRUE(uiVictory::Instance);
  }
  void loseDuel() {
    startDuel(0, 0);
    endSong(900, 1100);
    ASSERT_TRUE(uiDefeat::Instance);
  }
  // From a won duel's victory screen to its cash box, tapping OK and the fame box's close.
  void toCashBox() {
    ASSERT_TRUE(press("uiVictory/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
    ASSERT_TRUE(press("uiWinFameMsgBox/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiWinCashMsgBox"); }));
    settle();
  }

  // The service's usage counters of this player: refused, accepted, ad success, ad failure, rated.
  std::array<int64_t, 5> counters() {
    auto remote = Game::API->Remote;
    EXPECT_TRUE(waitFor([&] {
      for (auto* list : {&remote->Pending, &remote->Requests})
        for (auto& r : *list)
          if (!r->Done) return false;
      return true;
    }));
    rdserver::Db db(svc->accounts().databasePath());
    rdserver::Stmt st(db.handle(),
                      "SELECT offers_refused, offers_accepted, ad_success, ad_failure, rated FROM accounts "
                      "WHERE unid=?1");
    st.bind(1, p->Unid);
    std::array<int64_t, 5> c{};
    if (st.step())
      for (int i = 0; i < 5; ++i) c[static_cast<size_t>(i)] = st.integer(i);
    return c;
  }

  std::shared_ptr<MusicData> song;
  eng::Ref<uiInGame> inSong;
};

}  // namespace rdtest
