/*
 * Checks that the song catalogue holds fifty songs whose position equals their id, each built from
 * the expected class. Every test starts from a fresh init() and empties the static list
 * afterwards, because the list outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "catalogues/GameSongs.h"
#include "charts/Charts.h"

namespace {

class GameSongsTest : public ::testing::Test {
 protected:
  void SetUp() override { GameSongs::init(); }
  void TearDown() override { GameSongs::Songs.clear(); }
};

TEST_F(GameSongsTest, FiftySongsInIdOrderEachOfItsOwnClass) {
  ASSERT_EQ(GameSongs::getAllSongsCount(), 50);
  EXPECT_EQ(&GameSongs::getAllSongs(), &GameSongs::Songs);
  for (int id = 0; id < 50; ++id) {
    ASSERT_TRUE(GameSongs::Songs[id]);
    EXPECT_EQ(GameSongs::Songs[id]->Id, id);
    EXPECT_EQ(GameSongs::getMusicData(id), GameSongs::Songs[id]);
  }
  EXPECT_EQ(typeid(*GameSongs::Songs[0]), typeid(Music001_new));
  EXPECT_EQ(typeid(*GameSongs::Songs[1]), typeid(Music002));
  EXPECT_EQ(typeid(*GameSongs::Songs[37]), typeid(Music038));
  EXPECT_EQ(typeid(*GameSongs::Songs[49]), typeid(Music050));
  // The class number is the id plus one, so id 37 is Music038. These three classes have to stay
  // out of the list.
  for (const auto& s : GameSongs::Songs) {
    EXPECT_NE(typeid(*s), typeid(Music001));
    EXPECT_NE(typeid(*s), typeid(Music038_old));
    EXPECT_NE(typeid(*s), typeid(Music051));
  }
}

TEST_F(GameSongsTest, LookupOutsideTheCatalogueIsEmpty) {
  EXPECT_EQ(GameSongs::getMusicData(49)->Id, 49);
  EXPECT_EQ(GameSongs::getMusicData(50), nullptr);
  EXPECT_EQ(GameSongs::getMusicData(-1), nullptr);
  GameSongs::Songs.clear();
  EXPECT_EQ(GameSongs::getMusicData(0), nullptr);
}

TEST_F(GameSongsTest, SongsAreSharedAndInitBuildsANewList) {
  // Keeping the old song alive means the rebuilt one cannot take its address, so the inequality
  // after init() is a sound test.
  auto song = GameSongs::getMusicData(12);
  song->DifficultyLevel = 3;
  EXPECT_EQ(GameSongs::getMusicData(12)->DifficultyLevel, 3);
  GameSongs::init();
  EXPECT_EQ(GameSongs::getAllSongsCount(), 50);
  EXPECT_NE(GameSongs::getMusicData(12), song);
  EXPECT_EQ(GameSongs::getMusicData(12)->DifficultyLevel, 1);
}

TEST_F(GameSongsTest, EverySongUnlocksByFameAlone) {
  for (const auto& s : GameSongs::Songs) {
    EXPECT_EQ(s->EquipmentTypeNeeded, 0) << s->Id;
    EXPECT_EQ(s->BandMemberTypeNeeded, 0) << s->Id;
  }
}

}  // namespace
