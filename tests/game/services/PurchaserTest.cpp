/*
 * Drives purchases through a headless store and checks both what the player is granted and what
 * the asking screen is told. A test calls one of the Buy methods, which only starts the purchase;
 * the store's answer comes with the next eng::Headless::step(), and cash, saved values and
 * recorded messages are compared after it. Some tests skip the store and call ProcessPurchase
 * themselves, as if it delivered something nobody had asked for in this run. The store service and
 * the purchaser's store are static and shared by the tests, so both are reset around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/store/PurchaseService.h"
#include "services/Purchaser.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {
using eng::store::PurchaseFailure;
using eng::store::Service;

// A screen that starts purchases and hears their outcome.
class ShopScreen : public eng::Component {
 public:
  // Kept in order with an ok or failed prefix, so one comparison of the whole list checks the kind
  // of outcome, its text and that it was told exactly once.
  std::vector<std::string> told;
  // A shop purchase is expected to arrive here with the product's name, the special pack in the
  // overload without arguments.
  void successfullPurchase(const std::string& name) { told.push_back("ok:" + name); }
  void successfullPurchase() { told.push_back("ok"); }
  void purchaseFailed(const std::string& text) { told.push_back("failed:" + text); }
};

class Purchases : public rdtest::CatalogueTest {
 protected:
  // The static store is reset before the purchaser is created, so no test starts with a store set
  // up by an earlier one. init() is left to the tests, since some need a purchaser that is not
  // ready.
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
  // init() only begins the set-up; the state becomes "initialized" when the following step brings
  // the store's answer, so both calls are needed before a purchase can start.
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
  // The texts are compared whole, so the blank that ends the third one counts.
  struct Case {
    const char* product;
    int cash;
    const char* told;
  } cases[] = {{"cash1", 2000, "ok:Pile of cash"},
               {"cash2", 8000, "ok:Stack of cash"},
               {"cash3", 30000, "ok:Briefcase of cash "}};
  for (const auto& c : cases) {
    // Read again in each pass because the cash adds up: the saved value is the total after the
    // grant, not the amount of the pack.
    int before = Game::API->Data->Cash;
    screen->told.clear();
    purchaser->BuyProductFromUIShop(c.product, screen);
    eng::Headless::step();
    EXPECT_EQ(Game::API->Data->Cash, before + c.cash) << c.product;
    EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(before + c.cash));
    EXPECT_EQ(screen->told, std::vector<std::string>{c.told});
  }
}

// What the pack holds is kept when its purchase starts and granted with the store's answer, whether the
// screen that drew it is still there or not; a kept text that does not read brings the pack's cash only.
TEST_F(Purchases, TheSpecialPackGrantsWhatWasKeptWhenItsPurchaseStarted) {
  ready();
  SpecialPackContents pack;
  // The kept text is the four members in this order, then the instruments of types 1, 2 and 3,
  // then the charm: 4,9,14,3 then 4,10,14 then 17.
  pack.Members = {4, 9, 14, 3};
  pack.Instruments = {4, 10, 14};
  pack.LuckyCharm = 17;
  PlayerData& p = *Game::API->Data;
  GameBandMembers::getMember(9)->addContract(3);  // twenty plays: more than the pack's ten, kept
  // The second pass buys the same pack again. Members and instruments still end at ten plays, so
  // the pack brings a contract up to ten rather than adding to it, while cash and charms do add
  // up: 1000 and 10 each time.
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "screen closed before the answer" : "screen open");
    int cash = p.Cash, charms = p.getLuckyCharmQty(17);
    auto asked = screen.pin();  // what it was told, read after it is gone
    purchaser->BuyProductFromUISpecialPack1("specialpack1", screen, pack);
    EXPECT_EQ(eng::Prefs::getString(Purchaser::kSpecialPackKey), "4,9,14,3,4,10,14,17");
    // Destroyed between the request and the step, so the answer finds no screen and the grant has
    // to come from the kept text.
    if (closed) eng::destroy(&screen->gameObject());
    eng::Headless::step();
    EXPECT_EQ(p.Cash, cash + 1000);
    for (int id : pack.Members) {
      EXPECT_TRUE(p.hasBandMember(id)) << id;
      EXPECT_EQ(GameBandMembers::getMember(id)->CurContract.TimesLeft, id == 9 ? 20 : 10) << id;
    }
    for (int type = 1; type <= 3; ++type) {
      EXPECT_TRUE(p.hasEquipment(type, pack.Instruments[type - 1])) << type;
      EXPECT_EQ(GameEquipment::getEquipment(type, pack.Instruments[type - 1])->CurContract.TimesLeft, 10);
    }
    EXPECT_EQ(p.getLuckyCharmQty(17), charms + 10);
    EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(p.Cash));
    EXPECT_EQ(asked->told, closed ? std::vector<std::string>{} : std::vector<std::string>{"ok"});
    // The closed pass destroys its screen, so each pass ends by making a new one for whatever
    // follows.
    screen = eng::Object::create("pack")->addComponent<ShopScreen>();
  }
  // In turn: nothing at all, one number short, eight numbers with other members, an instrument 99,
  // and a letter in the charm's place. Each must leave the charms as they were and still bring
  // 1000 cash.
  for (const char* kept : {"", "4,9,14,3,4,10,14", "1,0,2,3,4,10,14,17", "4,9,14,3,4,10,99,17", "4,9,14,3,4,10,14,x"}) {
    SCOPED_TRACE(kept);
    eng::Prefs::setString(Purchaser::kSpecialPackKey, kept);
    int cash = p.Cash, charms = p.getLuckyCharmQty(17);
    eng::store::Product delivered;
    delivered.definition.id = "specialpack1";
    // Each delivery gets its own transaction id, so none can pass for a repeat of the one before
    // and be skipped.
    delivered.transactionID = std::string("late-") + kept;
    // Delivered directly, because a Buy call would write the key again and replace the text under
    // test.
    purchaser->ProcessPurchase(delivered);
    EXPECT_EQ(p.Cash, cash + 1000);
    EXPECT_EQ(p.getLuckyCharmQty(17), charms);
  }
}

TEST_F(Purchases, ADeliveryRepeatedByTheStoreGrantsOnce) {
  ready();
  // With its confirmation lost the store delivers a second time within the same step: two
  // deliveries are counted, but 2000 cash and one message must be all that comes of them.
  Service::behaviour().confirmationLost = true;
  int before = Game::API->Data->Cash;
  purchaser->BuyProductFromUICash("cash1", screen);
  eng::Headless::step();
  EXPECT_EQ(Service::deliveredTransactions().size(), 2u);
  EXPECT_EQ(Game::API->Data->Cash, before + 2000);
  EXPECT_EQ(screen->told.size(), 1u);
}

TEST_F(Purchases, FailuresReachTheScreenWithTheirText) {
  ready();
  using F = PurchaseFailure;
  // The last reason has no text of its own; the screen must still be told, and records just
  // "failed:".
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
    // Set anew in every pass, before the purchase starts, so that each purchase meets the reason
    // of its own row.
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

// A purchase that cannot start is a failure the screen hears at once, with its text; an unknown product that
// the store delivers grants nothing and is a failure too.
TEST_F(Purchases, APurchaseThatCannotStartIsAFailureWithItsText) {
  // There is no ready() and no step here: the refusal must come from within the call itself.
  purchaser->BuyProductFromUICash("cash1", screen);
  EXPECT_TRUE(eng::Log::contains("BuyProductID FAIL. Not initialized."));
  EXPECT_EQ(screen->told, std::vector<std::string>{"failed:Purchasing Unavailable"});
  EXPECT_EQ(purchaser->getPriceString("cash1"), "");
  ready();
  // Each product is listed at its catalogue price.
  EXPECT_EQ(purchaser->getPriceString("cash1"), "$1.99");
  EXPECT_EQ(purchaser->getPriceString("specialpack1"), "$6.99");
  EXPECT_EQ(purchaser->getPriceString("cash9"), "");
  int before = Game::API->Data->Cash;
  // The store is dropped and set up again after cash3 is made unavailable, so that the new set-up
  // sees the change. cash9 has no listing at all, as its empty price above shows; both get the
  // same text.
  Service::setUnavailable("cash3", true);
  Purchaser::resetStore();
  purchaser->init();
  eng::Headless::step();
  for (const char* product : {"cash9", "cash3"}) {
    SCOPED_TRACE(product);
    screen->told.clear();
    purchaser->BuyProductFromUIShop(product, screen);
    EXPECT_EQ(screen->told, std::vector<std::string>{"failed:Product Unavailable"});
  }
  EXPECT_TRUE(eng::Log::contains(
      "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"));
  // Gives a purchase that was started by mistake the chance to arrive before the cash is compared.
  eng::Headless::step();
  EXPECT_EQ(Game::API->Data->Cash, before);

  screen->told.clear();
  purchaser->BuyProductFromUICash("mystery", screen);
  eng::store::Product odd;
  odd.definition.id = "mystery";
  // The delivery is answered with Complete although nothing is granted. The screen ends with two
  // failures: one from the refused Buy call, one from this delivery.
  EXPECT_EQ(purchaser->ProcessPurchase(odd), eng::store::ProcessResult::Complete);
  EXPECT_EQ(Game::API->Data->Cash, before);
  EXPECT_EQ(screen->told, (std::vector<std::string>{"failed:Product Unavailable", "failed:Product Unavailable"}));
}

// A screen hears the outcome of the product it asked for only: a purchase of another one that the store
// delivers meanwhile (left from an earlier run) is granted and told to nobody.
TEST_F(Purchases, AScreenHearsOnlyTheOutcomeOfItsOwnProduct) {
  ready();
  int before = Game::API->Data->Cash;
  // An empty pack is enough here, since only its 1000 cash is checked: 2000 from the old cash1
  // purchase, then 3000 in total after the step.
  purchaser->BuyProductFromUISpecialPack1("specialpack1", screen, SpecialPackContents{});
  eng::store::Product old;
  old.definition.id = "cash1";
  old.transactionID = "from-an-earlier-run";
  purchaser->ProcessPurchase(old);
  EXPECT_EQ(Game::API->Data->Cash, before + 2000);
  EXPECT_TRUE(screen->told.empty());
  eng::Headless::step();
  EXPECT_EQ(Game::API->Data->Cash, before + 3000);
  EXPECT_EQ(screen->told, std::vector<std::string>{"ok"});
}

TEST_F(Purchases, AFailedSetUpKeepsItsReason) {
  // The outcome has to be chosen before init(). The state stays "initializing" until the step, and
  // only then turns to "failed" with the reason's name kept in InitError.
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
