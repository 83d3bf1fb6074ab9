#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Object.h"
#include "engine/store/PurchaseService.h"
#include "services/Purchaser.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {
using eng::store::PurchaseFailure;
using eng::store::Service;

// A screen that starts purchases and hears their outcome.
class ShopScreen : public eng::Component {
 public:
  std::vector<std::string> told;
  void successfullPurchase(const std::string& name) { told.push_back("ok:" + name); }
  void successfullPurchase() { told.push_back("ok"); }
  void purchaseFailed(const std::string& text) { told.push_back("failed:" + text); }
};

class Purchases : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    eng::Headless::boot();
    Service::reset();
    Purchaser::resetStore();
    withProfile();
    purchaser = Purchaser::create();
    screen = eng::Object::create("shop")->addComponent<ShopScreen>();
  }
  void TearDown() override {
    purchaser.reset();
    Purchaser::resetStore();
    Service::reset();
    CatalogueTest::TearDown();
  }
  void ready() {
    purchaser->init();
    eng::Headless::step();
    ASSERT_EQ(purchaser->State, "initialized");
  }
  std::shared_ptr<Purchaser> purchaser;
  eng::Ref<ShopScreen> screen;
};

TEST_F(Purchases, CompletedPurchasesGrantTheirCashAndTellTheScreen) {
  ready();
  struct Case {
    const char* product;
    int cash;
    const char* told;
  } cases[] = {{"cash1", 2000, "ok:Pile of cash"},
               {"cash2", 8000, "ok:Stack of cash"},
               {"cash3", 30000, "ok:Briefcase of cash "}};
  for (const auto& c : cases) {
    int before = Game::API->Data->Cash;
    screen->told.clear();
    purchaser->BuyProductFromUIShop(c.product, screen);
    eng::Headless::step();
    EXPECT_EQ(Game::API->Data->Cash, before + c.cash) << c.product;
    EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(before + c.cash));
    EXPECT_EQ(screen->told, std::vector<std::string>{c.told});
  }
  int before = Game::API->Data->Cash;
  screen->told.clear();
  purchaser->BuyProductFromUISpecialPack1("specialpack1", screen);
  eng::Headless::step();
  EXPECT_EQ(Game::API->Data->Cash, before + 1000);
  EXPECT_EQ(screen->told, std::vector<std::string>{"ok"});
}

TEST_F(Purchases, ADeliveryRepeatedByTheStoreGrantsOnce) {
  ready();
  Service::behaviour().deliverTwice = true;
  int before = Game::API->Data->Cash;
  purchaser->BuyProductFromUICash("cash1", screen);
  eng::Headless::step();
  EXPECT_EQ(Game::API->Data->Cash, before + 2000);
  EXPECT_EQ(screen->told.size(), 1u);
}

TEST_F(Purchases, FailuresReachTheScreenWithTheirText) {
  ready();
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
    screen->told.clear();
    Service::behaviour().failNext = {c.reason};
    purchaser->BuyProductFromUICash("cash2", screen);
    eng::Headless::step();
    EXPECT_EQ(screen->told, std::vector<std::string>{std::string("failed:") + c.text});
  }
}

TEST_F(Purchases, AClosedScreenIsNotToldButTheCashIsGranted) {
  ready();
  int before = Game::API->Data->Cash;
  purchaser->BuyProductFromUIShop("cash2", screen);
  eng::destroy(&screen->gameObject());
  eng::Headless::step();
  EXPECT_EQ(Game::API->Data->Cash, before + 8000);
}

TEST_F(Purchases, NothingHappensBeforeTheStoreIsReadyOrForAnUnknownProduct) {
  purchaser->BuyProductFromUICash("cash1", screen);
  EXPECT_TRUE(eng::Log::contains("BuyProductID FAIL. Not initialized."));
  EXPECT_EQ(purchaser->getPriceString("cash1"), "");
  ready();
  EXPECT_EQ(purchaser->getPriceString("cash1"), "$0.99");
  EXPECT_EQ(purchaser->getPriceString("cash9"), "");
  purchaser->BuyProductFromUICash("cash9", screen);
  EXPECT_TRUE(eng::Log::contains(
      "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"));
  eng::Headless::step();
  EXPECT_TRUE(screen->told.empty());
  eng::store::Product odd;
  odd.definition.id = "mystery";
  int before = Game::API->Data->Cash;
  EXPECT_EQ(purchaser->ProcessPurchase(odd), eng::store::ProcessResult::Complete);
  EXPECT_EQ(Game::API->Data->Cash, before);
}

TEST_F(Purchases, AFailedSetUpKeepsItsReason) {
  Service::behaviour().initSucceeds = false;
  Service::behaviour().initFailure = eng::store::InitFailure::NoProductsAvailable;
  purchaser->init();
  EXPECT_EQ(purchaser->State, "initializing");
  eng::Headless::step();
  EXPECT_EQ(purchaser->State, "failed");
  EXPECT_EQ(purchaser->InitError, "NoProductsAvailable");
  EXPECT_FALSE(GameCash::isStoreInitialized());
}

}  // namespace
