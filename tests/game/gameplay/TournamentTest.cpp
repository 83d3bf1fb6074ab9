/*
 * Checks the rules of a Tournament bracket against the real catalogues: how bands are drawn and
 * paired, whom the player meets, and which place, words, reward and song result. The fixture's
 * at() plays a bracket forward by winning rounds and lose() ends it with a fixed random draw, so a
 * test can reach a chosen round and outcome. Construction draws the bands and sets up round 1;
 * each roundOver(true) then advances the step, while a loss settles the place. The player's
 * profile is shared by the brackets of a test and collects the tournaments won.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "catalogues/Opponents.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Band = std::shared_ptr<OpponentAi>;

// The real catalogues and roster, a fresh profile, and a bracket at one location.
class Bracket : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    GameSongs::init();
    Opponents::init();
    player = &withProfile();
    tour = GameTournaments::getTournament(2);
    loc = GameLocations::getLocation(2);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both rows
    // without checking them.
    ASSERT_TRUE(tour && loc);
  }
  void TearDown() override { CatalogueTest::TearDown(); }
  // A bracket whose player has won the rounds before `step` (every round for a step past the final).
  std::unique_ptr<Tournament> at(int nbPlayers, int step) {
    // A new bracket stands at step 1, so at(8, 3) wins two rounds and stops before the final. With
    // 99, the second condition ends the loop at step 4, once all three rounds are won.
    auto t = std::make_unique<Tournament>(tour, loc, nbPlayers);
    while (t->CurrentStep < step && t->CurrentStep <= t->TotalSteps) t->roundOver(true);
    return t;
  }
  // Loses the current round with the place range's unit draw scripted.
  static void lose(Tournament& t, float unitDraw) {
    // The draw has to be scripted before the loss, because roundOver(false) picks the place at
    // once.
    eng::Random::script({unitDraw});
    t.roundOver(false);
  }
  PlayerData* player = nullptr;
  TournamentRow tour;
  LocationRow loc;
};

TEST_F(Bracket, DrawsDistinctRosterBandsNearThePlayersFame) {
  player->FameLevel = 300;
  for (int n : {4, 8, 16, 32}) {
    Tournament t(tour, loc, n);
    const auto& all = t.AllPlayersInTournament;
    // The player fills one of the n places and is not in the list, so 8 bands means 7 drawn.
    ASSERT_EQ(static_cast<int>(all.size()), n - 1) << n;
    EXPECT_EQ(std::set<Band>(all.begin(), all.end()).size(), all.size()) << n;
    // Those within 20 fame come first; the others only once they run out.
    size_t near = 0;
    // Each comparison adds 0 or 1, so this counts the roster bands within 20 fame of the player,
    // both bounds included.
    for (const Band& o : Opponents::AllOpponents) near += std::abs(o->OppInfo->FameLevel - 300) <= 20;
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_NE(std::find(Opponents::AllOpponents.begin(), Opponents::AllOpponents.end(), all[i]),
                Opponents::AllOpponents.end());
      // With 10 such bands, for example, indices 0 to 9 must be near and every later one must not.
      // Should the roster have enough of them, the whole draw is near.
      EXPECT_EQ(std::abs(all[i]->OppInfo->FameLevel - 300) <= 20, i < near) << n << " band " << i;
    }
    EXPECT_EQ(t.CurPlayerOpponent, all[0]);
    EXPECT_EQ(t.AllPlayerDirectOpponents, std::vector<Band>{all[0]});
    EXPECT_EQ(t.CurrentStep, 1);
    EXPECT_EQ(t.PlayerFinalPos, 0);
    EXPECT_TRUE(eng::Log::contains("TournamentFirstRound CurPlayerOpponent " + all[0]->OppInfo->BandTitle));
  }
}

TEST_F(Bracket, WinningEveryRoundMeetsTheFirstPairsWinners) {
  // The first band of each pair wins, so the opponent of round r stood at position 2^(r-1) - 1 in
  // the draw. With 8 bands the pairs are 1-2, 3-4 and 5-6, leaving 1, 3 and 5; the player meets 1
  // in round 2, then 3 beats 5 and waits in the final.
  struct Case {
    int nbPlayers, totalSteps;
    std::vector<int> met;  // positions in the draw, round 1 first
  } cases[] = {{4, 2, {0, 1}}, {8, 3, {0, 1, 3}}, {16, 4, {0, 1, 3, 7}}, {32, 5, {0, 1, 3, 7, 15}}};
  for (const Case& c : cases) {
    Tournament t(tour, loc, c.nbPlayers);
    // This must be a copy: roundOver replaces the tournament's list with the bands still in play,
    // while the expected positions refer to the original draw.
    const std::vector<Band> draw = t.AllPlayersInTournament;
    EXPECT_EQ(t.TotalSteps, c.totalSteps);
    // Round 1 pairs the rest of the draw in order.
    ASSERT_EQ(static_cast<int>(t.TournamentFirstRound.size()), (c.nbPlayers - 2) / 2);
    for (size_t p = 0; p < t.TournamentFirstRound.size(); ++p) {
      EXPECT_EQ(t.TournamentFirstRound[p][0], draw[2 * p + 1]);
      EXPECT_EQ(t.TournamentFirstRound[p][1], draw[2 * p + 2]);
    }
    for (int r = 0; r < c.totalSteps; ++r) {
      EXPECT_EQ(t.getPlayerOpponent(), draw[static_cast<size_t>(c.met[static_cast<size_t>(r)])])
          << c.nbPlayers << " round " << r + 1;
      t.roundOver(true);
    }
    // A won final still advances the step, which leaves it one past the last round.
    EXPECT_EQ(t.CurrentStep, c.totalSteps + 1);
    EXPECT_EQ(t.getPlayerPosition(), 1);
    EXPECT_EQ(t.getPlayerPositionString(), "WINNER");
    // The opponents of past rounds stay available after the bracket has ended, and steps outside 1
    // to TotalSteps give null.
    for (int r = 0; r < c.totalSteps; ++r)
      EXPECT_EQ(t.getPlayerOpponentForStep(r + 1), draw[static_cast<size_t>(c.met[static_cast<size_t>(r)])]);
    EXPECT_EQ(t.getPlayerOpponentForStep(0), nullptr);
    EXPECT_EQ(t.getPlayerOpponentForStep(c.totalSteps + 1), nullptr);
  }
}

TEST_F(Bracket, LaterRoundsPairTheWinnersOfThePreviousRound) {
  auto t = at(32, 1);
  const std::vector<Band> d = t->AllPlayersInTournament;
  using Pairs = std::vector<Tournament::Pair>;
  t->roundOver(true);
  // The 15 first-round pairs leave 15 winners, d[1], d[3] and so on up to d[29]. The player takes
  // on d[1], and the other 14 form the 7 pairs of the second round.
  EXPECT_EQ(t->AllPlayersInTournament.size(), 15u);
  ASSERT_EQ(t->TournamentSecondRound.size(), 7u);
  EXPECT_EQ(t->TournamentSecondRound[0], (Tournament::Pair{d[3], d[5]}));
  EXPECT_EQ(t->TournamentSecondRound[6], (Tournament::Pair{d[27], d[29]}));
  t->roundOver(true);
  EXPECT_EQ(t->TournamentThirdRound, (Pairs{{d[7], d[11]}, {d[15], d[19]}, {d[23], d[27]}}));
  t->roundOver(true);
  EXPECT_EQ(t->TournamentFourthRound, (Pairs{{d[15], d[23]}}));
  EXPECT_EQ(t->AllPlayersInTournament, (std::vector<Band>{d[7], d[15], d[23]}));
  t->roundOver(true);
  EXPECT_EQ(t->getPlayerOpponent(), d[15]);
  EXPECT_EQ(t->AllPlayersInTournament, (std::vector<Band>{d[7], d[15], d[23]}));  // the final keeps the list
}

TEST_F(Bracket, ALostRoundDecidesThePlaceAndWhetherItPays) {
  // The expected places fit the lowest place of the lost round plus the draw times the width of
  // its range, with the fraction dropped. Losing round 1 of 8 gives places 5 to 8, so 0.99 yields
  // 5 + 2.97, place 7; only a draw of 1.0 reaches the last place. Rewards go to the top quarter of
  // the field: place 2 of 8, 4 of 16 or 8 of 32, but not place 2 of 4.
  struct Case {
    int nbPlayers, lostStep;
    float unitDraw;
    int place;
    const char* words;
    bool paid;
  } cases[] = {
      {4, 1, 0.5f, 3, "FIRST ROUND EXIT", false},
      {4, 1, 1.0f, 4, "FIRST ROUND EXIT", false},
      {4, 2, 0.5f, 2, "FINALIST", false},
      {8, 1, 0.99f, 7, "FIRST ROUND EXIT", false},
      {8, 2, 0.0f, 3, "SEMI FINALIST", false},
      {8, 3, 0.5f, 2, "FINALIST", true},
      {16, 1, 0.0f, 9, "FIRST ROUND EXIT", false},
      {16, 2, 0.5f, 6, "QUARTER FINALIST", false},
      {16, 3, 1.0f, 4, "SEMI FINALIST", true},
      {32, 1, 0.0f, 17, "FIRST ROUND EXIT", false},
      {32, 2, 0.99f, 15, "SECOND ROUND EXIT", false},
      {32, 3, 1.0f, 8, "QUARTER FINALIST", true},
      {32, 5, 0.5f, 2, "FINALIST", true},
  };
  for (const Case& c : cases) {
    auto t = at(c.nbPlayers, c.lostStep);
    eng::Random::script({c.unitDraw, c.unitDraw});
    // Asked before the round is lost, this tells whether losing it now would pay. It uses up a
    // draw itself, so lose() scripts the draw again.
    EXPECT_EQ(t->willGetReward(), c.paid) << c.nbPlayers << " lost round " << c.lostStep;
    lose(*t, c.unitDraw);
    EXPECT_EQ(t->getPlayerPosition(), c.place) << c.nbPlayers << " lost round " << c.lostStep;
    EXPECT_EQ(t->getPlayerPositionString(), c.words) << c.nbPlayers << " lost round " << c.lostStep;
    EXPECT_EQ(t->getFameReward() > 0, c.paid) << c.nbPlayers << " lost round " << c.lostStep;
  }
  // Neither the rounds won on the way nor a lost final may count as a won tournament.
  EXPECT_EQ(player->NbWonTour, (std::array<int, 4>{}));
}

TEST_F(Bracket, EveryCallDrawsThePlaceAgain) {
  auto t = at(8, 1);
  // willGetReward takes the first draw and stores its place, 5; tournamentOver takes the second
  // and overwrites it with 7. The stored place is therefore provisional until the tournament is
  // over.
  eng::Random::script({0.0f, 0.99f});
  EXPECT_FALSE(t->willGetReward());
  EXPECT_EQ(t->getPlayerPosition(), 5);
  t->tournamentOver();
  EXPECT_EQ(t->getPlayerPosition(), 7);
}

TEST_F(Bracket, WordsForEachPlaceBySize) {
  // Places 1 and 2 read the same for any size. Beyond them, 4 and 32 bands fall back to the first
  // round's words even for 0 and -1, whereas 8 and 16 give an empty string outside their ranges,
  // and so does the unsupported size 6.
  struct Case {
    int place;
    const char* words[5];  // 4, 8, 16, 32 bands and another size
  } cases[] = {
      {1, {"WINNER", "WINNER", "WINNER", "WINNER", "WINNER"}},
      {2, {"FINALIST", "FINALIST", "FINALIST", "FINALIST", "FINALIST"}},
      {3, {"FIRST ROUND EXIT", "SEMI FINALIST", "SEMI FINALIST", "SEMI FINALIST", ""}},
      {4, {"FIRST ROUND EXIT", "SEMI FINALIST", "SEMI FINALIST", "SEMI FINALIST", ""}},
      {5, {"FIRST ROUND EXIT", "FIRST ROUND EXIT", "QUARTER FINALIST", "QUARTER FINALIST", ""}},
      {8, {"FIRST ROUND EXIT", "FIRST ROUND EXIT", "QUARTER FINALIST", "QUARTER FINALIST", ""}},
      {9, {"FIRST ROUND EXIT", "", "FIRST ROUND EXIT", "SECOND ROUND EXIT", ""}},
      {16, {"FIRST ROUND EXIT", "", "FIRST ROUND EXIT", "SECOND ROUND EXIT", ""}},
      {17, {"FIRST ROUND EXIT", "", "", "FIRST ROUND EXIT", ""}},
      {0, {"FIRST ROUND EXIT", "", "", "FIRST ROUND EXIT", ""}},
      {-1, {"FIRST ROUND EXIT", "", "", "FIRST ROUND EXIT", ""}},
  };
  const int sizes[] = {4, 8, 16, 32, 6};
  for (int s = 0; s < 5; ++s) {
    Tournament t(tour, loc, sizes[s]);
    for (const Case& c : cases) {
      // Setting the place directly skips the random draw and allows places that the bracket could
      // not produce.
      t.PlayerFinalPos = c.place;
      EXPECT_EQ(t.getPlayerPositionString(), c.words[s]) << sizes[s] << " bands, place " << c.place;
    }
  }
}

TEST_F(Bracket, RewardsCarryTheDifficultyBonus) {
  // The expected values fit a bonus that is rounded, halves to the even number, before it is
  // added. At difficulty 3 fame gains a half: 11 gains 5.5, rounded to 6, and pays 17, while 13
  // gains 6.5, also rounded to 6, and pays 19. Difficulty 1 adds nothing, and an unpaid place
  // stays at 0 whatever the catalogue holds.
  struct Case {
    int nbPlayers, lostStep, difficulty;  // lostStep 0: every round won
    int fame, cash;                       // the catalogue's values for the place
    int paidFame, paidCash;
  } cases[] = {
      {8, 3, 3, 11, 45, 17, 54},    {8, 3, 3, 13, 10, 19, 12}, {4, 0, 2, 10, 45, 12, 49},
      {16, 0, 4, 25, 490, 50, 662}, {32, 4, 1, 7, 33, 7, 33},  {4, 1, 4, 99, 99, 0, 0},
  };
  for (const Case& c : cases) {
    tour->DifficultyLevel = c.difficulty;
    // One value goes into the reward fields of all the paid places used here, so each case can
    // name its amount without naming a field. A draw of 0 makes the loss of round 4 of 32 place 3.
    tour->RewardFame2_8P = tour->RewardFame1_4P = tour->RewardFame1_16P = tour->RewardFame3_32P = c.fame;
    tour->RewardCash2_8P = tour->RewardCash1_4P = tour->RewardCash1_16P = tour->RewardCash3_32P = c.cash;
    auto t = at(c.nbPlayers, c.lostStep ? c.lostStep : 99);
    if (c.lostStep) lose(*t, 0.0f);
    EXPECT_EQ(t->getFameReward(), c.paidFame) << c.nbPlayers << " at difficulty " << c.difficulty;
    EXPECT_EQ(t->getCashReward(), c.paidCash) << c.nbPlayers << " at difficulty " << c.difficulty;
  }
}

TEST_F(Bracket, EachRoundPlaysTheLocationsSongAtTheTournamentsDifficulty) {
  tour->DifficultyLevel = 3;
  auto t = at(32, 1);
  for (int r = 1; r <= 5; ++r) {
    auto song = t->getCurrentSong();
    ASSERT_TRUE(song);
    // Rounds count from 1 and the location's song ids from 0, so round r plays entry r - 1.
    EXPECT_EQ(song, GameSongs::getMusicData(loc->MusicIds[static_cast<size_t>(r - 1)])) << r;
    // Looking the song up again by its id shows that the difficulty is set on the catalogue's own
    // entry.
    EXPECT_EQ(GameSongs::getMusicData(song->Id)->DifficultyLevel, 3);
    t->roundOver(true);
  }
}

TEST_F(Bracket, TheFinalIsTheLastRoundAndStaysSoOnceWon) {
  auto t = at(8, 1);
  std::vector<bool> last;
  for (int r = 0; r < 3; ++r) {
    last.push_back(t->isLastRound());
    t->roundOver(true);
  }
  // The fourth reading is taken at step 4 of 3, after the final was won, and must still be true.
  last.push_back(t->isLastRound());
  EXPECT_EQ(last, (std::vector<bool>{false, false, true, true}));
}

TEST_F(Bracket, AWonFinalCountsOneWonTournamentOfItsSize) {
  // The counters are ordered by size: index 0 is for 4 bands, 1 for 8, 2 for 16 and 3 for 32.
  struct Case {
    int nbPlayers;
    std::array<int, 4> won;
  } cases[] = {{4, {1, 0, 0, 0}}, {8, {0, 1, 0, 0}}, {16, {0, 0, 1, 0}}, {32, {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    // The profile outlasts each bracket, so without this reset the wins of earlier cases would add
    // up.
    player->NbWonTour = {};
    auto t = at(c.nbPlayers, 99);
    EXPECT_EQ(player->NbWonTour, c.won) << c.nbPlayers;
    // A second report of the won final (a repeated OK) changes nothing.
    t->roundOver(true);
    EXPECT_EQ(player->NbWonTour, c.won) << c.nbPlayers;
    EXPECT_EQ(t->CurrentStep, t->TotalSteps + 1);
  }
}

}  // namespace
