#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "flow/uiMainMultiplayer.h"
#include "gameplay/SongManager.h"
#include "gameplay/TournamentMultiplayer.h"
#include "screens/band/uiBandMembers.h"
#include "screens/band/uiEquipment.h"
#include "screens/song/uiInGame.h"
#include "services/BattleResult.h"
#include "services/PlayerData.h"
#include "services/mmAPI.h"
#include "stage/uiLoad.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {

// The stage scene booted with the second controller in place of the first (ScreensTest::bootOnline).
class MultiplayerController : public rdtest::ScreensTest {};

TEST_F(MultiplayerController, BootsLikeTheStageControllerButNeverBecomesItsHub) {
  for (bool welcomed : {false, true}) {
    SCOPED_TRACE(welcomed ? "welcome shown" : "fresh install");
    Headless::boot();
    Prefs::deleteAll();
    if (welcomed) storeAccount();
    auto c = bootOnline();
    ASSERT_TRUE(c);
    EXPECT_FALSE(ui::Main);
    EXPECT_TRUE(Game::API && c->API == Game::API);
    EXPECT_TRUE(Game::songManager);
    EXPECT_EQ(c->BootOrder,
              (std::vector<std::string>{"Clock.boot", "Events.boot", "Easing.boot", "layers", "GameGUI.boot",
                                        "GameBonus.init", "GameSongs.init", "GameLocations.init", "GameEquipment.init",
                                        "GameBandMembers.init", "GameLuckyCharms.init", "GameCash.init",
                                        "GameTournaments.init", "SongManager", "Purchaser", "GameAPI", "Opponents"}));
    // No loading overlay and no first connection; the welcome straight away when it was never shown.
    EXPECT_FALSE(uiLoad::Instance);
    EXPECT_EQ(opened("uiWelcome"), !welcomed);
    EXPECT_TRUE(c->ClickSound);
    settle(1);
    EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
    EXPECT_GT(c->FPS, 0);
  }
}

TEST_F(MultiplayerController, TheLoginOpensTheWelcomeBackOrTheOfflineScreenOnly) {
  auto c = bootOnline();
  ASSERT_TRUE(c);
  struct Case {
    const char* rcode;
    const char* line;
    const char* screen;
  } cases[] = {{"ok", "Login success!!", "uiWelcomeBack"},
               {"update_required", "Login failed!!", "uiOffline"},
               {"update_available", "Login failed!!", "uiOffline"},
               {"error", "Login failed!!", "uiOffline"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rcode);
    int before = logged(k.line);
    c->loginResult(k.rcode);
    EXPECT_EQ(logged(k.line), before + 1);
    EXPECT_TRUE(opened(k.screen));
    EXPECT_FALSE(exists("uiNewVersion"));
    if (auto o = findObject(std::string("Canvas GUI/") + k.screen)) destroy(o);
    settle(0.1f);
  }
}

TEST_F(MultiplayerController, TheOperationsThatDifferFromTheStageController) {
  auto c = bootOnline();
  ASSERT_TRUE(c);
  hireStartingBand();
  c->loadingCompleted();
  c->stopLoop();

  // The main menu always brings the music back; refreshing it writes no log line.
  c->showMainMenu();
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_TRUE(c->OnMenu);
  c->refreshMainMenu();
  for (const auto& l : Log::captured()) EXPECT_NE(l.rfind("MainMenu ", 0), 0u) << l;

  struct Case {
    const char* name;
    Ref<uiWidget> uiMainBase::*field;
    void (*open)(uiMainMultiplayer&);
    int backdrop;
    bool hidesMenu;
    bool real;  // the screen exists: the controller loads it itself
  } cases[] = {
      {"uiEquipment", &uiMainBase::Equipment, [](uiMainMultiplayer& u) { u.showEquipment(); }, 2, true, true},
      {"uiBandMembers", &uiMainBase::BandMembers, [](uiMainMultiplayer& u) { u.showBandMembers(); }, 1, true, true},
      {"uiHallOfFame", &uiMainBase::HallOfFame, [](uiMainMultiplayer& u) { u.showHallOfFame(true); }, 3, true, false},
  };
  auto plays = playsLeft();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c->showMainMenu();
    c->stopLoop();
    if (!k.real) (*c).*k.field = standIn(k.name);
    k.open(*c);
    Ref<uiWidget> panel = (*c).*k.field;
    EXPECT_TRUE(shownPanel(panel));
    // Filled as the first controller fills them from the main menu: the first tab.
    if (auto e = panel.as<uiEquipment>()) {
      EXPECT_EQ(e->tabEquipmentTypeSelected, 1);
    }
    if (auto b = panel.as<uiBandMembers>()) {
      EXPECT_EQ(b->tabCurSelected, 1);
    }
    EXPECT_EQ(opened("uiMainMenu"), !k.hidesMenu);
    EXPECT_EQ(backdrop(), k.backdrop);
    EXPECT_FALSE(c->OnMenu);  // the hall of fame leaves the music off
  }
  // The versus screen is opened as it is given: without an opponent it waits for matchmaking; no opponent
  // search, no play spent. A matchmaking service that takes the registration and then says nothing more: the screen
  // waits.
  rdtest::ScriptedServer quietMatchmaking;
  quietMatchmaking.on("/register/", 200, "ok;r1;t1;k1");
  quietMatchmaking.on("/status/", 200, "ok;4;;;;");
  Game::API->MM_API->AppUrl = quietMatchmaking.url("/");
  c->showMainMenu();
  c->showBattleUi(GameSongs::getMusicData(10), nullptr, nullptr, 2);
  ASSERT_TRUE(c->Battle);
  EXPECT_TRUE(shownPanel(c->Battle));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(backdrop(), 3);
  EXPECT_EQ(logged("try to registerOnMMServer"), 1);
  settle(1);
  EXPECT_TRUE(opened("uiBattle/lookingForOpponent"));
  EXPECT_FALSE(opened("uiBattle/opponentCard"));
  EXPECT_EQ(logged("Set opponent from AI"), 0);
  EXPECT_EQ(playsLeft(), plays);
}

TEST_F(MultiplayerController, TheOnlineTournamentRunsOnTheOnlineBracketAndEndsAtTheMenu) {
  auto c = bootOnline();
  ASSERT_TRUE(c);
  hireStartingBand();
  const std::string me = GameAPI::player()->BandTitle;
  auto plays = playsLeft();
  auto tour = GameTournaments::getTournament(0);
  auto loc = GameLocations::getLocation(0);
  auto inSong = uiInGame::activate();
  ASSERT_TRUE(inSong);
  Game::songManager->InGameUi = inSong;
  // Whether the in-song screen's fame box is up.
  auto fameBoxes = [] { return opened("uiWinFameMsgBox") ? 1 : 0; };

  struct Case {
    const char* what;
    int nbPlayers;
    bool won;
    int place;
    bool fame;
  } cases[] = {{"lost in round 1 of 8", 8, false, 5, false}, {"won round 1 of 2", 4, true, 0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    c->TourKeys = standIn("uiTourKeysMultiplayer");
    c->setTournament(tour, loc, k.nbPlayers);
    EXPECT_TRUE(c->OnTournament);
    int keys = logged("showTourKeys");
    c->startTournament();
    ASSERT_TRUE(c->CurTournament);
    EXPECT_EQ(c->CurTournament->getNbPlayers(), k.nbPlayers);
    EXPECT_TRUE(shownPanel(c->TourKeys));
    EXPECT_EQ(logged("showTourKeys"), keys + 1);
    EXPECT_EQ(playsLeft(), plays);

    // The round's results reach the bracket as the battle service gave them.
    std::vector<BattleResult> results = {{me, "B", 10, 20, k.won ? me : "B"}, {"C", "D", 30, 5, "C"}};
    c->tournamentRoundOver(k.won, results);
    EXPECT_EQ(c->CurTournament->getPlayerPosition(), k.place);
    if (k.won) {
      EXPECT_EQ(c->CurTournament->CurrentStep, 2);
      c->endTournament();
    } else {
      c->showTournamentPosition();
      c->showTournamentReward();
    }
    EXPECT_FALSE(c->OnTournament);
    EXPECT_FALSE(c->CurTournament);
    EXPECT_TRUE(opened("uiMainMenu"));
    EXPECT_EQ(fameBoxes(), 0);
  }

  // A won tournament's fame goes through the in-song fame box and keeps the bracket until the chain ends.
  c->setTournament(tour, loc, 4);
  c->startTournament();
  for (int round = 1; round <= 2; ++round) c->tournamentRoundOver(true, {{me, "B", 10, 5, me}, {"C", "D", 3, 5, "D"}});
  ASSERT_EQ(c->CurTournament->getPlayerPosition(), 1);
  ASSERT_GE(c->CurTournament->getFameReward(), 1);
  c->showTournamentReward();
  EXPECT_EQ(fameBoxes(), 1);
  EXPECT_TRUE(c->OnTournament && c->CurTournament);
  c->endTournament();
  // Once ended, the reward asked again finds no bracket and goes to the menu.
  c->showTournamentReward();
  EXPECT_EQ(fameBoxes(), 1);
  EXPECT_FALSE(c->OnTournament);
  EXPECT_TRUE(opened("uiMainMenu"));
}

}  // namespace
