/*
 * Checks which songs a player's fame opens and which locked song can be offered next. The offer is
 * limited to songs of locations that are already open, and a scripted random draw picks one from
 * that list. Each test needs both the song catalogue and a player profile in place, and changes
 * them directly before asking again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "catalogues/GameEquipment.h"
#include "catalogues/GameSongs.h"
#include "engine/sys/Random.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct SongUnlock : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    GameSongs::init();
    p = &withProfile();
  }
  void TearDown() override {
    GameSongs::Songs.clear();
    CatalogueTest::TearDown();
  }
  std::vector<int> candidates() {
    std::vector<int> ids;
    // Every candidate comes up for some draw: walk the unit draws that pick each index in turn.
    int n = GameSongs::nbSongsToUnlockOnUnlockedLocs();
    for (int i = 0; i < n; ++i) {
      // A draw of i / (n - 1) lands on index i: with four candidates the draws are 0, 1/3, 2/3 and
      // 1. A single candidate needs its own case, since n - 1 would divide by zero.
      eng::Random::script({n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1)});
      auto s = GameSongs::getASongToUnlock();
      ids.push_back(s ? s->Id : -1);
    }
    eng::Random::clearScript();
    return ids;
  }
};

TEST_F(SongUnlock, FameAloneOpensTheCatalogue) {
  struct Case {
    int fame;
    std::vector<int> unlocked;  // left empty where only the count is checked
    int count;
    std::vector<int> candidates;
  };
  // At fame 0 New York is open with songs 4, 5, 8, 10 and 12, of which 8 and 10 are unlocked, so
  // 4, 5 and 12 remain. At 39 all five are unlocked and London is still closed, so nothing is left
  // to offer until 40.
  const Case cases[] = {
      {0, {8, 10}, 2, {4, 5, 12}},
      {39, {4, 5, 8, 10, 12}, 5, {}},
      {40, {2, 4, 5, 8, 10, 12}, 6, {0, 15, 24, 30}},
      {1850, {}, 46, {31, 41, 46, 49}},
      {2250, {}, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fame);
    p->FameLevel = c.fame;
    EXPECT_EQ(GameSongs::getNumberOfUnlockedSongs(), c.count);
    if (!c.unlocked.empty()) {
      EXPECT_EQ(GameSongs::getUnlockedSongsIds(), c.unlocked);
    }
    EXPECT_EQ(GameSongs::nbSongsToUnlockOnUnlockedLocs(), static_cast<int>(c.candidates.size()));
    EXPECT_EQ(candidates(), c.candidates);
    if (c.candidates.empty()) {
      EXPECT_EQ(GameSongs::getASongToUnlock(), nullptr);
    }
  }
  EXPECT_FALSE(GameSongs::isSongUnlocked(50));
  EXPECT_FALSE(GameSongs::isSongUnlocked(-1));
}

TEST_F(SongUnlock, TheLastCandidateNeedsAnExactDraw) {
  p->FameLevel = 40;  // candidates 0, 15, 24, 30
  eng::Random::script({0.999f});
  // 0.999 * 3 is 2.997, which drops to index 2, song 24; only a draw of 1 reaches index 3.
  EXPECT_EQ(GameSongs::getASongToUnlock()->Id, 24);
  eng::Random::script({1.0f});
  EXPECT_EQ(GameSongs::getASongToUnlock()->Id, 30);
  eng::Random::clearScript();
}

// The catalogue's rows ask for fame only, but a row with requirements is gated by them too.
TEST_F(SongUnlock, RequirementsGateARowThatHasThem) {
  auto song = GameSongs::getMusicData(8);  // fame 0
  ASSERT_TRUE(GameSongs::isSongUnlocked(8));

  auto drums = GameEquipment::getAllEquipByTypeAndRank(3, 4);
  ASSERT_FALSE(drums.empty());
  song->EquipmentTypeNeeded = 3;
  song->EquipmentRankNeeded = 4;
  EXPECT_FALSE(GameSongs::isSongUnlocked(8));
  // Taking the larger size lets the list reach the new id without ever cutting off flags it
  // already holds.
  p->HasDrums.resize(std::max<size_t>(p->HasDrums.size(), drums[0]->Id + 1));
  p->HasDrums[drums[0]->Id] = 1;
  EXPECT_TRUE(GameSongs::isSongUnlocked(8));
  // Rank 0 goes by the instrument's id instead.
  song->EquipmentRankNeeded = 0;
  int notHeld = 0;
  while (p->hasEquipment(3, notHeld)) ++notHeld;
  song->EquipementIdNeeded = notHeld;
  EXPECT_FALSE(GameSongs::isSongUnlocked(8));
  song->EquipementIdNeeded = drums[0]->Id;
  EXPECT_TRUE(GameSongs::isSongUnlocked(8));

  song->BandMemberTypeNeeded = 4;
  song->BandMemberIdNeeded = 11;
  EXPECT_FALSE(GameSongs::isSongUnlocked(8));
  p->HasBandMember.resize(std::max<size_t>(p->HasBandMember.size(), 12));
  p->HasBandMember[11] = 1;
  EXPECT_TRUE(GameSongs::isSongUnlocked(8));
  // The level the row names takes no part.
  song->EquipementLevelNeeded = 5;
  EXPECT_TRUE(GameSongs::isSongUnlocked(8));
  p->FameLevel = 0;
  song->FameLvlNeeded = 1;
  EXPECT_FALSE(GameSongs::isSongUnlocked(8));
}

}  // namespace
