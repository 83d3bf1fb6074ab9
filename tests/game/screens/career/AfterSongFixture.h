#pragma once
#include <gtest/gtest.h>

#include <string>

#include "catalogues/GameSongs.h"
#include "core/Clock.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/store/RewardedVideo.h"
#include "engine/sys/Random.h"
#include "gameplay/MusicData.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiDefeat.h"
#include "screens/career/uiVictory.h"
#include "screens/career/uiWinRewardBoxes.h"
#include "server/Sql.h"
#include "tests/game/screens/band/BandFixture.h"

namespace rdtest {

// Stands in for the in-song screen of the last song after its end: the steps it runs between the victory
// screen, the fame box and the cash box, with the rewards it pays.
class InSongStandIn : public uiWidget {
 public:
  int FameReward = 0, FameBonus = 0, CashReward = 0, CashBonus = 0;
  int VictoriesDone = 0;

  void victoryUiDone() {
    ++VictoriesDone;
    if (ui::Main && ui::Main->OnTournament && ui::Main->CurTournament) {
      ui::Main->tournamentRoundOver(true);
      return;
    }
    eng::Ref<InSongStandIn> me = self<InSongStandIn>();
    Clock::evt(Handlers::Simple([me] {
                 if (me) me->activateFameMsgBox();
               }),
               0.75f, true, true, "");
  }
  // A tournament's boxes show its final rewards.
  void activateFameMsgBox() {
    int reward = tournament() ? tournament()->getFameReward() : FameReward;
    GameAPI::player()->addFame(reward + FameBonus);
    if (Game::sceneObjects) Game::sceneObjects->fame();
    if (auto box = uiWinFameMsgBox::activate()) box->init(reward, FameBonus);
  }
  void msgFameUiDone() {
    if (Game::sceneObjects) Game::sceneObjects->effectDone();
    eng::Ref<InSongStandIn> me = self<InSongStandIn>();
    Clock::evt(Handlers::Simple([me] {
                 if (me) me->activateCashMsgBox();
               }),
               0.75f, true, true, "");
  }
  void activateCashMsgBox() {
    int reward = tournament() ? tournament()->getCashReward() : CashReward;
    GameAPI::player()->addCash(reward + CashBonus);
    if (Game::sceneObjects) Game::sceneObjects->cash();
    if (auto box = uiWinCashMsgBox::activate()) box->init(reward, CashBonus);
  }
  static Tournament* tournament() {
    return ui::Main && ui::Main->OnTournament ? ui::Main->CurTournament.get() : nullptr;
  }
};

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

  // The duel of song 10 at Easy, as the song information box leaves its rewards in the song's row.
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
    auto o = eng::Object::create("uiInGame", GameGUI::CanvasRoot.get());
    inSong = o->addComponent<InSongStandIn>();
    inSong->initWidget();
    o->setActive(false);
    inSong->FameReward = rewardFame;
    inSong->CashReward = rewardCash;
    ASSERT_TRUE(Game::songManager);
    Game::songManager->InGameUi = inSong;
  }
  // The end of a won song: the counters, the fireworks, the victory screen with the song's figures.
  void winDuel(int rewardFame, int rewardCash, float myPts = 1250, float oppPts = 1100, int charm = -1) {
    startDuel(rewardFame, rewardCash);
    p->winBattle(song->DifficultyLevel);
    p->addTotalPoints(static_cast<int>(myPts));
    Game::sceneObjects->victory();
    auto v = uiVictory::activate();
    ASSERT_TRUE(v);
    v->init(myPts, "The Rivals", oppPts, false, 0, 87.46f, 40, 30, 20, 10, 5, 12.5f, 13.5f, 3.f, 7.5f, charm);
  }
  void loseDuel() {
    startDuel(0, 0);
    Game::sceneObjects->defeat();
    auto d = uiDefeat::activate();
    ASSERT_TRUE(d);
    d->init(900, "The Rivals", 1100, {});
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
  eng::Ref<InSongStandIn> inSong;
};

}  // namespace rdtest
