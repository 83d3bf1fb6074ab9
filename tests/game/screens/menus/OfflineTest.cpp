/*
 * Boots the game either against an address where no service answers or against the test service
 * announcing version 1.30, and checks which screen opens and which buttons it offers. The
 * connection tests cut the service off before boot through the default address, then point the
 * running game's own remote at the real one, so that a later retry from the same screen succeeds.
 * The update tests take their version rules from the fixture and replace the application launcher,
 * so that opening the store page only records its address.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/sys/Application.h"
#include "screens/menus/uiOffline.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {
// Counts the captured lines that begin with the prefix: rfind from position 0 can match nowhere
// else, and each comparison adds 0 or 1.
int loggedPrefix(const std::string& prefix) {
  int n = 0;
  for (const auto& l : Log::captured()) n += l.rfind(prefix, 0) == 0;
  return n;
}

class Offline : public rdtest::ScreensTest {};

class NewVersion : public rdtest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Stands in for the system's way of opening a page: argv[1] is taken as the address, and at()
    // throws if a launch comes without one. Returning true reports the launch as done.
    Application::setLauncher([this](const std::vector<std::string>& argv) {
      urls.push_back(argv.at(1));
      return true;
    });
    storeAccount();
  }
  void TearDown() override {
    // The launcher holds this fixture's pointer, so it is replaced before the fixture is
    // destroyed.
    Application::setLauncher({});
    ScreensTest::TearDown();
  }
  // The conditional picks the field that receives "1.30": requiredVersion when mandatory is set,
  // latestVersion otherwise. The other field keeps its default, so a test meets one kind of update
  // at a time.
  rdserver::AccountRules rules() const override {
    rdserver::AccountRules r;
    r.storeUrl = "https://store.example/riffduel";
    (mandatory ? r.requiredVersion : r.latestVersion) = "1.30";
    return r;
  }
  bool mandatory = false;
  std::vector<std::string> urls;
};
class MandatoryUpdate : public NewVersion {
 protected:
  // Set in the constructor, which gtest runs before SetUp, so the flag already holds however early
  // the set-up asks for the rules.
  MandatoryUpdate() { mandatory = true; }
};
}  // namespace

TEST_F(Offline, ARefusedFirstConnectionIsRetriedUntilItAnswers) {
  RemoteAPI::DefaultAppUrl = kNoService;
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiOfflineFirstTime"); }));
  EXPECT_TRUE(opened("uiOfflineFirstTime/btnContinue"));
  EXPECT_FALSE(opened("uiOfflineFirstTime/txtFailed"));

  ASSERT_TRUE(press("uiOfflineFirstTime/btnContinue"));
  EXPECT_TRUE(opened("uiOfflineFirstTime/txtTryingToConnect"));
  EXPECT_FALSE(opened("uiOfflineFirstTime/btnContinue"));
  ASSERT_TRUE(waitFor([] { return opened("uiOfflineFirstTime/txtFailed"); }));
  EXPECT_FALSE(opened("uiOfflineFirstTime/txtTryingToConnect"));
  EXPECT_TRUE(opened("uiOfflineFirstTime/btnContinue"));
  // One line, although two attempts have failed by now: the one at boot and the retry.
  EXPECT_EQ(logged("connection failed!!"), 1);

  Game::API->Remote->AppUrl = svc->accountUrl();
  ASSERT_TRUE(press("uiOfflineFirstTime/btnContinue"));
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
  settle();
  EXPECT_FALSE(exists("uiOfflineFirstTime"));
  EXPECT_EQ(logged("connection success!!"), 1);
  // The retry does not send the first-launch report of the first connection.
  settle(1);
  // An absence proves little at once; the extra second gives a late report time to reach the log.
  EXPECT_EQ(loggedPrefix(" okFirstInstallLaunch"), 0);
}

TEST_F(Offline, AFailedLoginIsRetriedAndASuccessOpensTheMenuDirectly) {
  // The stored account is what leads the failed boot to uiOffline instead of the first-time
  // screen.
  storeAccount();
  RemoteAPI::DefaultAppUrl = kNoService;
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiOffline"); }));
  EXPECT_TRUE(opened("uiOffline/tryToLoginBtn"));
  EXPECT_TRUE(opened("uiOffline/playOfflineBtn"));
  EXPECT_FALSE(opened("uiOffline/txtLogin"));

  ASSERT_TRUE(press("uiOffline/tryToLoginBtn"));
  EXPECT_TRUE(opened("uiOffline/txtLogin"));
  EXPECT_FALSE(opened("uiOffline/tryToLoginBtn"));
  ASSERT_TRUE(waitFor([] { return opened("uiOffline/txtLoginFailed"); }));
  EXPECT_TRUE(opened("uiOffline/playOfflineBtn"));

  Game::API->Remote->AppUrl = svc->accountUrl();
  ASSERT_TRUE(press("uiOffline/tryToLoginBtn"));
  ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  settle();
  EXPECT_FALSE(exists("uiOffline"));
  // A login that succeeds on the retry skips the welcome-back screen that a successful login at
  // boot would show.
  EXPECT_FALSE(exists("uiWelcomeBack"));
  EXPECT_FALSE(Game::API->Offline);
}

TEST_F(Offline, PlayingOfflineGatesEveryMenuScreenButPractice) {
  storeAccount();
  RemoteAPI::DefaultAppUrl = kNoService;
  auto m = boot();
  ASSERT_TRUE(waitFor([] { return opened("uiOffline"); }));
  ASSERT_TRUE(press("uiOffline/playOfflineBtn"));
  settle();
  EXPECT_TRUE(Game::API->Offline);
  EXPECT_FALSE(exists("uiOffline"));
  ASSERT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(opened("uiMainMenu/uiGiftBtn"));
  EXPECT_FALSE(opened("uiMainMenu/uiSpecialOfferBtn"));

  // The controller's methods are called directly, so the gate is checked behind the menu's
  // buttons, whether or not a button is on show.
  void (*ops[])(uiMain&) = {[](uiMain& u) { u.showMap(); },
                            [](uiMain& u) { u.showShop(); },
                            [](uiMain& u) { u.showTournament(); },
                            [](uiMain& u) { u.showEquipment(false, 1); },
                            [](uiMain& u) { u.showBandMembers(false, 1); },
                            [](uiMain& u) { u.showConfig(); },
                            [](uiMain& u) { u.showHallOfFame(false); },
                            [](uiMain& u) { u.showBandEquipToPlay(); },
                            [](uiMain& u) { u.showDailyGift(); },
                            [](uiMain& u) { u.showQuests(); },
                            [](uiMain& u) { u.showNewQuest(nullptr); }};
  for (auto op : ops) {
    // Each round starts from the open menu; otherwise finding it closed afterwards would say
    // nothing about the call.
    m->showMainMenu(false);
    settle();
    op(*m);
    settle();
    EXPECT_TRUE(opened("uiOffline"));
    EXPECT_FALSE(opened("uiMainMenu"));
    // Leaves the offline screen again, or the next round could find the one this round opened.
    uiOffline::Instance->btnPlayOffline();
  }
  // Practice is not gated.
  m->showMainMenu(false);
  settle();
  ASSERT_TRUE(press("uiMainMenu/btnPractice"));
  settle();
  EXPECT_TRUE(opened("uiPractice"));
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_FALSE(opened("uiOffline"));
}

TEST_F(NewVersion, AnOptionalUpdateOpensTheStorePageOrContinuesToTheWelcomeBack) {
  boot();
  ASSERT_TRUE(waitFor([] { return opened("uiNewVersion"); }));
  EXPECT_TRUE(opened("uiNewVersion/txtOption"));
  EXPECT_TRUE(opened("uiNewVersion/btnContinue"));
  EXPECT_FALSE(opened("uiNewVersion/btnUpdateMandatory"));
  // Pressed twice because the screen stays open after a visit to the store: each press must launch
  // the page again.
  ASSERT_TRUE(press("uiNewVersion/btnUpdateOption"));
  ASSERT_TRUE(press("uiNewVersion/btnUpdateOption"));
  EXPECT_EQ(urls, (std::vector<std::string>{"https://store.example/riffduel", "https://store.example/riffduel"}));
  EXPECT_TRUE(exists("uiNewVersion"));
  ASSERT_TRUE(press("uiNewVersion/btnContinue"));
  settle();
  EXPECT_FALSE(exists("uiNewVersion"));
  EXPECT_TRUE(opened("uiWelcomeBack"));
  EXPECT_EQ(logged("continueWelcome!!"), 1);
}

TEST_F(MandatoryUpdate, AMandatoryUpdateHasNoWayForward) {
  boot();
  ASSERT_TRUE(waitFor([] { return opened("uiNewVersion"); }));
  EXPECT_TRUE(opened("uiNewVersion/txtMandatory"));
  EXPECT_FALSE(opened("uiNewVersion/btnContinue"));
  EXPECT_FALSE(opened("uiNewVersion/btnUpdateOption"));
  ASSERT_TRUE(press("uiNewVersion/btnUpdateMandatory"));
  EXPECT_EQ(urls.size(), 1u);
  // Time passes after the visit to the store, and the screen must still be there with nothing
  // opened behind it.
  settle();
  EXPECT_TRUE(opened("uiNewVersion"));
  EXPECT_FALSE(exists("uiWelcomeBack"));
}
