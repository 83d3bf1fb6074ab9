#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/scene/World.h"
#include "screens/shop/uiCash.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class TooLittleCash : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
  }
};

// What the player was about to pay for, on which screen, and what the box says; the price is one more
// than the cash. Getting more cash and coming back, the same tap then goes through and leaves no cash.
TEST_F(TooLittleCash, TheBoxNamesThePurchaseAndTheCashStoreBringsTheScreenBack) {
  auto guitar0 = GameEquipment::getEquipment(1, 0);
  auto singer0 = GameBandMembers::getMember(0);
  struct Case {
    const char* screen;
    const char* opener;  // the menu button
    std::vector<std::string> toOffer;
    std::string tap;                 // the tap that pays, or opens the upgrade box
    std::vector<std::string> again;  // what to tap again once the screen is back (filled anew)
    bool upgradeBox;
    int price, parentId;
    std::string text;
    std::function<bool()> bought;
  } cases[] = {
      {"uiEquipment",
       "uiMainMenu/uiEquipmentBtn",
       {"uiEquipment/tabToRent"},
       rentCard("toRentPanel/btn5x"),
       {},
       false,
       100,
       2,
       "Not enough money to rent this Black soul",
       [&] { return p->HasGuitars[1] == 1; }},
      {"uiEquipment",
       "uiMainMenu/uiEquipmentBtn",
       {},
       rentCard("rentedPanel/btnUpgrade"),
       {},
       true,
       guitar0->getNextUpgradeCost(),
       7,
       "Not enough money to upgrade this Flaming star",
       [&] { return guitar0->Level == 2; }},
      {"uiBandMembers",
       "uiMainMenu/uiBandBtn",
       {"uiBandMembers/tabGuitarrists", member(5), memberCard("btnHire")},
       memberCard("toHirePanel/btn5x"),
       {memberCard("btnHire")},
       false,
       300,
       5,
       "Not enough money to hire DEAN",
       [&] { return p->HasBandMember[5] != 0; }},
      {"uiBandMembers",
       "uiMainMenu/uiBandBtn",
       {},
       memberCard("hiredPanel/btnUpgrade"),
       {},
       true,
       singer0->getNextUpgradeCost(),
       6,
       "Not enough money to upgrade JONNHY",
       [&] { return singer0->Level == 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string cashLabel = std::string(c.screen) + "/playerStatus/txtTotalCash";
    auto pay = [&] {
      EXPECT_TRUE(press(c.tap));
      if (c.upgradeBox) {
        EXPECT_TRUE(press("uiMsgUpgrade/btnTryToUpgrade"));
      }
      settle();
    };
    setCash(c.price - 1);
    ASSERT_TRUE(press(c.opener));
    for (const auto& t : c.toOffer) ASSERT_TRUE(press(t));
    pay();
    ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
    EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), c.text);
    EXPECT_TRUE(tidy());
    EXPECT_EQ(p->Cash, c.price - 1);
    EXPECT_FALSE(c.bought());

    // Closed: the screen takes taps again, and the same tap opens the box again.
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
    settle();
    EXPECT_FALSE(opened("uiMsgBoxNotEnoughMoney"));
    pay();
    ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));

    // Getting more cash hides the screen for the store, which knows where to come back to.
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
    settle();
    EXPECT_FALSE(exists("uiMsgBoxNotEnoughMoney"));
    EXPECT_FALSE(opened(c.screen));
    ASSERT_TRUE(opened("uiCash"));
    EXPECT_EQ(findObject("Canvas GUI/uiCash")->getComponent<uiCash>()->ParentId, c.parentId);
    p->addCash(1);  // what the store sold
    ASSERT_TRUE(press("uiCash/btnClose"));
    settle();
    ASSERT_TRUE(opened(c.screen));
    EXPECT_EQ(shown(cashLabel), std::to_string(c.price));
    for (const auto& t : c.again) ASSERT_TRUE(press(t));

    // Cash equal to the price is enough, and none is left.
    pay();
    ASSERT_TRUE(opened("uiMsgSuccess"));
    EXPECT_TRUE(c.bought());
    EXPECT_EQ(p->Cash, 0);
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    ASSERT_TRUE(press(std::string(c.screen) + "/btnClose"));
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}

// Leaving the cash store without buying brings the screen back as it was.
TEST_F(TooLittleCash, TheCashStoreClosedWithoutBuyingBringsTheScreenBack) {
  setCash(10);
  ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  ASSERT_TRUE(opened("uiCash"));
  EXPECT_FALSE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiCash"));
  ASSERT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabMyEquip"));
  EXPECT_EQ(shown("uiEquipment/playerStatus/txtTotalCash"), "10");
}

}  // namespace
