/*
 * Checks the ten locations, their songs and the prizes of their tournaments against fixed tables.
 * A location opens when the player's fame reaches its threshold, so the tests set the fame in the
 * profile and ask again. Locations hold song ids only; the songs themselves come from the separate
 * song catalogue, which has to be filled before the ordered list is asked for. Tournaments are
 * looked up by the same index as their location.
 */
#include <gtest/gtest.h>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct Locations : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }
  // The song list is static and one test fills it with plain rows, so it is emptied here to keep
  // those rows from reaching later tests.
  void TearDown() override {
    GameSongs::Songs.clear();
    CatalogueTest::TearDown();
  }
};

struct ListedLocation {
  const char* name;
  int fame;
  std::vector<int> songs;
  int sceneBg;
};

TEST_F(Locations, RowsMatchThePublishedList) {
  const ListedLocation listed[10] = {
      {"New York", 0, {10, 8, 4, 12, 5}, 14},           {"London", 40, {2, 15, 24, 0, 30}, 5},
      {"Rio de Janeiro", 100, {39, 11, 22, 25, 13}, 6}, {"Rome", 200, {18, 14, 32, 35, 21}, 7},
      {"Los Angeles", 350, {16, 34, 19, 23, 48}, 4},    {"Tokyo", 550, {3, 9, 36, 6, 42}, 9},
      {"Melbourne", 800, {44, 37, 40, 43, 29}, 10},     {"Wellington", 1100, {1, 26, 17, 33, 38}, 11},
      {"Hong Kong", 1450, {20, 27, 47, 7, 45}, 15},     {"Honolulu", 1850, {28, 49, 31, 41, 46}, 13},
  };
  ASSERT_EQ(GameLocations::getAllLocationsCount(), 10);
  // Counts how often each of the fifty song ids is named. A song listed twice shows as 2 and a
  // forgotten one as 0, so one comparison at the end catches both.
  std::vector<int> seen(50, 0);
  for (int i = 0; i < 10; ++i) {
    auto l = GameLocations::getLocation(i);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->LocIndex, i);
    EXPECT_EQ(l->LocName, listed[i].name);
    EXPECT_EQ(l->FameLvlNeeded, listed[i].fame);
    EXPECT_EQ(l->MusicIds, listed[i].songs);
    EXPECT_EQ(l->SceneBgId, listed[i].sceneBg);
    for (int s : l->MusicIds) ++seen[s];
  }
  EXPECT_EQ(seen, std::vector<int>(50, 1)) << "every song stands in exactly one location";
  EXPECT_FALSE(GameLocations::getLocation(10));
  EXPECT_FALSE(GameLocations::getLocation(-1));
}

TEST_F(Locations, UnlockingFollowsTheFame) {
  struct Case {
    int fame, unlocked;
    const char* next;
  };
  // The pairs 39 and 40, and 1849 and 1850, stand on either side of a threshold and show that
  // reaching the exact fame is enough. From 1850 on all ten are open, so there is no next location
  // and the name is null.
  const Case cases[] = {{0, 1, "London"},      {39, 1, "London"},   {40, 2, "Rio de Janeiro"},
                        {1849, 9, "Honolulu"}, {1850, 10, nullptr}, {5000, 10, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fame);
    p->FameLevel = c.fame;
    EXPECT_EQ(GameLocations::getNumberOfUnlockedLocs(), c.unlocked);
    auto next = GameLocations::getNextLocationToUnlock();
    if (c.next) {
      ASSERT_TRUE(next);
      EXPECT_EQ(next->LocName, c.next);
      EXPECT_TRUE(GameLocations::isLocationNextToUnlock(*next));
      EXPECT_TRUE(next->isLocked());
      EXPECT_FALSE(GameLocations::isLocationUnlocked(next->LocIndex));
    } else {
      EXPECT_FALSE(next);
      // With everything open even the last location must not count as next, although no other
      // location follows it.
      EXPECT_FALSE(GameLocations::isLocationNextToUnlock(*GameLocations::getLocation(9)));
    }
    EXPECT_TRUE(GameLocations::isLocationUnlocked(0));
  }
  EXPECT_FALSE(GameLocations::isLocationUnlocked(10));
}

TEST_F(Locations, SongsFindTheirLocation) {
  EXPECT_EQ(GameLocations::getLocationForSong(0)->LocName, "London");
  EXPECT_EQ(GameLocations::getLocationForSong(46)->LocName, "Honolulu");
  EXPECT_FALSE(GameLocations::getLocationForSong(50));
  EXPECT_FALSE(GameLocations::getLocationForSong(-1));
}

TEST_F(Locations, SongsOrderedByLocationComeFromTheSongCatalogue) {
  GameSongs::Songs.clear();
  // Plain rows are enough here, because the ordering uses only the ids. Pushing them in id order
  // keeps position and id equal.
  for (int id = 0; id < 50; ++id) GameSongs::Songs.push_back(std::make_shared<MusicData>(id, 120, 0, 100, 1, 2, 3, 4));
  auto songs = GameLocations::getAllSongsOrderedByLoc();
  ASSERT_EQ(songs.size(), 50u);
  const int first[] = {10, 8, 4, 12, 5, 2};
  // The order is by location and, within one, as the location lists its songs, not by id. New York
  // gives 10, 8, 4, 12 and 5, and then London starts with 2.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(songs[i]->Id, first[i]);
  EXPECT_EQ(songs[47]->Id, 31);
  EXPECT_EQ(songs[48]->Id, 41);
  EXPECT_EQ(songs[49]->Id, 46);
  // A song the catalogue does not hold is left out rather than handed on empty.
  GameSongs::Songs.resize(10);
  for (const auto& s : GameLocations::getAllSongsOrderedByLoc()) EXPECT_TRUE(s);
}

// The published prize list of every location's tournament.
struct Prizes {
  // Each array holds one value per prize step, not per place. With 16 players places 3 and 4 share
  // the last value; with 32 players places 3 and 4 share the third value and places 5 to 8 the
  // fourth.
  int cost;
  int cash4, fame4;
  int cash8[2], fame8[2];
  int cash16[3], fame16[3];
  int cash32[4], fame32[4];
};
// First-place cash is a fixed multiple of the cost: 6, 9.8, 14.4 and 22 times for 4, 8, 16 and 32
// players, so a cost of 50 gives 300, 490, 720 and 1100. Each lower step pays 40, 20 and 10
// percent of the first, as in 1100, 440, 220 and 110. Fame follows the same shares rounded to the
// nearest whole number: 18 gives 7.2, listed as 7.
const Prizes kPrizes[10] = {
    {50, 300, 11, {490, 196}, {18, 7}, {720, 288, 144}, {26, 10, 5}, {1100, 440, 220, 110}, {38, 15, 8, 4}},
    {75, 450, 15, {735, 294}, {25, 10}, {1080, 432, 216}, {36, 15, 7}, {1650, 660, 330, 165}, {52, 21, 10, 5}},
    {100, 600, 22, {980, 392}, {36, 14}, {1440, 576, 288}, {52, 21, 10}, {2200, 880, 440, 220}, {75, 30, 15, 8}},
    {125, 750, 26, {1225, 490}, {43, 17}, {1800, 720, 360}, {62, 25, 12}, {2750, 1100, 550, 275}, {90, 36, 18, 9}},
    {150, 900, 33, {1470, 588}, {54, 22}, {2160, 864, 432}, {78, 31, 16}, {3300, 1320, 660, 330}, {112, 45, 22, 11}},
    {175, 1050, 37, {1715, 686}, {61, 24}, {2520, 1008, 504}, {88, 35, 18}, {3850, 1540, 770, 385}, {128, 51, 26, 13}},
    {200, 1200, 44, {1960, 784}, {72, 29}, {2880, 1152, 576}, {104, 42, 21}, {4400, 1760, 880, 440}, {150, 60, 30, 15}},
    {225, 1350, 48, {2205, 882}, {79, 32}, {3240, 1296, 648}, {114, 46, 23}, {4950, 1980, 990, 495}, {165, 66, 33, 16}},
    {250,
     1500,
     55,
     {2450, 980},
     {90, 36},
     {3600, 1440, 720},
     {130, 52, 26},
     {5500, 2200, 1100, 550},
     {188, 75, 38, 19}},
    {300,
     1800,
     59,
     {2940, 1176},
     {97, 39},
     {4320, 1728, 864},
     {140, 56, 28},
     {6600, 2640, 1320, 660},
     {202, 81, 40, 20}},
};

TEST_F(Locations, TournamentPrizesMatchThePublishedTable) {
  ASSERT_EQ(GameTournaments::Tournaments.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    auto t = GameTournaments::getTournament(i);
    ASSERT_TRUE(t);
    const Prizes& w = kPrizes[i];
    EXPECT_EQ(t->LocIndex, i);
    EXPECT_EQ(t->Cost, w.cost);
    EXPECT_EQ(t->DifficultyLevel, 1);
    EXPECT_EQ(t->RewardCash1_4P, w.cash4);
    EXPECT_EQ(t->RewardFame1_4P, w.fame4);
    EXPECT_EQ((std::vector<int>{t->RewardCash1_8P, t->RewardCash2_8P}), (std::vector<int>{w.cash8[0], w.cash8[1]}));
    EXPECT_EQ((std::vector<int>{t->RewardFame1_8P, t->RewardFame2_8P}), (std::vector<int>{w.fame8[0], w.fame8[1]}));
    EXPECT_EQ((std::vector<int>{t->RewardCash1_16P, t->RewardCash2_16P, t->RewardCash3_16P, t->RewardCash4_16P}),
              (std::vector<int>{w.cash16[0], w.cash16[1], w.cash16[2], w.cash16[2]}));
    EXPECT_EQ((std::vector<int>{t->RewardFame1_16P, t->RewardFame2_16P, t->RewardFame3_16P, t->RewardFame4_16P}),
              (std::vector<int>{w.fame16[0], w.fame16[1], w.fame16[2], w.fame16[2]}));
    // The eight places are spread out from the four steps, so a prize stored under the wrong place
    // fails even when its value occurs elsewhere in the row.
    EXPECT_EQ((std::vector<int>{t->RewardCash1_32P, t->RewardCash2_32P, t->RewardCash3_32P, t->RewardCash4_32P,
                                t->RewardCash5_32P, t->RewardCash6_32P, t->RewardCash7_32P, t->RewardCash8_32P}),
              (std::vector<int>{w.cash32[0], w.cash32[1], w.cash32[2], w.cash32[2], w.cash32[3], w.cash32[3],
                                w.cash32[3], w.cash32[3]}));
    EXPECT_EQ((std::vector<int>{t->RewardFame1_32P, t->RewardFame2_32P, t->RewardFame3_32P, t->RewardFame4_32P,
                                t->RewardFame5_32P, t->RewardFame6_32P, t->RewardFame7_32P, t->RewardFame8_32P}),
              (std::vector<int>{w.fame32[0], w.fame32[1], w.fame32[2], w.fame32[2], w.fame32[3], w.fame32[3],
                                w.fame32[3], w.fame32[3]}));
  }
  EXPECT_FALSE(GameTournaments::getTournament(10));
}

}  // namespace
