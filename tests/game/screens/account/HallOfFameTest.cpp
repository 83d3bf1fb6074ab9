#include <gtest/gtest.h>

#include "screens/account/uiHallOfFame.h"
#include "tests/game/screens/account/AccountFixture.h"

using namespace eng;

namespace {

class HallOfFame : public rdtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    storeAccount();
  }
  static std::string row(int n, const char* label) {
    return "uiHallOfFame/playersList/gridWithElements/row" + std::to_string(n) + "/" + label;
  }
  void open() {
    ASSERT_TRUE(press("uiMainMenu/btnHallOfFame"));
    ASSERT_TRUE(waitFor([] { return opened("uiHallOfFame"); }));
    settle();
  }
};

// The top players in the service's order with their titles decoded, and the player's own place: the rank and
// points from the service, the title and fame from the profile. The rows turn a page at a time.
TEST_F(HallOfFame, ShowsTheTopPlayersAndTheOwnRank) {
  otherPlayer("Alpha", 9, 900);
  otherPlayer("Beta: The, Band", 5, 120);
  otherPlayer("Gamma", 5, 50);
  for (int i = 0; i < 8; ++i) otherPlayer("Filler " + std::to_string(i), 1, 10 * i);
  toMenu();
  ASSERT_EQ(svc->accounts().call("set_total_points/", {{"unid", p->Unid}, {"totalpoints", "77"}}), "ok");
  ASSERT_EQ(svc->accounts().call("set_fame/", {{"unid", p->Unid}, {"fame", "2"}}), "ok");
  p->FameLevel = 2;
  open();
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_EQ(backdrop(), 3);
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtPosition"), "4");
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtBandName"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtFameLevel"), "2");
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtTotalPoints"), "77");
  struct Row {
    int pos;
    const char *title, *fame, *points;
  } top[] = {{1, "Alpha", "9", "900"}, {2, "Beta: The, Band", "5", "120"}, {3, "Gamma", "5", "50"}};
  for (const auto& r : top) {
    SCOPED_TRACE(r.pos);
    EXPECT_EQ(shown(row(r.pos, "txtPosition")), std::to_string(r.pos));
    EXPECT_EQ(shown(row(r.pos, "txtBandName")), r.title);
    EXPECT_EQ(shown(row(r.pos, "txtFameLevel")), r.fame);
    EXPECT_EQ(shown(row(r.pos, "txtTotalPoints")), r.points);
  }
  EXPECT_EQ(shown(row(4, "txtBandName")), GameAPI::NameDecode(p->BandTitle));
  EXPECT_TRUE(tidy());

  // Twelve rows: the first page holds eight, the next the rest.
  EXPECT_FALSE(opened(row(9, "txtPosition")));
  EXPECT_FALSE(opened("uiHallOfFame/btnPrev"));
  EXPECT_EQ(shown("uiHallOfFame/txtPage"), "1 / 2");
  ASSERT_TRUE(press("uiHallOfFame/btnNext"));
  EXPECT_EQ(shown(row(9, "txtPosition")), "9");
  EXPECT_EQ(shown(row(12, "txtPosition")), "12");
  EXPECT_FALSE(opened(row(1, "txtPosition")));
  EXPECT_FALSE(opened("uiHallOfFame/btnNext"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiHallOfFame/btnPrev"));
  EXPECT_EQ(shown(row(1, "txtBandName")), "Alpha");

  // Close from the main menu: the menu again, and the panel gone; a new opening asks afresh.
  ASSERT_TRUE(press("uiHallOfFame/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiHallOfFame"));
  EXPECT_TRUE(opened("uiMainMenu"));
  otherPlayer("Newcomer", 99, 1);
  open();
  EXPECT_EQ(shown(row(1, "txtBandName")), "Newcomer");
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtPosition"), "5");
}

// At the end of a tournament there is no main menu behind the hall of fame: Close makes one and shows it.
TEST_F(HallOfFame, AfterATournamentCloseMakesTheMainMenu) {
  toMenu();
  eng::destroy(&m->MainMenu->gameObject());
  settle();
  m->showHallOfFame(true);
  ASSERT_TRUE(waitFor([] { return opened("uiHallOfFame"); }));
  EXPECT_EQ(shown("uiHallOfFame/playerPos/txtPosition"), "1");
  ASSERT_TRUE(press("uiHallOfFame/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiHallOfFame"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(shown("uiMainMenu/playerStatus1/txtBandName"), GameAPI::NameDecode(p->BandTitle));
}

// Without the service both requests fail: the waiting overlay goes, the screen says so and Close goes home.
TEST_F(HallOfFame, WithTheServiceStoppedItSaysSoAndLetsThePlayerLeave) {
  toMenu();
  quiet();
  svc.reset();
  open();
  EXPECT_EQ(shown("uiHallOfFame/panelError/txtError"), "The hall of fame could not be loaded");
  EXPECT_FALSE(opened("uiHallOfFame/playerPos"));
  EXPECT_FALSE(opened("uiHallOfFame/playersList"));
  EXPECT_FALSE(Headless::exists("Canvas Loading/uiLoad"));
  EXPECT_TRUE(tidy());
  EXPECT_EQ(logged("error reply player Ranking") + logged("error reply top players"), 1);
  ASSERT_TRUE(press("uiHallOfFame/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiMainMenu"));
}

// Answers in either order open the screen once, after the second; records without their three fields make no
// row and take no place, so each row shown has its place in the list; a short answer ends the wait with the
// error as a failed one does.
TEST_F(HallOfFame, AnswersInEitherOrderOpenTheScreenOnceAndShortOnesAreRead) {
  toMenu();
  quiet();
  struct Case {
    const char* name;
    std::string rank, top;
    int rankDelayMs, topDelayMs;
    int rows;  // -1: the error
    const char* second = nullptr;  // the title on the second row
  } cases[] = {
      {"rank first", "ok;3;40", "ok;A,1,2:B{58}x,3,4", 0, 400, 2, "B:x"},
      {"list first", "ok;3;40", "ok;A,1,2", 400, 0, 1},
      {"empty list", "ok;3;40", "ok;", 0, 0, 0},
      {"trailing separator and a short record", "ok;3;40", "ok;A,1,2:B,3:", 0, 0, 1},
      {"a short record between two", "ok;3;40", "ok;A,1,2:B,3:C,5,6", 0, 0, 2, "C"},
      {"no list field", "ok;3;40", "ok", 0, 400, -1},
      {"short rank after the list", "ok;3", "ok;A,1,2", 400, 0, -1},
      {"an error reply", "err;e01;unknown account", "ok;A,1,2", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rdtest::ScriptedServer server;
    server.on("/get_player_ranking/", 200, c.rank, c.rankDelayMs);
    server.on("/get_top_players/", 200, c.top, c.topDelayMs);
    Game::API->Remote->AppUrl = server.url("/");
    int opens = logged("okGetPLayerRanking") + logged("errGetPlayerRanking");
    open();
    quiet();
    settle();
    EXPECT_EQ(logged("okGetPLayerRanking") + logged("errGetPlayerRanking"), opens + 1);
    EXPECT_FALSE(Headless::exists("Canvas Loading/uiLoad"));
    EXPECT_EQ(opened("uiHallOfFame/panelError"), c.rows < 0);
    if (c.rows >= 0) {
      EXPECT_EQ(shown("uiHallOfFame/playerPos/txtPosition"), "3");
      auto h = m->HallOfFame.as<uiHallOfFame>();
      ASSERT_TRUE(h);
      EXPECT_EQ(static_cast<int>(h->Players.size()), c.rows);
      for (int n = 1; n <= c.rows; ++n) EXPECT_EQ(shown(row(n, "txtPosition")), std::to_string(n));
    }
    if (c.second) {
      EXPECT_EQ(shown(row(2, "txtBandName")), c.second);
    }
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiHallOfFame/btnClose"));
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}

}  // namespace
