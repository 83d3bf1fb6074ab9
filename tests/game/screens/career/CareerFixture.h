#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/BackgroundLoader.h"
#include "engine/scene/AssetBundle.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Files.h"
#include "engine/sys/Paths.h"
#include "tests/support/ScreensFixture.h"

namespace rdtest {

// A returning player who has tapped through the welcome back to the main menu, on a fixed clock, with the
// menu music on; nothing is due (no gift, no offer) and no quest is open. A test shapes the profile and goes
// home again.
class CareerTest : public ScreensTest {
 protected:
  static inline const eng::DateTime kNow = eng::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

  void SetUp() override {
    ScreensTest::SetUp();
    eng::UtcClock::setFixed(kNow);
    storeAccount();
    m = boot();
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack"); }));
    m->loadingCompleted();
    p = GameAPI::player();
    ASSERT_TRUE(p);
    quiet();
    ASSERT_TRUE(press("uiWelcomeBack/btnLetsRock"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    settle();
  }
  // Nothing due on the menu: the gift taken today, the offer just shown, a quest just offered and one open.
  void quiet() {
    p->LastDateDailyGift = kNow;
    p->LastSpecialOffer = kNow;
    p->LastTimeCreatedQuest = kNow;
  }
  // The main menu shown again, as a screen closing does.
  void home() {
    m->refreshMainMenu();
    settle();
  }
  // The music pack as the downloader stores it once it has arrived.
  static void storePack(int n) {
    BackgroundLoader names;
    std::string url = names.bundle_paths[static_cast<size_t>(n - 1)];
    auto bytes = eng::readFile(eng::Paths::generatedDir() + "/packs/" + url.substr(url.rfind('/') + 1));
    ASSERT_TRUE(bytes);
    Game::setMusicBundle(n, eng::AssetBundle::parse(*bytes));
  }
  // Pages a list on to the page that holds the row ("uiPractice/songsList", "song12").
  static ::testing::AssertionResult pageTo(const std::string& list, const std::string& row) {
    for (int i = 0; i < 10; ++i) {
      if (opened(list + "/gridWithElements/" + row)) return ::testing::AssertionSuccess();
      if (!opened(list + "/btnNextPage")) break;
      if (auto r = press(list + "/btnNextPage"); !r) return r;
    }
    return ::testing::AssertionFailure() << "no row " << row << " in " << list;
  }
  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
