/*
 * Checks how the stage scene's controller works with a running Tournament: the round number
 * reported for account requests, the opponent taken when no recorded run is available, and what
 * follows a round's result. The tests start a bracket through run(), which sets the controller's
 * OnTournament flag and CurTournament together. They then drive it through the controller or the
 * tournament itself and read the outcome from the controller, the tournament and the player's
 * data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "catalogues/Opponents.h"
#include "core/Game.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Random.h"
#include "flow/uiMain.h"
#include "gameplay/Tournament.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PanelFixture.h"

namespace {

// The real stage scene, whose controller runs an 8-band tournament.
class StageTournament : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The script of random draws is static and outlives a test, so it is emptied both here and in
    // TearDown; a leftover draw would steer the next test.
    eng::Random::clearScript();
    // A bare position screen, so that its opening shows.
    assets.put("GUI/uiTourPos", R"({"name":"uiTourPos","components":[{"type":"uiWidget"}]})");
    ASSERT_TRUE(eng::SceneManager::loadScene("SceneStage"));
    main = ui::Main.as<uiMain>();
    ASSERT_TRUE(main);
  }
  void TearDown() override {
    eng::Random::clearScript();
    EngineTest::TearDown();
  }
  std::shared_ptr<Tournament> run() {
    main->OnTournament = true;
    // The 8 bands include the player, so the final is round 3.
    main->CurTournament =
        std::make_shared<Tournament>(GameTournaments::getTournament(1), GameLocations::getLocation(1), 8);
    return main->CurTournament;
  }
  rdtest::ExtraAssets assets;
  eng::Ref<uiMain> main;
};

TEST_F(StageTournament, AccountRequestsCarryTheRoundWhileATournamentRuns) {
  EXPECT_EQ(RemoteAPI::tournamentRound(), 0);
  auto t = run();
  EXPECT_EQ(RemoteAPI::tournamentRound(), 1);
  // The step is written directly, without playing rounds, to show that the number follows the
  // tournament's current state.
  t->CurrentStep = 3;
  EXPECT_EQ(RemoteAPI::tournamentRound(), 3);
  // CurTournament is still set here, so clearing the flag alone must bring the number back to 0.
  main->OnTournament = false;
  EXPECT_EQ(RemoteAPI::tournamentRound(), 0);
}

TEST_F(StageTournament, WithoutARecordedRunTheBracketsBandIsTheOpponent) {
  auto t = run();
  Opponents::errFindBattle("", "");
  EXPECT_EQ(main->BattleOpponent, t->getPlayerOpponent());
  // The win moves the bracket to step 2, so the next lookup must yield the new round's band and
  // not the first one again.
  t->roundOver(true);
  Opponents::errFindBattle("", "");
  EXPECT_EQ(main->BattleOpponent, t->getPlayerOpponentForStep(2));
  // Outside a tournament the roster band is chosen by fame instead.
  main->OnTournament = false;
  main->CurTournament.reset();
  Opponents::errFindBattle("", "");
  ASSERT_TRUE(main->BattleOpponent);
  EXPECT_NE(std::find(Opponents::AllOpponents.begin(), Opponents::AllOpponents.end(), main->BattleOpponent),
            Opponents::AllOpponents.end());
}

TEST_F(StageTournament, RoundsGoOnThroughTheController) {
  // A win adds one to CurrentStep and a loss leaves it alone: a win and a loss end at 2, three
  // wins end at 4, one past the final.
  struct Case {
    const char* what;
    std::vector<bool> rounds;  // the player's results, in order
    int step;                  // CurrentStep after them
    bool positionShown;
    int wonOf8;
  } cases[] = {
      {"a won round starts the next duel", {true}, 2, false, 0},
      {"a lost round shows the position", {true, false}, 2, true, 0},
      {"a won final shows the position and counts", {true, true, true}, 4, true, 1},
  };
  for (const Case& c : cases) {
    // All cases share one controller and profile, so the counts and the position screen's
    // reference are reset before each.
    Game::API->Data->NbWonTour = {};
    auto t = run();
    main->TourPos = {};
    eng::Random::script({0.0f});
    for (bool won : c.rounds) main->tournamentRoundOver(won);
    EXPECT_EQ(t->CurrentStep, c.step) << c.what;
    EXPECT_EQ(static_cast<bool>(main->TourPos), c.positionShown) << c.what;
    EXPECT_EQ(Game::API->Data->NbWonTour[1], c.wonOf8) << c.what;
    // When the bracket goes on, the controller must already hold the song of the new round.
    if (!c.positionShown) {
      EXPECT_EQ(main->battleCurSong, t->getCurrentSong()) << c.what;
    }
  }
}

}  // namespace
