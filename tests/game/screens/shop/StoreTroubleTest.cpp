#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "tests/game/screens/shop/ShopFixture.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/Signs.h"
#include "tests/support/SmallDisk.h"

using namespace eng;

namespace {
constexpr const char* kBox = "Canvas Warning/uiWarning";

// A returning player buying cash while the store file fails: each purchase shows and stays in the game.
class StoreTrouble : public rdtest::ShopTest {
 protected:
  void TearDown() override {
    Prefs::close();
    ShopTest::TearDown();
  }
  // Buys a pack and closes its success box.
  void buyAndClose(int pack) {
    buy("uiShop", pack);
    ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
    ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
    settle();
  }
  static int boxesPrinted() {
    int n = 0;
    for (const auto& line : Log::capturedCopy()) n += line.rfind("riffduel: Progress cannot be saved.", 0) == 0;
    return n;
  }
  // The store spoilt after the start: the first purchase still arrives and the box says once that progress
  // cannot be saved, and why; the next purchase, also unsaved, tells nothing more; once the store is mended
  // the next save writes every change.
  void toldOnceAndSavedOnceMended(const std::function<void()>& spoil, const std::function<void()>& mend,
                                  const std::string& wrong) {
    setCash(0);
    openShop();
    Log::clearCaptured();
    spoil();
    buy("uiShop", 1);
    ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
    EXPECT_EQ(p->Cash, 2000);
    ASSERT_TRUE(waitFor([] { return Headless::exists(kBox); }));
    settle();
    EXPECT_EQ(rdtest::read(std::string(kBox) + "/txtTitle"), "Progress cannot be saved");
    const std::string told = rdtest::read(std::string(kBox) + "/txtWhy");
    for (const std::string& part : {std::string("prefs.sqlite cannot be written"), wrong})
      EXPECT_NE(told.find(part), std::string::npos) << told;
    EXPECT_EQ(rdtest::shownSign(*findObject(kBox), "icon"), rdtest::Sign::Error);
    EXPECT_EQ(boxesPrinted(), 1);
    EXPECT_TRUE(tidy());
    // The box stands over the purchase's own until it is closed.
    EXPECT_FALSE(press("uiMsgSuccessPurchase/btnClose"));
    ASSERT_TRUE(rdtest::tap(std::string(kBox) + "/btnClose"));
    settle();
    EXPECT_FALSE(Headless::exists(kBox));
    ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
    settle();
    EXPECT_TRUE(Prefs::pending());

    buyAndClose(2);
    EXPECT_FALSE(Headless::exists(kBox));
    EXPECT_EQ(boxesPrinted(), 1);
    EXPECT_TRUE(Prefs::pending());

    mend();
    buyAndClose(3);
    EXPECT_FALSE(Prefs::pending());
    EXPECT_FALSE(Headless::exists(kBox));
    EXPECT_EQ(rdtest::OtherConnection(Prefs::path()).value("api-ccc"), "40000");
  }
};
}  // namespace

// Another program holding the store while the game starts and while the player buys: nothing aborts, no box
// (the store is only waited out), and the first save after the other lets go writes every change.
TEST_F(StoreTrouble, AStoreHeldByAnotherProgramGetsEverySaveOnceItIsLetGo) {
  rdtest::OtherConnection other(Prefs::path());
  ASSERT_TRUE(other.run("BEGIN IMMEDIATE"));
  const auto before = other.value("api-ccc");
  restart();
  setCash(0);
  openShop();
  buy("uiShop", 1);
  ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
  EXPECT_TRUE(Prefs::pending());
  EXPECT_EQ(other.value("api-ccc"), before);
  ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
  settle();
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), "2000");
  EXPECT_FALSE(Headless::exists(kBox));

  ASSERT_TRUE(other.run("ROLLBACK"));
  buyAndClose(2);
  EXPECT_FALSE(Prefs::pending());
  EXPECT_EQ(other.value("api-ccc"), "10000");
  EXPECT_FALSE(Headless::exists(kBox));
}

// A table of another shape, made by another program during the run.
TEST_F(StoreTrouble, ATableReshapedDuringTheRunIsToldOnceAndEverySaveLandsOnceItIsBack) {
  rdtest::OtherConnection other(Prefs::path());
  toldOnceAndSavedOnceMended(
      [&] { ASSERT_TRUE(other.run("ALTER TABLE prefs RENAME TO kept; CREATE TABLE prefs (k TEXT, v TEXT)")); },
      [&] { ASSERT_TRUE(other.run("DROP TABLE prefs; ALTER TABLE kept RENAME TO prefs")); },
      "its table is not the game's");
}

// The disk the store is on fills up during the run.
TEST_F(StoreTrouble, ADiskThatFillsUpIsToldOnceAndEverySaveLandsOnceThereIsRoom) {
  rdtest::SmallDisk disk("shop-disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  Prefs::open(disk.file("prefs.sqlite"));
  storeAccount();
  restart();
  toldOnceAndSavedOnceMended([&] { ASSERT_TRUE(disk.fill()); }, [&] { disk.empty(); }, "the disk is full");
  Prefs::close();
}
