#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Prefs.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/menus/uiWelcome.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {
PlayerData& player() { return *GameAPI::player(); }

class FirstRun : public rdtest::ScreensTest {
 protected:
  // The game started again on the same device: the welcome-back screen greets the band of the stored
  // account, and its button leads to the main menu on its backdrop.
  void restartToMenu(const std::string& unid) {
    Headless::boot();
    auto m = boot();
    ASSERT_TRUE(m);
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack"); }));
    EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
    EXPECT_EQ(player().Unid, unid);
    EXPECT_EQ(shown("uiWelcomeBack/txtWelcome"), GameAPI::NameDecode(player().BandTitle));
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiWelcomeBack/btnLetsRock"));
    settle();
    EXPECT_TRUE(opened("uiMainMenu"));
    EXPECT_TRUE(tidy());
    EXPECT_EQ(backdrop(), 0);
    EXPECT_EQ(player().Unid, unid);
  }
};
}  // namespace

TEST_F(FirstRun, AFreshInstallTapsThroughTheWelcomeIntoTheFirstDuelAndIsWelcomedBackAfterARestart) {
  auto m = boot();
  ASSERT_TRUE(m);
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  EXPECT_FALSE(m->BG_MusicLoader);
  settle();
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnNewPlayer"));
  settle();
  EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
  ASSERT_TRUE(opened("uiWelcome"));
  EXPECT_TRUE(tidy());
  // One page at a time: what the first page says is what a player reads.
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiWelcome/panel1/txt"));
  for (const char* other : {"panel2", "panel3", "panel4", "panel5", "panel6", "panel7"})
    EXPECT_FALSE(opened(std::string("uiWelcome/") + other)) << other;

  ASSERT_TRUE(press("uiWelcome/panel1/btnLetsRock"));
  ASSERT_TRUE(waitFor([] { return !player().Unid.empty(); }));
  EXPECT_TRUE(opened("uiWelcome/panel6"));
  EXPECT_FALSE(opened("uiWelcome/panel1"));

  // Back to the first panel and through it again: no second account.
  ASSERT_TRUE(press("uiWelcome/btnPrev"));
  EXPECT_TRUE(opened("uiWelcome/panel1"));
  std::string unid = player().Unid;
  ASSERT_TRUE(press("uiWelcome/panel1/btnLetsRock"));
  settle(1);
  EXPECT_EQ(logged("register ok"), 1);
  EXPECT_EQ(player().Unid, unid);

  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiWelcome/panel6/btnNextHowToPlay"));
  EXPECT_TRUE(opened("uiWelcome/panel7"));
  EXPECT_TRUE(tidy());
  EXPECT_FALSE(m->BG_MusicLoader);
  ASSERT_TRUE(press("uiWelcome/panel7/btnLetsPlay"));
  const float lastStep = eng::Time::time();
  settle();
  EXPECT_FALSE(exists("uiWelcome"));

  PlayerData& p = player();
  EXPECT_EQ(p.ShowedWelcome, 1);
  EXPECT_EQ(p.ShowedTutorial, 1);
  EXPECT_EQ(p.LuckyCharmId, 0);
  for (int id : {0, 1, 2, 3}) EXPECT_NE(p.HasBandMember.at(id), 0) << "member " << id;
  EXPECT_EQ(p.HasGuitars.at(0), 1);
  EXPECT_EQ(p.HasBasses.at(0), 1);
  EXPECT_EQ(p.HasDrums.at(0), 1);
  ASSERT_TRUE(m->battleCurSong);
  EXPECT_EQ(m->battleCurSong->Id, 10);

  // The first duel finds its opponent and the versus screen shows both bands, the player wearing the charm
  // the welcome gave; one play of each contract is spent (kind 0 is five plays, kind 2 ten).
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  ASSERT_TRUE(m->BattleOpponent);
  settle();
  EXPECT_EQ(backdrop(), 3);
  EXPECT_TRUE(tidy());
  EXPECT_EQ(shown("uiBattle/txtTitle"), "Duel in New York");
  EXPECT_EQ(shown("uiBattle/txtDifficulty"), "ROOKIE");
  EXPECT_EQ(shown("uiBattle/playerCard/txtBandTitle"), GameAPI::NameDecode(player().BandTitle));
  EXPECT_EQ(shown("uiBattle/playerCard/uiLuckyCharmBattleCard/txtLuckyCharmName"),
            GameLuckyCharms::getLuckyCharm(0)->Name);
  EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), m->BattleOpponent->OppInfo->BandTitle);
  struct Kind {
    int id, plays;
  } members[] = {{0, 4}, {1, 4}, {2, 9}, {3, 9}}, instruments[] = {{1, 4}, {2, 9}, {3, 9}};
  for (auto k : members)
    EXPECT_EQ(GameBandMembers::getMember(k.id)->CurContract.TimesLeft, k.plays) << "member " << k.id;
  for (auto k : instruments)
    EXPECT_EQ(GameEquipment::getEquipment(k.id, 0)->CurContract.TimesLeft, k.plays) << "type " << k.id;
  // The countdown ends in the song.
  ASSERT_TRUE(waitFor([] { return Game::songManager->Data && Game::songManager->Data->Id == 10; }));
  EXPECT_FALSE(opened("uiBattle"));

  // The downloader starts 10 s (scaled time) after the last step, not before.
  EXPECT_FALSE(m->BG_MusicLoader);
  settle(lastStep + 9.8f - eng::Time::time());
  EXPECT_FALSE(m->BG_MusicLoader);
  settle(0.4f);
  EXPECT_TRUE(m->BG_MusicLoader);

  EXPECT_EQ(eng::Prefs::getString("api-unid"), unid);
  restartToMenu(unid);
}

TEST_F(FirstRun, TheCloseButtonEndsTheWelcomeAsItsLastStepDoesWithAnAccount) {
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnNewPlayer"));
  // Closed on the first page, before its button asked for an account: the account is asked for all the same.
  ASSERT_TRUE(press("uiWelcome/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiWelcome"));
  EXPECT_EQ(player().ShowedWelcome, 1);
  for (int id : {0, 1, 2, 3}) EXPECT_NE(player().HasBandMember.at(id), 0) << "member " << id;
  ASSERT_TRUE(m->battleCurSong);
  ASSERT_TRUE(waitFor([] { return !player().Unid.empty() && opened("uiBattle"); }));
  EXPECT_EQ(logged("register ok"), 1);
  std::string unid = player().Unid;
  EXPECT_EQ(eng::Prefs::getString("api-unid"), unid);
  restartToMenu(unid);
  // The band hired while the account was being made has gone to the account with it.
  for (int id : {0, 1, 2, 3}) EXPECT_NE(player().HasBandMember.at(id), 0) << "member " << id;
  EXPECT_TRUE(waitFor([&] {
    auto account = wwwRequest::split(svc->accounts().call("login/", {{"unid", unid}, {"platform", "android"}}));
    return account.size() > 12 && account[12] == eng::Prefs::getString("api-band-members");
  }));
}

// Closed at once, the welcome asks for the account and the first duel in the same tap. The duel waits for
// the account's answer: the versus screen names the band the service gave, and when the service cannot be
// reached the duel still comes, against a band of the roster.
TEST_F(FirstRun, TheFirstDuelWaitsForTheAccountBeingMade) {
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "service up" : "service down");
    eng::Prefs::deleteAll();
    Headless::boot();
    auto m = boot();
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
    ASSERT_TRUE(press("uiWelcomeNewPlayer/btnNewPlayer"));
    if (!reachable) Game::API->Remote->AppUrl = kNoService;
    ASSERT_TRUE(press("uiWelcome/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    settle();
    ASSERT_TRUE(m->BattleOpponent);
    EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), m->BattleOpponent->OppInfo->BandTitle);
    if (reachable) {
      ASSERT_FALSE(player().Unid.empty());
      EXPECT_EQ(logged("register ok"), 1);
      EXPECT_EQ(shown("uiBattle/playerCard/txtBandTitle"), GameAPI::NameDecode(player().BandTitle));
    } else {
      EXPECT_TRUE(player().Unid.empty());
    }
    EXPECT_TRUE(tidy());
  }
}

TEST_F(FirstRun, TheWelcomeCycleWrapsBothWaysAndHidesAllOutsideIt) {
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  m->showWelcomeNewPlayer();
  auto w = uiWelcome::Instance;
  ASSERT_TRUE(w);
  struct Case {
    int from;
    void (uiWelcome::*op)();
    int to;
  } cases[] = {{2, &uiWelcome::btnNext, 0}, {0, &uiWelcome::btnPrev, 2}, {3, &uiWelcome::btnNext, 0},
               {5, &uiWelcome::btnNext, 0}, {3, &uiWelcome::btnPrev, 2}, {5, &uiWelcome::btnPrev, 4},
               {0, &uiWelcome::btnNext, 1}};
  for (const auto& c : cases) {
    w->CurrentPanelInd = c.from;
    ((*w).*c.op)();
    EXPECT_EQ(w->CurrentPanelInd, c.to) << c.from;
    const char* cyc[] = {"panel1", "panel6", "panel7"};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(opened(std::string("uiWelcome/") + cyc[i]), i == c.to) << c.from << " " << cyc[i];
  }
  w->btnWearLuckyCharm();
  for (const char* p : {"panel1", "panel6", "panel7"}) EXPECT_FALSE(opened(std::string("uiWelcome/") + p));
}

TEST_F(FirstRun, IHaveAnAccountOpensTheRecoveryAndBackReturnsToTheQuestion) {
  boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnTryLoadAccount"));
  settle();
  EXPECT_FALSE(opened("uiWelcomeNewPlayer"));
  EXPECT_TRUE(opened("uiLoadAccountByEmail/enterEmail"));
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterEmail/btnBack"));
  settle();
  EXPECT_FALSE(exists("uiLoadAccountByEmail"));
  EXPECT_TRUE(opened("uiWelcomeNewPlayer"));
}

TEST_F(FirstRun, AReturningPlayerIsWelcomedBackThenReachesTheMenu) {
  storeAccount();
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack"); }));
  EXPECT_EQ(shown("uiWelcomeBack/txtWelcome"), GameAPI::NameDecode(player().BandTitle));
  EXPECT_FALSE(player().BandTitle.empty());
  EXPECT_TRUE(m->BG_MusicLoader);
  ASSERT_TRUE(press("uiWelcomeBack/btnLetsRock"));
  settle();
  EXPECT_FALSE(exists("uiWelcomeBack"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_TRUE(m->OnMenu);
}
