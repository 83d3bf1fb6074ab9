#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/store/PurchaseService.h"
#include "engine/store/RewardedVideo.h"
#include "tests/game/screens/band/BandFixture.h"

namespace rdtest {

// A returning player on the real stage with the desktop store and its prices, taken to the main menu.
class ShopTest : public BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    eng::store::Service::behaviour().prices = {
        {"cash1", "$1.99"}, {"cash2", "$5.99"}, {"cash3", "$19.99"}, {"specialpack1", "$6.99"}};
    toMenu();
  }
  // The store answers this many frames after a purchase starts.
  static void storeAnswersAfter(int frames) { eng::store::Service::behaviour().framesToAnswer = frames; }

  // The cash card of a pack on a screen ("uiShop" or "uiCash").
  static std::string cashCard(const std::string& screen, int pack, const std::string& rest = "") {
    return screen + "/uiCashPanel/cashList/gridWithElements/card" + std::to_string(pack) +
           (rest.empty() ? "" : "/" + rest);
  }
  // A lucky-charm card on the shop's charm tab.
  static std::string charmCard(int row, int which, const std::string& rest = "") {
    return "uiShop/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row" + std::to_string(row) +
           "/uiLuckyCharmCard2_" + std::to_string(which) + (rest.empty() ? "" : "/" + rest);
  }
  void openShop() {
    ASSERT_TRUE(press("uiMainMenu/btnShop"));
    settle();
    ASSERT_TRUE(opened("uiShop"));
  }
  // Taps Buy on a pack's card and lets the store answer.
  void buy(const std::string& screen, int pack) {
    ASSERT_TRUE(press(cashCard(screen, pack, "btnBuy")));
    settle();
  }
  // What the player's cash is once the saves are in.
  std::string savedCash() const { return eng::Prefs::getString("api-ccc"); }
};

}  // namespace rdtest
