#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiWinRewardBoxes.h"
#include "screens/song/uiInGame.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {

// The booted stage with the starting band hired and on stage, and stand-ins for the screens a tournament
// passes through.
class TournamentFlow : public rdtest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    m = bootFresh();
    ASSERT_TRUE(m && opened("uiWelcomeNewPlayer"));
    hireStartingBand();
    m->showMainMenu(false);
    m->Map = standIn("uiWorldMap");
    m->WearCharm = standIn("uiWearLuckyCharm");
    m->Battle = standIn("uiBattle");
    m->TourPos = standIn("uiTourPos");
    m->HallOfFame = standIn("uiHallOfFame");
    tour = GameTournaments::getTournament(0);
    loc = GameLocations::getLocation(0);
    ASSERT_TRUE(tour && loc);
    tour->DifficultyLevel = 3;
  }
  // The controller's tournament state.
  std::string state() const {
    if (!m->OnTournament) return m->CurTournament ? "a bracket left behind" : "none";
    if (!m->CurTournament) return "entered";
    return m->CurTournament->getPlayerPosition() > 0 ? "over" : "running";
  }
  // The opponent search of the round just prepared ends in the versus screen.
  void meetOpponent() {
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(m->BattleOpponent); }));
    EXPECT_EQ(m->BattleOpponent, m->CurTournament->getPlayerOpponent());
    EXPECT_TRUE(shownPanel(m->Battle));
    EXPECT_EQ(backdrop(), 3);
  }
  void nextSearch() {
    m->BattleOpponent.reset();
    hideScreen(m->Battle);
    m->showMainMenu(false);  // home between searches: the menu's backdrop
  }
  void enterAndStart(int nbPlayers) {
    m->setTournament(tour, loc, nbPlayers);
    nextSearch();
    m->startTournament();
    meetOpponent();
  }
  // The in-song screen of the round just played, as the song engine keeps it.
  static Ref<uiInGame> inSongScreen() {
    auto s = uiInGame::activate();
    Game::songManager->InGameUi = s;
    return s;
  }
  static int fame() { return GameAPI::player()->FameLevel; }
  Ref<uiMain> m;
  TournamentRow tour;
  LocationRow loc;
};

TEST_F(TournamentFlow, AWonTournamentOfFourBandsRunsFromTheEntryToTheHallOfFame) {
  EXPECT_EQ(state(), "none");
  m->showMap();
  ASSERT_TRUE(shownPanel(m->Map));

  // The entry: the charm choice opens over the tournament screens; the world map is left alone.
  m->setTournament(tour, loc, 4);
  EXPECT_EQ(state(), "entered");
  EXPECT_EQ(m->TourData, tour);
  EXPECT_EQ(m->TourlocData, loc);
  EXPECT_EQ(m->TourNbPlayers, 4);
  EXPECT_TRUE(shownPanel(m->WearCharm));
  EXPECT_TRUE(shownPanel(m->Map));

  // The start spends the one play of the whole tournament.
  auto before = playsLeft();
  nextSearch();
  m->startTournament();
  EXPECT_EQ(state(), "running");
  ASSERT_EQ(m->CurTournament->getNbPlayers(), 4);
  auto spent = std::make_pair(before.first - 1, before.second - 1);
  EXPECT_EQ(playsLeft(), spent);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(m->CurTournament->CurrentStep, round);
    // The location's song of the round, at the tournament's difficulty.
    ASSERT_TRUE(m->battleCurSong);
    EXPECT_EQ(m->battleCurSong->Id, loc->MusicIds[round - 1]);
    EXPECT_EQ(m->battleCurSong->DifficultyLevel, 3);
    meetOpponent();
    EXPECT_EQ(playsLeft(), spent);  // no play per round
    nextSearch();
    m->tournamentRoundOver(true);
  }

  // The won final: the position screen, the tournament counted once.
  EXPECT_EQ(state(), "over");
  EXPECT_TRUE(shownPanel(m->TourPos));
  EXPECT_EQ(GameAPI::player()->NbWonTour[0], 1);
  ASSERT_GE(m->CurTournament->getFameReward(), 1);

  // The fame box belongs to the in-song screen of the final, which pays the fame as it opens it.
  ASSERT_TRUE(inSongScreen());
  int fameBefore = fame();
  m->showTournamentReward();
  EXPECT_TRUE(opened("uiWinFameMsgBox"));
  EXPECT_GE(fame() - fameBefore, m->CurTournament->getFameReward());
  EXPECT_EQ(state(), "over");
  EXPECT_FALSE(shownPanel(m->HallOfFame));

  // The reward chain's last offer closes.
  m->endTournament();
  EXPECT_EQ(state(), "none");
  EXPECT_TRUE(shownPanel(m->HallOfFame));
  EXPECT_EQ(playsLeft(), spent);
}

TEST_F(TournamentFlow, ThePlaceDecidesWhetherTheFameBoxOrTheHallOfFameFollows) {
  struct Case {
    int nbPlayers, roundsWon;
    bool lastWon;
    bool fame;
  } cases[] = {{4, 0, false, false}, {4, 1, false, false}, {4, 1, true, true}, {8, 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nbPlayers << " bands, " << c.roundsWon << " won");
    enterAndStart(c.nbPlayers);
    for (int r = 0; r < c.roundsWon; ++r) {
      nextSearch();
      m->tournamentRoundOver(true);
      meetOpponent();
    }
    m->tournamentRoundOver(c.lastWon);
    ASSERT_EQ(state(), "over");
    EXPECT_EQ(m->CurTournament->getFameReward() >= 1, c.fame);
    inSongScreen();
    hideScreen(m->HallOfFame);
    if (uiWinFameMsgBox::Instance) destroy(&uiWinFameMsgBox::Instance->gameObject());
    settle();
    m->showTournamentReward();
    EXPECT_EQ(opened("uiWinFameMsgBox"), c.fame);
    EXPECT_EQ(state(), c.fame ? "over" : "none");
    EXPECT_EQ(shownPanel(m->HallOfFame), !c.fame);
    if (c.fame) m->endTournament();
  }
  // A paid place whose last song's screen has gone still ends on a screen.
  enterAndStart(4);
  nextSearch();
  m->tournamentRoundOver(true);
  meetOpponent();
  m->tournamentRoundOver(true);
  ASSERT_GE(m->CurTournament->getFameReward(), 1);
  Game::songManager->InGameUi = {};
  hideScreen(m->HallOfFame);
  m->showTournamentReward();
  EXPECT_EQ(state(), "none");
  EXPECT_TRUE(shownPanel(m->HallOfFame));
}

TEST_F(TournamentFlow, LeavingOrEndingTwiceLeavesNoTournamentBehind) {
  // Quitting a song mid-tournament drops the bracket.
  enterAndStart(8);
  std::weak_ptr<::Tournament> bracket = m->CurTournament;
  m->quitGame();
  EXPECT_EQ(state(), "none");
  EXPECT_TRUE(bracket.expired());
  EXPECT_TRUE(opened("uiMainMenu"));

  // The reward asked for with no bracket (already ended, or never started) goes to the hall of fame.
  for (bool entered : {false, true}) {
    SCOPED_TRACE(entered ? "entered, not started" : "no tournament");
    if (entered) m->setTournament(tour, loc, 4);
    hideScreen(m->HallOfFame);
    m->showTournamentReward();
    EXPECT_EQ(state(), "none");
    EXPECT_TRUE(shownPanel(m->HallOfFame));
  }
  // Steps of a tournament that is not there change nothing; a start without an entry draws no bracket.
  m->tournamentRoundOver(true);
  m->showTourKeys(false);
  EXPECT_EQ(state(), "none");
  EXPECT_EQ(logged("showTourKeys: no tournament"), 1);
  auto plays = playsLeft();
  m->TourData = {};
  m->startTournament();
  EXPECT_EQ(state(), "none");
  EXPECT_EQ(logged("startTournament: no tournament entered"), 1);
  EXPECT_EQ(playsLeft(), plays);
}

}  // namespace
