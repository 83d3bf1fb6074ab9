/*
 * Compares the lucky charms, the cash packs and the special pack with fixed tables, and checks
 * what lookups return for unknown keys. Charm lookups hand out the catalogue's own object, while
 * the bonus inside a charm is separate from the bonus catalogue's entry. Cash packs and the
 * special pack have separate catalogues, each with its own product lookup. A replaceable store
 * check decides whether the pack list holds more than the Wallet.
 */
#include <gtest/gtest.h>

#include "catalogues/GameCash.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/SmallRecords.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Shop = rdtest::CatalogueTest;

struct ListedCharm {
  const char* name;
  int bonusId, cost;
};
// The position of a row is the charm's id, so rows must not be reordered.
const ListedCharm kCharms[30] = {
    {"Headphones", 171, 35},      {"Smelly socks", 226, 35},
    {"skull boxer", 6, 50},       {"Devil's tie", 57, 60},
    {"Flying sneakers", 116, 50}, {"Leather gloves", 174, 50},
    {"Spikey Wristlet", 229, 50}, {"Army boots", 9, 70},
    {"Leather vest", 59, 80},     {"hot corset", 119, 70},
    {"Spikey jacket", 176, 70},   {"Fur jacket", 231, 70},
    {"Spikey googles", 11, 90},   {"Skull top hat", 60, 100},
    {"Vicking hat", 121, 90},     {"Skull in flames cap", 178, 90},
    {"Hot bandana", 233, 90},     {"Pirate hat", 13, 100},
    {"Snake bracelet", 61, 120},  {"Heart ring", 123, 100},
    {"Skull necklace", 180, 100}, {"Flames necklace", 235, 100},
    {"Skull ring", 15, 120},      {"Music flame ring", 62, 140},
    {"Dragon amulet", 125, 120},  {"Witch hat", 184, 220},
    {"Oxygen mask", 239, 220},    {"Lion fur", 19, 250},
    {"Red glasses", 64, 300},     {"Ski googles", 129, 250},
};

TEST_F(Shop, CharmsMatchThePublishedList) {
  ASSERT_EQ(GameLuckyCharms::getTotalLuckyCharmsNumber(), 30);
  // Within each group of five the kinds run GOOD, FAIR, LONG, PERFECT, GREAT.
  const int kindOfPlace[5] = {3, 4, 0, 1, 2};
  for (int id = 0; id < 30; ++id) {
    SCOPED_TRACE(id);
    auto c = GameLuckyCharms::getLuckyCharm(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Id, id);
    EXPECT_EQ(c->Name, kCharms[id].name);
    EXPECT_EQ(c->Cost, kCharms[id].cost);
    EXPECT_EQ(c->Quantity, 1);
    ASSERT_TRUE(c->Bonus);
    EXPECT_EQ(c->Bonus->BonusId, kCharms[id].bonusId);
    // Charm 29 is at place 29 % 5 = 4, kind 2, which agrees with the GREAT notes text checked
    // below.
    EXPECT_EQ(c->Bonus->BonusType, kindOfPlace[id % 5]);
    EXPECT_EQ(c->Bonus->BonusIconType, 2);
    EXPECT_EQ(c->Bonus->BonusIconId, id);
  }
  EXPECT_EQ(GameLuckyCharms::getLuckyCharm(29)->Bonus->Description, "+20% points on GREAT notes");
  // Ids just past either end give null, not the nearest charm.
  EXPECT_FALSE(GameLuckyCharms::getLuckyCharm(30));
  EXPECT_FALSE(GameLuckyCharms::getLuckyCharm(-1));
}

TEST_F(Shop, CharmsNeverShareABonus) {
  auto a = GameLuckyCharms::getLuckyCharm(3), b = GameLuckyCharms::getLuckyCharm(8);
  // Writes to charm 3 only. Charm 8 keeps its icon and entry 57 of the bonus catalogue keeps 0, so
  // setting up a charm's bonus must not touch the shared entry.
  a->Bonus->BonusIconId = 99;
  EXPECT_EQ(b->Bonus->BonusIconId, 8);
  EXPECT_EQ(GameBonus::getBonusData(57)->BonusIconId, 0);
  // Both ways to reach charm 3 lead to the same object, so an edit through one is seen through the
  // other.
  EXPECT_EQ(GameLuckyCharms::getAllLuckyCharms()[3].get(), a.get());
}

TEST_F(Shop, RandomCharmReachesTheLastOnlyOnAnExactDraw) {
  // The pick is trunc(u * 29): 14.5 gives 14 and 28.97 gives 28, so id 29 needs u = 1.
  const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 14}, {0.999f, 28}, {1.0f, 29}};
  for (const auto& [draw, id] : cases) {
    eng::Random::script({draw});
    EXPECT_EQ(GameLuckyCharms::getRandomLuckyCharm()->Id, id) << draw;
  }
}

TEST_F(Shop, CashPacksAndTheSpecialPack) {
  // Names are compared exactly, including the space at the end of the last one.
  const std::tuple<int, const char*, float, int, const char*> packs[] = {
      {0, "Wallet", 0.0f, 100, ""},
      {1, "Pile of cash", 1.99f, 2000, "cash1"},
      {2, "Stack of cash", 5.99f, 8000, "cash2"},
      {3, "Briefcase of cash ", 19.99f, 30000, "cash3"},
  };
  ASSERT_EQ(GameCash::getTotalCashNumber(), 4);
  for (const auto& [id, name, cost, total, product] : packs) {
    auto c = GameCash::getCash(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Name, name);
    // Exact equality works because both sides come from float values; a double 1.99 would not
    // compare equal to 1.99f.
    EXPECT_EQ(c->Cost, cost);
    EXPECT_EQ(c->TotalCash, total);
    EXPECT_EQ(c->ProductId, product);
  }
  EXPECT_FALSE(GameCash::getCash(4));
  auto special = GameSpecialPacks::getSpecialPack(0);
  ASSERT_TRUE(special);
  EXPECT_EQ(special->Name, "Special Offer 1");
  EXPECT_EQ(special->Cost, 6.99f);
  EXPECT_EQ(special->TotalCash, 1000);
  EXPECT_EQ(special->ProductId, "specialpack1");
  EXPECT_FALSE(GameSpecialPacks::getSpecialPack(1));

  EXPECT_EQ(GameCash::getCashProductId("cash2"), 8000);
  // Neither catalogue searches the other: a product of the wrong one gives 0, the same answer as
  // an unknown id.
  EXPECT_EQ(GameCash::getCashProductId("specialpack1"), 0);
  EXPECT_EQ(GameSpecialPacks::getCashProductId("specialpack1"), 1000);
  EXPECT_EQ(GameSpecialPacks::getCashProductId("cash1"), 0);
  EXPECT_EQ(GameCash::getCashProductId(""), 100);
  // The lookup is case-sensitive.
  EXPECT_EQ(GameCash::getCashProductId("CASH2"), 0);
  EXPECT_EQ(GameCash::getCashProductName("cash3"), "Briefcase of cash ");
  EXPECT_EQ(GameCash::getCashProductName("nothing"), "");
}

TEST_F(Shop, OnlyTheWalletIsOfferedBeforeTheStoreIsReady) {
  // Taken before this test installs a store check; a check that answers false gives the same
  // single pack.
  auto before = GameCash::getAllCash();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0]->Name, "Wallet");
  GameCash::isStoreInitialized = [] { return false; };
  EXPECT_EQ(GameCash::getAllCash().size(), 1u);
  // The check is asked on each listing, so the paid packs appear without rebuilding the catalogue.
  GameCash::isStoreInitialized = [] { return true; };
  auto after = GameCash::getAllCash();
  ASSERT_EQ(after.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i]->Id, i);
}

TEST_F(Shop, SmallRecordsKeepWhatTheyAreGiven) {
  DailyGiftData gift(2, 0, GameLuckyCharms::getLuckyCharm(4), 3);
  // The gift holds the catalogue's charm itself, not a copy.
  EXPECT_EQ(gift.LuckyCharm.get(), GameLuckyCharms::getLuckyCharm(4).get());
  EXPECT_EQ(gift.LuckyCharmQty, 3);
  // Two different numbers stand side by side, so a swap of the last two arguments would show in
  // TotalPoints.
  PlayerPosition row(1, 42, "Band", 900, 12345);
  EXPECT_EQ(row.BandTitle, "Band");
  EXPECT_EQ(row.TotalPoints, 12345);
}

}  // namespace
