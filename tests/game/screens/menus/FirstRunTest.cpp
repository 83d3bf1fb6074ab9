#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "screens/menus/uiWelcome.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {
class FirstRun : public rdtest::ScreensTest {};

PlayerData& player() { return *GameAPI::player(); }
}  // namespace

TEST_F(FirstRun, AFreshInstallRegistersOnceHandsOutTheStarterBandAndStartsTheFirstDuel) {
  auto m = boot();
  ASSERT_TRUE(m);
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  EXPECT_FALSE(m->BG_MusicLoader);
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnNewPlayer"));
  settle();
  EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
  ASSERT_TRUE(opened("uiWelcome"));
  EXPECT_TRUE(opened("uiWelcome/panel1"));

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

  ASSERT_TRUE(press("uiWelcome/panel6/btnNextHowToPlay"));
  EXPECT_TRUE(opened("uiWelcome/panel7"));
  EXPECT_FALSE(m->BG_MusicLoader);
  ASSERT_TRUE(press("uiWelcome/panel7/btnLetsPlay"));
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

  // The downloader starts 10 s (scaled time) later, not before.
  EXPECT_FALSE(m->BG_MusicLoader);
  settle(9);  // with the half second above: 9.5 s after the last step
  EXPECT_FALSE(m->BG_MusicLoader);
  settle(1);
  EXPECT_TRUE(m->BG_MusicLoader);

  // The first duel found its opponent and spent one play of the starting band and instruments: contract
  // kind 0 is five plays, kind 2 ten.
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(m->BattleOpponent); }));
  struct Kind {
    int id, plays;
  } members[] = {{0, 4}, {1, 4}, {2, 9}, {3, 9}}, instruments[] = {{1, 4}, {2, 9}, {3, 9}};
  for (auto k : members)
    EXPECT_EQ(GameBandMembers::getMember(k.id)->CurContract.TimesLeft, k.plays) << "member " << k.id;
  for (auto k : instruments)
    EXPECT_EQ(GameEquipment::getEquipment(k.id, 0)->CurContract.TimesLeft, k.plays) << "type " << k.id;
  EXPECT_EQ(logged("no screen uiBattle"), 1);
  settle();
  EXPECT_EQ(GameBandMembers::getMember(0)->CurContract.TimesLeft, 4);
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

TEST_F(FirstRun, TheCloseButtonMarksTheWelcomeShownAndLeavesNoScreen) {
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnNewPlayer"));
  ASSERT_TRUE(press("uiWelcome/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiWelcome"));
  EXPECT_EQ(player().ShowedWelcome, 1);
  EXPECT_FALSE(m->battleCurSong);
}

TEST_F(FirstRun, ARecoveryDialogNotYetThereLeavesTheQuestionAsItIs) {
  boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnTryLoadAccount"));
  EXPECT_TRUE(opened("uiWelcomeNewPlayer"));
  EXPECT_EQ(logged("uiWelcomeNewPlayer: no account-recovery dialog"), 1);
}

TEST_F(FirstRun, AReturningPlayerIsWelcomedBackThenReachesTheMenu) {
  storeAccount();
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack"); }));
  EXPECT_EQ(Headless::label("Canvas GUI/uiWelcomeBack/txtWelcome"), GameAPI::NameDecode(player().BandTitle));
  EXPECT_FALSE(player().BandTitle.empty());
  EXPECT_TRUE(m->BG_MusicLoader);
  ASSERT_TRUE(press("uiWelcomeBack/btnLetsRock"));
  settle();
  EXPECT_FALSE(exists("uiWelcomeBack"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_TRUE(m->OnMenu);
}
