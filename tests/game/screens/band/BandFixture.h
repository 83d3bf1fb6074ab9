#pragma once
#include <gtest/gtest.h>

#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Prefs.h"
#include "engine/ui/Image.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

namespace rdtest {

// A returning player on the real stage, on a fixed clock, taken to the main menu as a player goes there.
class BandTest : public ScreensTest {
 protected:
  static inline const eng::DateTime kNow = eng::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

  void SetUp() override {
    ScreensTest::SetUp();
    eng::UtcClock::setFixed(kNow);
    storeAccount();
  }
  // The game started on this device (again, after a restart) as far as the main menu.
  void toMenu() {
    m = boot();
    ASSERT_TRUE(m);
    ASSERT_TRUE(welcomeBackToMenu());
    settle();
    p = GameAPI::player();
    ASSERT_TRUE(p);
  }
  // The first time, the band the welcome gives: members on five plays, instruments on ten.
  void toMenuWithBand() {
    toMenu();
    hireStartingBand();
  }
  // The game closed a moment later, once its saves have reached the account service (whose copy the next
  // login reads), and started again.
  void restart() {
    auto remote = Game::API ? Game::API->Remote : nullptr;
    ASSERT_TRUE(remote);
    ASSERT_TRUE(waitFor([&] {
      for (auto* list : {&remote->Pending, &remote->Requests})
        for (auto& r : *list)
          if (!r->Done) return false;
      return true;
    }));
    eng::Headless::boot();
    toMenu();
  }
  // Cash as it is saved at once.
  void setCash(int cash) { p->addCash(cash - p->Cash); }

  // The picture an image of a screen shows.
  static std::string sprite(const std::string& path) {
    auto o = eng::findObject("Canvas GUI/" + path);
    auto img = o ? o->getComponent<eng::Image>() : eng::Ref<eng::Image>();
    return img ? img->sprite : "<no image>";
  }

  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
