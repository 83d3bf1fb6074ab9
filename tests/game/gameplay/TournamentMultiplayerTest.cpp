/*
 * Drives an online tournament bracket without a network: bands and round results are passed in as
 * plain lists, and the opponent, stored pairs, final place and prizes are read back. The usual
 * path is setAllBands for names and fame, setTournamentKey to pair the round's names, then
 * roundOver, which either draws the next round or settles the place and pays. Many tests set
 * CurrentStep directly to begin in a later round. The player is recognised by band name alone, so
 * "C" in a list is the player.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "gameplay/MusicData.h"
#include "gameplay/TournamentMultiplayer.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Band = TournamentMultiplayer::Band;
using Pairs = std::vector<TournamentMultiplayer::Pair>;
using Names = std::vector<std::string>;

// The real catalogues and a profile whose band is "C".
class OnlineBracket : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    GameSongs::init();
    player = &withProfile();
    player->BandTitle = "C";
    tour = GameTournaments::getTournament(3);
    loc = GameLocations::getLocation(3);
    ASSERT_TRUE(tour && loc);
  }
  void TearDown() override { CatalogueTest::TearDown(); }
  PlayerData* player = nullptr;
  TournamentRow tour;
  LocationRow loc;
};

// The rounds are the base-2 logarithm of the size, for example 8 players give 3. A size that is
// not one of the four brackets, here 6, gets 0 rounds.
TEST_F(OnlineBracket, StartsEmptyWithTheRoundsOfItsSize) {
  for (auto [n, steps] : {std::pair{4, 2}, {8, 3}, {16, 4}, {32, 5}, {6, 0}}) {
    TournamentMultiplayer t(tour, loc, n);
    EXPECT_EQ(t.TotalSteps, steps) << n;
    EXPECT_EQ(t.CurrentStep, 1);
    EXPECT_FALSE(t.AllBandsInTour);
    EXPECT_EQ(t.getPlayerOpponent(), Band{});
    EXPECT_EQ(t.getPlayerPosition() + t.getFameReward() + t.getCashReward(), 0);
  }
}

TEST_F(OnlineBracket, NamesTheBandsAndTheirFame) {
  TournamentMultiplayer t(tour, loc, 4);
  t.setAllBands({"A", "B", "C", "D"}, {"10", "20", "30", "40"});
  EXPECT_TRUE(eng::Log::contains("setAllBands _bandnames.Length 4"));
  EXPECT_EQ(*t.AllBandsInTour, (std::vector<Band>{{"A", "10"}, {"B", "20"}, {"C", "30"}, {"D", "40"}}));
  // A second call replaces the list instead of adding to it, and a fame without a matching name is
  // dropped.
  t.setAllBands({"E", "F"}, {"1", "2", "3"});
  EXPECT_EQ(*t.AllBandsInTour, (std::vector<Band>{{"E", "1"}, {"F", "2"}}));
}

// Names are paired in list order, two by two. The pair holding the player sets the opponent and is
// left out of the stored round, so four names leave one stored pair. Fame is looked up by name
// from setAllBands.
TEST_F(OnlineBracket, PairsTheNamesAndFindsThePlayersOpponent) {
  struct Case {
    const char* what;
    int nbPlayers, step;
    Names names;
    Band opponent;
    Pairs pairs;
  } cases[] = {
      {"player second of a pair", 4, 1, {"A", "B", "C", "D"}, {"D", "40"}, {{Band{"A", "10"}, Band{"B", "20"}}}},
      {"player first of a pair", 4, 1, {"C", "A", "B", "D"}, {"A", "10"}, {{Band{"B", "20"}, Band{"D", "40"}}}},
      {"unknown name has no fame", 4, 1, {"X", "B", "D", "C"}, {"D", "40"}, {{Band{"X", ""}, Band{"B", "20"}}}},
      {"short list padded with empty bands",
       8,
       1,
       {"A", "B"},
       {"old", "1"},
       {{Band{"A", "10"}, Band{"B", "20"}}, {Band{}, Band{}}, {Band{}, Band{}}, {Band{}, Band{}}}},
      {"second round", 8, 2, {"A", "C", "B", "D"}, {"A", "10"}, {{Band{"B", "20"}, Band{"D", "40"}}}},
  };
  for (const Case& c : cases) {
    TournamentMultiplayer t(tour, loc, c.nbPlayers);
    t.setAllBands({"A", "B", "C", "D"}, {"10", "20", "30", "40"});
    t.CurrentStep = c.step;
    // A recognisable earlier opponent shows what happens when the player is not in the list: the
    // padded case expects it to stay unchanged.
    t.CurPlayerOpponent = {"old", "1"};
    t.setTournamentKey(c.names);
    EXPECT_EQ(t.getPlayerOpponent(), c.opponent) << c.what;
    // The cases use steps 1 and 2 only, so two lists are enough here.
    const Pairs& kept = c.step == 1 ? t.TournamentFirstRound : t.TournamentSecondRound;
    EXPECT_EQ(kept, c.pairs) << c.what;
  }
}

// Step 5 of 32 players has a single pair, and it is the player's own, so nothing is left to store.
// No bands were set, so only the opponent's name is compared.
TEST_F(OnlineBracket, TheFinalKeepsNoPairs) {
  TournamentMultiplayer t(tour, loc, 32);
  t.CurrentStep = 5;
  t.setTournamentKey({"A", "C"});
  EXPECT_EQ(t.getPlayerOpponent().name, "A");
  EXPECT_TRUE(t.TournamentFirstRound.empty() && t.TournamentFourthRound.empty());
}

TEST_F(OnlineBracket, AWonRoundDrawsTheNextFromTheWinners) {
  TournamentMultiplayer t(tour, loc, 8);
  t.setAllBands({"A", "B", "C", "D", "E", "F", "G", "H"}, {"1", "2", "3", "4", "5", "6", "7", "8"});
  t.setTournamentKey({"A", "B", "C", "D", "E", "F", "G", "H"});
  EXPECT_EQ(t.getPlayerOpponent(), (Band{"D", "4"}));
  // Each result is two names, their two scores and the winner. The winners A, C, F and G are
  // paired in that order: A meets the player and F-G is stored, with fame still taken from the
  // list given at the start.
  t.roundOver(true, {{"A", "B", 5, 3, "A"}, {"C", "D", 9, 2, "C"}, {"E", "F", 1, 4, "F"}, {"G", "H", 8, 7, "G"}});
  EXPECT_EQ(t.CurrentStep, 2);
  EXPECT_EQ(t.getPlayerOpponent(), (Band{"A", "1"}));
  EXPECT_EQ(t.TournamentSecondRound, (Pairs{{Band{"F", "6"}, Band{"G", "7"}}}));
  // Place 0 means the tournament is still running.
  EXPECT_EQ(t.getPlayerPosition(), 0);
}

TEST_F(OnlineBracket, AWonFinalIsFirstPlaceAndCountsOnce) {
  tour->DifficultyLevel = 1;
  TournamentMultiplayer t(tour, loc, 4);
  // Step 2 is the final of a 4-player bracket, so this win ends the tournament instead of drawing
  // a round.
  t.CurrentStep = 2;
  t.roundOver(true, {{"A", "C", 1, 9, "C"}});
  EXPECT_EQ(t.getPlayerPosition(), 1);
  EXPECT_EQ(t.getFameReward(), tour->RewardFame1_4P);
  EXPECT_EQ(t.getCashReward(), tour->RewardCash1_4P);
  // Wins are counted per difficulty, with difficulty 1 at index 0.
  EXPECT_EQ(player->NbWonTour, (std::array<int, 4>{1, 0, 0, 0}));
}

// Place is the number of bands still in after the round, plus one, plus the losers who scored
// strictly more than the player. In round 1 of 32, 16 remain and losers with 8, 7 and 6 beat the
// player's 5, so 16 + 1 + 3 = 20. A player missing from the results counts as scoring 0, which
// puts the loser with 1 ahead: 4 + 1 + 1 = 6. A band drawn against itself yields no loser, so its
// 9 points push nobody down.
TEST_F(OnlineBracket, ALostRoundRanksThePlayerAmongTheRoundsLosers) {
  struct Case {
    const char* what;
    int nbPlayers, step;
    std::vector<BattleResult> results;
    int place;
  } cases[] = {
      {"lost final", 8, 3, {{"A", "C", 90, 10, "A"}}, 2},
      {"first round of 4, one loser ahead", 4, 1, {{"A", "B", 50, 40, "A"}, {"C", "D", 30, 60, "D"}}, 4},
      {"player as second band", 4, 1, {{"A", "B", 50, 20, "A"}, {"D", "C", 60, 30, "D"}}, 3},
      {"equal loser score is not ahead", 16, 2, {{"A", "B", 50, 30, "A"}, {"D", "C", 60, 30, "D"}}, 5},
      {"three of 32 ahead in round 1",
       32,
       1,
       {{"A", "B", 9, 8, "A"},
        {"E", "F", 9, 7, "E"},
        {"G", "H", 6, 9, "H"},
        {"I", "J", 2, 1, "I"},
        {"C", "D", 5, 9, "D"}},
       20},
      {"results without the player", 8, 1, {{"A", "B", 5, 1, "A"}, {"E", "F", 0, 9, "F"}, {"G", "H", 3, 0, "G"}}, 6},
      {"a result without a loser", 8, 2, {{"A", "A", 9, 9, "A"}, {"C", "D", 1, 2, "D"}}, 3},
  };
  for (const Case& c : cases) {
    TournamentMultiplayer t(tour, loc, c.nbPlayers);
    t.CurrentStep = c.step;
    t.roundOver(false, c.results);
    EXPECT_EQ(t.getPlayerPosition(), c.place) << c.what;
    // A loss leaves the step where it was.
    EXPECT_EQ(t.CurrentStep, c.step) << c.what;
  }
  EXPECT_EQ(player->NbWonTour, (std::array<int, 4>{}));
}

TEST_F(OnlineBracket, EachPaidPlacePaysItsOwnPrizeWithTheDifficultyBonus) {
  // Every prize field gets its own value, so a place paid from the wrong field shows.
  int GameTournamentData::*fields[] = {
      &GameTournamentData::RewardFame1_4P,  &GameTournamentData::RewardCash1_4P,  &GameTournamentData::RewardFame1_8P,
      &GameTournamentData::RewardCash1_8P,  &GameTournamentData::RewardFame2_8P,  &GameTournamentData::RewardCash2_8P,
      &GameTournamentData::RewardFame1_16P, &GameTournamentData::RewardCash1_16P, &GameTournamentData::RewardFame2_16P,
      &GameTournamentData::RewardCash2_16P, &GameTournamentData::RewardFame3_16P, &GameTournamentData::RewardCash3_16P,
      &GameTournamentData::RewardFame4_16P, &GameTournamentData::RewardCash4_16P, &GameTournamentData::RewardFame1_32P,
      &GameTournamentData::RewardCash1_32P, &GameTournamentData::RewardFame2_32P, &GameTournamentData::RewardCash2_32P,
      &GameTournamentData::RewardFame3_32P, &GameTournamentData::RewardCash3_32P, &GameTournamentData::RewardFame4_32P,
      &GameTournamentData::RewardCash4_32P, &GameTournamentData::RewardFame5_32P, &GameTournamentData::RewardCash5_32P,
      &GameTournamentData::RewardFame6_32P, &GameTournamentData::RewardCash6_32P, &GameTournamentData::RewardFame7_32P,
      &GameTournamentData::RewardCash7_32P, &GameTournamentData::RewardFame8_32P, &GameTournamentData::RewardCash8_32P};
  // The fields run by bracket size, then place, with fame just before cash. Values count up from
  // 100, so each place's cash is its fame plus one.
  for (size_t i = 0; i < std::size(fields); ++i) (*tour).*fields[i] = 100 + static_cast<int>(i);
  tour->DifficultyLevel = 1;
  // Index of the next paid place's fame field. It moves by two per paid place and carries over
  // between sizes: place 2 of 8 is reached at 4, so it pays 104 and 105.
  size_t next = 0;
  for (auto [n, paid] : {std::pair{4, 1}, {8, 2}, {16, 4}, {32, 8}}) {
    // Runs from 0 to one past the last paid place, so both edges are shown to pay nothing.
    for (int place = 0; place <= paid + 1; ++place) {
      TournamentMultiplayer t(tour, loc, n);
      t.tournamentOver(place);
      bool isPaid = place >= 1 && place <= paid;
      EXPECT_EQ(t.getFameReward(), isPaid ? 100 + static_cast<int>(next) : 0) << n << " place " << place;
      EXPECT_EQ(t.getCashReward(), isPaid ? 101 + static_cast<int>(next) : 0) << n << " place " << place;
      if (isPaid) next += 2;
    }
  }
  // The bonus is 10% of the prize per difficulty level above 1, rounded on its own with halves
  // going to the even number, then added. For 35 at level 2, 3.5 becomes 4 and pays 39; at level
  // 4, 10.5 becomes 10 and pays 45. For 45 at level 2, 4.5 becomes 4 and pays 49. Rounding the
  // total instead would give different results.
  struct Bonus {
    int difficulty, value, paid;
  } bonuses[] = {{1, 35, 35}, {2, 35, 39}, {3, 35, 42}, {4, 35, 45}, {4, 100, 130}, {2, 45, 49}};
  for (const Bonus& b : bonuses) {
    tour->DifficultyLevel = b.difficulty;
    tour->RewardFame1_8P = tour->RewardCash1_8P = b.value;
    TournamentMultiplayer t(tour, loc, 8);
    t.tournamentOver(1);
    EXPECT_EQ(t.getFameReward(), b.paid) << b.value << " at difficulty " << b.difficulty;
    EXPECT_EQ(t.getCashReward(), b.paid) << b.value << " at difficulty " << b.difficulty;
  }
}

TEST_F(OnlineBracket, PlaysTheLocationsSongOfTheRound) {
  tour->DifficultyLevel = 4;
  TournamentMultiplayer t(tour, loc, 8);
  t.CurrentStep = 3;
  auto song = t.getCurrentSong();
  ASSERT_TRUE(song);
  // Steps count from 1 and the song list from 0, so round 3 plays entry 2. The song's difficulty
  // comes from the tournament.
  EXPECT_EQ(song->Id, loc->MusicIds[2]);
  EXPECT_EQ(song->DifficultyLevel, 4);
  // An 8-player bracket has 3 rounds, so step 3 is the last and step 2 is not.
  EXPECT_TRUE(t.isLastRound());
  t.CurrentStep = 2;
  EXPECT_FALSE(t.isLastRound());
}

}  // namespace
