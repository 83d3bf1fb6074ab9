/*
 * Plays the part of a game using the store: a Recorder listens, and each callback it gets becomes
 * one line of text. Tests set Service::behaviour() to choose how the store acts, start purchases
 * through the controller handed over at initialization, and step a frame to have the answers
 * delivered. Whole event lists are compared, so a delivery too many fails as surely as a missing
 * one. Rewarded videos are tested in the same way, with a callback instead of a listener.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/store/PurchaseService.h"
#include "engine/store/RewardedVideo.h"
#include "tests/support/Fixtures.h"

using namespace eng;
using namespace eng::store;

namespace {
struct Recorder : Listener {
  // Empty until OnInitialized has run, so a test must initialize and step before it starts a
  // purchase.
  std::shared_ptr<Controller> controller;
  std::vector<std::string> events;
  // What ProcessPurchase returns: Complete confirms the purchase, Pending leaves it open to be
  // delivered again.
  ProcessResult answer = ProcessResult::Complete;
  void OnInitialized(std::shared_ptr<Controller> c) override {
    controller = c;
    events.push_back("init");
  }
  void OnInitializeFailed(InitFailure r) override { events.push_back(std::string("initfail ") + toString(r)); }
  ProcessResult ProcessPurchase(const Product& p) override {
    events.push_back("bought " + p.definition.id + " " + p.transactionID);
    return answer;
  }
  void OnPurchaseFailed(const Product& p, PurchaseFailure r) override {
    events.push_back("failed " + p.definition.id + " " + toString(r));
  }
};

class Store : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The service and the videos keep static state. Resetting them stops one test's behaviour from
    // reaching the next, and lets every test count its transactions from T1.
    Service::reset();
    RewardedVideo::reset();
    rec = std::make_shared<Recorder>();
  }
  void TearDown() override {
    Service::reset();
    RewardedVideo::reset();
    EngineTest::TearDown();
  }
  void initStore() {
    Service::Initialize(rec, {{"cash1"}, {"cash2"}});
    Headless::step();
  }
  std::shared_ptr<Recorder> rec;
};

TEST_F(Store, SetUpIsAsynchronousAndCanFail) {
  // A price the store is told overrides the listed one; a product listed at none gets the default.
  Service::behaviour().prices = {{"cash1", "1,99 EUR"}};
  Service::Initialize(
      rec, {{"cash1", ProductType::Consumable, "$1.99"}, {"cash2", ProductType::Consumable, "$5.99"}, {"cash3"}});
  EXPECT_TRUE(rec->events.empty());
  Headless::step();
  // An assertion that stops the test, since the lines below use the controller, which is null if
  // initialization did not happen.
  ASSERT_EQ(rec->events, std::vector<std::string>{"init"});
  EXPECT_EQ(rec->controller->withID("cash1")->localizedPriceString, "1,99 EUR");
  EXPECT_EQ(rec->controller->withID("cash2")->localizedPriceString, "$5.99");
  EXPECT_EQ(rec->controller->withID("cash3")->localizedPriceString, "$0.99");
  // An unknown id gives null; the purchases below dereference the result directly because
  // initStore lists both ids.
  EXPECT_EQ(rec->controller->withID("none"), nullptr);

  // A listener of its own keeps this failure apart from the "init" already logged in rec.
  auto other = std::make_shared<Recorder>();
  Service::behaviour().initSucceeds = false;
  Service::behaviour().initFailure = InitFailure::AppNotKnown;
  Service::Initialize(other, {{"cash1"}});
  Headless::step();
  EXPECT_EQ(other->events, std::vector<std::string>{"initfail AppNotKnown"});
}

TEST_F(Store, EveryPurchaseHasItsOwnTransactionAndAConfirmedOneIsNeverDeliveredAgain) {
  initStore();
  // The store is told to deliver twice, yet each purchase is logged once because the listener
  // answers Complete.
  Service::behaviour().deliverTwice = true;
  rec->controller->InitiatePurchase(*rec->controller->withID("cash1"));
  rec->controller->InitiatePurchase(*rec->controller->withID("cash2"));
  Headless::step();
  EXPECT_EQ(rec->events, (std::vector<std::string>{"init", "bought cash1 T1", "bought cash2 T2"}));
}

TEST_F(Store, AnUnconfirmedPurchaseComesAgain) {
  initStore();
  Service::behaviour().deliverTwice = true;
  rec->answer = ProcessResult::Pending;
  rec->controller->InitiatePurchase(*rec->controller->withID("cash1"));
  Headless::step();
  // Both deliveries carry T1, and that repeated id is how a listener can tell them from two
  // purchases.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"init", "bought cash1 T1", "bought cash1 T1"}));
}

TEST_F(Store, APurchaseWhoseConfirmationGoesMissingComesAgain) {
  initStore();
  // The listener still answers Complete here. It sees the same events as with Pending, so its own
  // answer does not rule out a repeat.
  Service::behaviour().confirmationLost = true;
  rec->controller->InitiatePurchase(*rec->controller->withID("cash1"));
  Headless::step();
  EXPECT_EQ(rec->events, (std::vector<std::string>{"init", "bought cash1 T1", "bought cash1 T1"}));
}

TEST_F(Store, FailuresCarryTheirReason) {
  initStore();
  // Reasons are used up in order, one for each purchase.
  Service::behaviour().failNext = {PurchaseFailure::UserCancelled, PurchaseFailure::DuplicateTransaction};
  rec->controller->InitiatePurchase(*rec->controller->withID("cash1"));
  rec->controller->InitiatePurchase(*rec->controller->withID("cash2"));
  Headless::step();
  EXPECT_EQ(rec->events,
            (std::vector<std::string>{"init", "failed cash1 UserCancelled", "failed cash2 DuplicateTransaction"}));
}

TEST_F(Store, RewardedVideoResultsArriveInALaterFrame) {
  struct Case {
    bool ready;
    ShowResult next, expected;
  } cases[] = {{true, ShowResult::Finished, ShowResult::Finished},
               {true, ShowResult::Skipped, ShowResult::Skipped},
               {false, ShowResult::Finished, ShowResult::Failed}};
  for (const auto& c : cases) {
    // In the last case the video is not ready, so the result is Failed although Finished was set
    // as the next one.
    RewardedVideo::setReady(c.ready);
    RewardedVideo::setNextResult(c.next);
    EXPECT_EQ(RewardedVideo::IsReady("rewardedVideo"), c.ready);
    int calls = 0;
    ShowResult got{};
    // The callback writes to locals of this loop pass, so it has to arrive within the steps below.
    RewardedVideo::Show("rewardedVideo", [&](ShowResult r) {
      ++calls;
      got = r;
    });
    EXPECT_EQ(calls, 0);
    Headless::step(1.0f / 60, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
