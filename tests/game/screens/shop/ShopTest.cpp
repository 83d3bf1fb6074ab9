#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Log.h"
#include "screens/shop/uiCash.h"
#include "screens/shop/uiShop.h"
#include "tests/game/screens/shop/ShopFixture.h"

using namespace eng;
using eng::store::PurchaseFailure;
using eng::store::RewardedVideo;
using eng::store::Service;
using eng::store::ShowResult;

namespace {

class Shop : public rdtest::ShopTest {};

// The shop opens over its backdrop on the cash tab: a card per pack with its picture, name, cash and the
// store's price, the free one with its video; the charm tab takes the cash panel's place.
TEST_F(Shop, ItOpensOnTheCashTabWithEveryPackAndTheStoresPrices) {
  setCash(250);
  openShop();
  EXPECT_EQ(backdrop(), 3);
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_EQ(shown("uiShop/txtTitleTab"), "Cash");
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), "250");
  struct Pack {
    const char* name;
    const char* cash;
    const char* price;
  } packs[] = {{"Wallet", "100", "free"},
               {"Pile of cash", "2000", "$1.99"},
               {"Stack of cash", "8000", "$5.99"},
               {"Briefcase of cash ", "30000", "$19.99"}};
  for (int id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(shown(cashCard("uiShop", id, "txtName")), packs[id].name);
    EXPECT_EQ(shown(cashCard("uiShop", id, "cashPlate/txtCash")), packs[id].cash);
    EXPECT_EQ(shown(cashCard("uiShop", id, "txtPrice")), packs[id].price);
    EXPECT_TRUE(sees(cashCard("uiShop", id, "uiCashIcons/icon")));
    EXPECT_EQ(sprite(cashCard("uiShop", id, "uiCashIcons/icon")), "Sprites/CashArt/" + std::to_string(id));
    EXPECT_EQ(static_cast<bool>(sees(cashCard("uiShop", id, "btnBuy"))), id != 0);
    EXPECT_EQ(static_cast<bool>(sees(cashCard("uiShop", id, "btnWatchVideo"))), id == 0);
  }
  EXPECT_FALSE(opened("uiShop/uiCashPanel/errorStore"));
  EXPECT_FALSE(opened("uiShop/uiLuckyCharmPanel"));
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiShop/tabLuckyCharms"));
  EXPECT_EQ(shown("uiShop/txtTitleTab"), "Lucky charms");
  EXPECT_FALSE(opened("uiShop/uiCashPanel"));
  EXPECT_EQ(shown(charmCard(0, 1, "txtName")), GameLuckyCharms::getLuckyCharm(0)->Name);
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiShop/tabCash"));
  EXPECT_EQ(shown("uiShop/txtTitleTab"), "Cash");
  EXPECT_TRUE(sees(cashCard("uiShop", 3, "btnBuy")));
  EXPECT_FALSE(opened("uiShop/uiLuckyCharmPanel"));

  ASSERT_TRUE(press("uiShop/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiShop"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), "250");
}

// Each paid pack bought by a tap: the store's answer adds its cash once (also when the store delivers it
// twice), the box names the pack, the label follows and the cash is saved; a restart reads it back.
TEST_F(Shop, EachCashPackArrivesOnceIsSavedAndSurvivesARestart) {
  setCash(0);
  openShop();
  struct Case {
    int pack;
    const char* name;
    int cash;
    bool deliveredTwice;
  } cases[] = {
      {1, "Pile of cash", 2000, false}, {2, "Stack of cash", 8000, true}, {3, "Briefcase of cash ", 30000, false}};
  int total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Service::behaviour().confirmationLost = c.deliveredTwice;
    buy("uiShop", c.pack);
    total += c.cash;
    ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
    EXPECT_EQ(shown("uiMsgSuccessPurchase/txtProduct"), c.name);
    EXPECT_EQ(p->Cash, total);
    EXPECT_EQ(savedCash(), std::to_string(total));
    EXPECT_TRUE(tidy());
    // The box covers the shop until it is closed.
    EXPECT_FALSE(press(cashCard("uiShop", c.pack, "btnBuy")));
    ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiMsgSuccessPurchase"));
    EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), std::to_string(total));
  }
  EXPECT_EQ(Service::deliveredTransactions().size(), 4u);
  restart();
  EXPECT_EQ(p->Cash, total);
  openShop();
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), std::to_string(total));
}

// The store's answer after the shop has closed: the cash still arrives, once, with no box, and is kept.
TEST_F(Shop, APurchaseAnsweredAfterTheShopClosedStillArrives) {
  setCash(40);
  openShop();
  storeAnswersAfter(240);
  ASSERT_TRUE(press(cashCard("uiShop", 2, "btnBuy")));
  ASSERT_TRUE(press("uiShop/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiShop"));
  EXPECT_EQ(p->Cash, 40);
  ASSERT_TRUE(waitFor([&] { return p->Cash != 40; }));
  settle();
  EXPECT_EQ(p->Cash, 8040);
  EXPECT_EQ(savedCash(), "8040");
  EXPECT_FALSE(exists("uiMsgSuccessPurchase"));
  EXPECT_TRUE(opened("uiMainMenu"));
  restart();
  EXPECT_EQ(p->Cash, 8040);
}

// Every way the store can refuse a purchase, shown as its message; nothing is granted and the shop takes
// taps again once the box is closed.
TEST_F(Shop, EveryFailureOfTheStoreIsShownAsItsMessage) {
  setCash(70);
  openShop();
  using F = PurchaseFailure;
  struct Case {
    F reason;
    const char* text;
  } cases[] = {{F::PurchasingUnavailable, "Purchasing Unavailable"},
               {F::ExistingPurchasePending, "Existing Purchase Pending"},
               {F::ProductUnavailable, "Product Unavailable"},
               {F::SignatureInvalid, "Signature Invalid"},
               {F::UserCancelled, "User Cancelled"},
               {F::PaymentDeclined, "Payment Declined"},
               {F::Unknown, "Unknown Error"},
               {F::DuplicateTransaction, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Service::behaviour().failNext = {c.reason};
    buy("uiShop", 1);
    ASSERT_TRUE(opened("uiMsgPurchaseFailed"));
    if (*c.text) {
      EXPECT_EQ(shown("uiMsgPurchaseFailed/txtError"), c.text);
    } else {
      EXPECT_EQ(Headless::label("Canvas GUI/uiMsgPurchaseFailed/txtError"), "");
    }
    EXPECT_TRUE(tidy());
    EXPECT_EQ(p->Cash, 70);
    ASSERT_TRUE(press("uiMsgPurchaseFailed/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiMsgPurchaseFailed"));
  }
  EXPECT_EQ(savedCash(), "70");
  EXPECT_TRUE(press("uiShop/tabLuckyCharms"));
}

// While the store is not ready the shop says so and offers only the free pack.
TEST_F(Shop, WhileTheStoreIsNotReadyOnlyTheFreePackIsOffered) {
  struct Case {
    const char* name;
    bool setUpFails;
    const char* notice;
  } cases[] = {{"setting up", false, "Initializing Store"},
               {"set-up failed", true, "Initializing Store Failed. Error: NoProductsAvailable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless::boot();
    Service::behaviour().initSucceeds = !c.setUpFails;
    Service::behaviour().initFailure = eng::store::InitFailure::NoProductsAvailable;
    Service::behaviour().framesToAnswer = c.setUpFails ? 1 : 1000000;
    toMenu();
    openShop();
    EXPECT_EQ(shown("uiShop/uiCashPanel/errorStore/txtError"), c.notice);
    EXPECT_EQ(shown(cashCard("uiShop", 0, "txtName")), "Wallet");
    EXPECT_TRUE(sees(cashCard("uiShop", 0, "btnWatchVideo")));
    EXPECT_FALSE(exists(cashCard("uiShop", 1)));
    EXPECT_TRUE(tidy());
  }
}

// The free pack: a video watched to its end pays 100 and starts a wait of five whole minutes; the wait is
// worked out when the card is built. Skipped or failed videos pay nothing, and without a video the button
// does nothing.
TEST_F(Shop, TheFreeRowPaysAFinishedVideoAndThenWaitsFiveWholeMinutes) {
  setCash(10);
  openShop();
  ASSERT_TRUE(press(cashCard("uiShop", 0, "btnWatchVideo")));
  settle();
  EXPECT_EQ(logged("add successfully shown"), 1);
  EXPECT_EQ(p->Cash, 110);
  EXPECT_EQ(savedCash(), "110");
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), "110");
  EXPECT_EQ(shown(cashCard("uiShop", 0, "txtWatchVideo")), "watch a video in 5 minutes");
  EXPECT_FALSE(opened(cashCard("uiShop", 0, "btnWatchVideo")));
  EXPECT_TRUE(tidy());

  struct Case {
    double secondsLater;
    const char* wait;  // "" when the video is offered
  } cases[] = {{2 * 60, "watch a video in 3 minutes"},
               {4 * 60 + 59, "watch a video in 1 minutes"},
               {5 * 60, ""},
               {62 * 60, ""},
               {86400 + 60, ""}};
  DateTime watched = p->LastTimeViewedVideo;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsLater);
    UtcClock::setFixed(watched.addSeconds(c.secondsLater));
    ASSERT_TRUE(press("uiShop/btnClose"));
    openShop();
    if (*c.wait) {
      EXPECT_EQ(shown(cashCard("uiShop", 0, "txtWatchVideo")), c.wait);
      EXPECT_FALSE(opened(cashCard("uiShop", 0, "btnWatchVideo")));
    } else {
      EXPECT_TRUE(sees(cashCard("uiShop", 0, "btnWatchVideo")));
      EXPECT_FALSE(opened(cashCard("uiShop", 0, "txtWatchVideo")));
    }
  }

  struct Outcome {
    ShowResult result;
    bool ready;
    const char* line;
  } outcomes[] = {{ShowResult::Skipped, true, "add skiped"},
                  {ShowResult::Failed, true, "add failed"},
                  {ShowResult::Finished, false, ""}};
  for (const auto& o : outcomes) {
    SCOPED_TRACE(o.line);
    RewardedVideo::setReady(o.ready);
    RewardedVideo::setNextResult(o.result);
    int shows = RewardedVideo::shownCount();
    ASSERT_TRUE(press(cashCard("uiShop", 0, "btnWatchVideo")));
    settle();
    EXPECT_EQ(RewardedVideo::shownCount(), shows + (o.ready ? 1 : 0));
    if (*o.line) {
      EXPECT_EQ(logged(o.line), 1);
    }
    EXPECT_EQ(p->Cash, 110);
    EXPECT_TRUE(sees(cashCard("uiShop", 0, "btnWatchVideo")));
  }
}

// A charm bought with cash, a price equal to the cash included; too little cash opens the box, whose
// get-more-money leads to the cash store (code 3) and back to the shop with the new cash.
TEST_F(Shop, CharmsAreBoughtWithCashAndTooLittleLeadsToTheCashStoreAndBack) {
  auto headphones = GameLuckyCharms::getLuckyCharm(0);
  setCash(headphones->Cost);
  openShop();
  ASSERT_TRUE(press("uiShop/tabLuckyCharms"));
  ASSERT_EQ(shown(charmCard(0, 1, "txtName")), headphones->Name);
  ASSERT_TRUE(press(charmCard(0, 1, "btnBuy")));
  ASSERT_TRUE(opened("uiMsgSuccess"));
  EXPECT_EQ(p->Cash, 0);
  EXPECT_EQ(p->getLuckyCharmQty(0), 1);
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), "0");
  EXPECT_FALSE(press(charmCard(0, 1, "btnBuy")));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(shown(charmCard(0, 1, "txtInStock")), "In stock : 1");

  setCash(headphones->Cost - 1);
  ASSERT_TRUE(press(charmCard(0, 1, "btnBuy")));
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to buy this lucky charm");
  EXPECT_EQ(p->Cash, headphones->Cost - 1);
  EXPECT_EQ(p->getLuckyCharmQty(0), 1);
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  EXPECT_FALSE(opened("uiShop"));
  ASSERT_TRUE(opened("uiCash"));
  EXPECT_EQ(findObject("Canvas GUI/uiCash")->getComponent<uiCash>()->ParentId, 3);
  EXPECT_EQ(shown("uiCash/playerStatus/txtTotalCash"), std::to_string(headphones->Cost - 1));
  EXPECT_TRUE(tidy());
  buy("uiCash", 1);
  EXPECT_EQ(shown("uiMsgSuccessPurchase/txtProduct"), "Pile of cash");
  ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
  EXPECT_EQ(shown("uiCash/playerStatus/txtTotalCash"), std::to_string(headphones->Cost + 1999));
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiCash"));
  ASSERT_TRUE(opened("uiShop"));
  EXPECT_EQ(shown("uiShop/playerStatus/txtTotalCash"), std::to_string(headphones->Cost + 1999));
  ASSERT_TRUE(press(charmCard(0, 1, "btnBuy")));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(shown(charmCard(0, 1, "txtInStock")), "In stock : 2");

  // The grid is built again on the tab: charms in stock first.
  auto socks = GameLuckyCharms::getLuckyCharm(1);
  ASSERT_TRUE(press(charmCard(0, 2, "btnBuy")));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  EXPECT_EQ(p->getLuckyCharmQty(socks->Id), 1);
  ASSERT_TRUE(press("uiShop/tabCash"));
  ASSERT_TRUE(press("uiShop/tabLuckyCharms"));
  EXPECT_EQ(shown(charmCard(0, 1, "txtName")), headphones->Name);
  EXPECT_EQ(shown(charmCard(0, 2, "txtName")), socks->Name);
  EXPECT_EQ(shown(charmCard(1, 1, "txtName")), GameLuckyCharms::getLuckyCharm(2)->Name);
  restart();
  EXPECT_EQ(p->getLuckyCharmQty(0), 2);
  EXPECT_EQ(p->Cash, 1999 - socks->Cost);
}

}  // namespace
