/*
 * Checks the bonus table, the lookup that copies a row out of it and the renewal that replaces a
 * held copy. Owners write icon marks onto their copies, so the tests make sure that such marks
 * reach neither the table nor another holder. Expected rows are literals at the edges of the id
 * ranges, while renewals are compared with the table itself.
 */
#include "catalogues/GameBonus.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Bonus = rdtest::CatalogueTest;

// For types 0 to 4 the multiplier includes the base, so +7% is 1.07; for fame and cash it is the
// bare share, so +7% is 0.07.
struct BonusCase {
  int id, type;
  const char* description;
  const char* card;
  float multiplier;
};

TEST_F(Bonus, RowsFollowTheirIdRanges) {
  // The note types take 55 ids each: 171 is type 171 / 55 = 3 with 171 % 55 + 1 = 7 percent. Fame
  // and cash follow with 30 ids each, 335 rows in all.
  const BonusCase cases[] = {
      {0, 0, "+1% points on LONG notes", "long note", 1.01f},
      {54, 0, "+55% points on LONG notes", "long note", 1.55f},
      {55, 1, "+1% points on PERFECT notes", "PERFECT note", 1.01f},
      {56, 1, "+2% points on PERFECT notes", "PERFECT note", 1.02f},
      {110, 2, "+1% points on GREAT notes", "GREAT note", 1.01f},
      {171, 3, "+7% points on GOOD notes", "GOOD note", 1.07f},
      {221, 4, "+2% points on FAIR notes", "FAIR note", 1.02f},
      {274, 4, "+55% points on FAIR notes", "FAIR note", 1.55f},
      {275, 5, "+5% FAME on a victory", "", 0.05f},
      {276, 5, "+7% FAME on a victory", "", 0.07f},
      {277, 5, "+10% FAME on a victory", "", 0.1f},
      {304, 5, "+77% FAME on a victory", "", 0.77f},
      {305, 6, "+1% CASH on a victory", "", 0.01f},
      {334, 6, "+30% CASH on a victory", "", 0.3f},
  };
  ASSERT_EQ(GameBonus::Bonus.size(), 335u);
  for (const BonusCase& c : cases) {
    SCOPED_TRACE(c.id);
    auto b = GameBonus::getBonusData(c.id);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->BonusId, c.id);
    EXPECT_EQ(b->BonusType, c.type);
    EXPECT_EQ(b->Description, c.description);
    EXPECT_EQ(b->DescInGameCard, c.card);
    // This is exact float equality, so the stored value must match the literal to the last bit.
    EXPECT_EQ(b->MultiplierNb, c.multiplier);
    EXPECT_EQ(b->BonusIconType, 0);
    EXPECT_EQ(b->BonusIconId, 0);
    EXPECT_EQ(b->BonusIconEquipType, 0);
  }
}

TEST_F(Bonus, FameRisesInStepsOfTwoAndThree) {
  std::string fame;
  // substr(1) drops the plus sign and stoi stops at the percent sign. The values fit 5 + 2.5 * n
  // rounded down: n = 1 gives 7, n = 29 gives 77.
  for (int id = 275; id <= 304; ++id)
    fame += std::to_string(std::stoi(GameBonus::getBonusData(id)->Description.substr(1))) + " ";
  EXPECT_EQ(fame.substr(0, 22), "5 7 10 12 15 17 20 22 ");
  EXPECT_EQ(fame.substr(fame.size() - 9), "72 75 77 ");
}

TEST_F(Bonus, UnknownIdsGiveNothing) {
  EXPECT_FALSE(GameBonus::getBonusData(335));
  EXPECT_FALSE(GameBonus::getBonusData(-1));
}

TEST_F(Bonus, EveryLookupIsAFreshCopy) {
  auto a = GameBonus::getBonusData(100);
  auto b = GameBonus::getBonusData(100);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  a->BonusIconType = 2;
  a->BonusIconId = 9;
  EXPECT_EQ(b->BonusIconType, 0);
  EXPECT_EQ(GameBonus::getBonusData(100)->BonusIconType, 0);
  EXPECT_EQ(GameBonus::Bonus[100].BonusIconId, 0);
}

// A renewal reads as a fresh copy, and a copy someone else still holds (a snapshot to roll back to, a song's
// bonus list) is never changed under them.
TEST_F(Bonus, ARenewalIsAFreshCopyAndSparesOtherHolders) {
  // The icon fields are compared with 0 rather than with the row, so marks left over from the
  // earlier bonus show up.
  auto expectCopyOf = [](const BonusData& b, int id) {
    const BonusData& row = GameBonus::Bonus[id];
    EXPECT_EQ(b.BonusId, row.BonusId);
    EXPECT_EQ(b.BonusType, row.BonusType);
    EXPECT_EQ(b.Description, row.Description);
    EXPECT_EQ(b.DescInGameCard, row.DescInGameCard);
    EXPECT_EQ(b.MultiplierNb, row.MultiplierNb);
    EXPECT_EQ(b.BonusIconType, 0);
    EXPECT_EQ(b.BonusIconId, 0);
    EXPECT_EQ(b.BonusIconEquipType, 0);
  };
  auto held = GameBonus::getBonusData(300);
  held->BonusIconType = 1, held->BonusIconId = 7, held->BonusIconEquipType = 2;
  GameBonus::renewBonusData(held, 56);
  ASSERT_TRUE(held);
  expectCopyOf(*held, 56);

  // From here two pointers share one object. Renewing held must give it a new object, since
  // overwriting the shared one would change other as well.
  auto other = held;
  other->BonusIconType = 3;
  GameBonus::renewBonusData(held, 100);
  ASSERT_TRUE(held);
  EXPECT_NE(held.get(), other.get());
  expectCopyOf(*held, 100);
  EXPECT_EQ(other->BonusId, 56);
  EXPECT_EQ(other->BonusIconType, 3);

  std::shared_ptr<BonusData> none;
  GameBonus::renewBonusData(none, 5);
  ASSERT_TRUE(none);
  expectCopyOf(*none, 5);
  // An unknown id empties the pointer even though it held a bonus, so callers must check it after
  // a renewal.
  GameBonus::renewBonusData(none, 335);
  EXPECT_FALSE(none);
}

}  // namespace
