#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Prefs.h"
#include "engine/ui/InputField.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

namespace rdtest {

// A player on the real stage against the local account service, who reaches the profile, its dialogs and the
// hall of fame through the main menu as a player does.
class AccountTest : public ScreensTest {
 protected:
  // The game started on this device as far as the main menu (a stored account: the welcome-back screen first).
  void toMenu() {
    m = boot();
    ASSERT_TRUE(m);
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack") || opened("uiMainMenu"); }));
    if (opened("uiWelcomeBack")) {
      ASSERT_TRUE(welcomeBackToMenu());
    }
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
    p = GameAPI::player();
    ASSERT_TRUE(p);
  }
  void toProfile() {
    ASSERT_TRUE(press("uiMainMenu/btnConfig"));
    settle();
    ASSERT_TRUE(opened("uiConfig"));
  }
  // Saves and requests sent so far have been answered.
  void quiet() {
    auto remote = Game::API ? Game::API->Remote : nullptr;
    ASSERT_TRUE(remote);
    ASSERT_TRUE(waitFor([&] {
      for (auto* list : {&remote->Pending, &remote->Requests})
        for (auto& r : *list)
          if (!r->Done) return false;
      return true;
    }));
  }
  // The same device's game started anew (its data folder wiped first when `fresh`: another device).
  void restart(bool fresh) {
    quiet();
    if (fresh) eng::Prefs::deleteAll();
    eng::Headless::boot();
    m = boot();
    ASSERT_TRUE(m);
  }
  // The same device's game started anew while the service is away, played offline from the offline screen
  // up to the main menu.
  void restartOffline() {
    restart(false);
    ASSERT_TRUE(waitFor([] { return opened("uiOffline"); }));
    ASSERT_TRUE(press("uiOffline/playOfflineBtn"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    p = GameAPI::player();
  }

  static eng::Ref<eng::InputField> field(const std::string& path) {
    auto o = eng::findObject("Canvas GUI/" + path);
    return o ? o->getComponent<eng::InputField>() : eng::Ref<eng::InputField>();
  }
  // The text of a field a player can see (empty when it holds none).
  static std::string inField(const std::string& path) {
    EXPECT_TRUE(seen("Canvas GUI/" + path));
    auto f = field(path);
    return f ? f->text : "";
  }
  // What the player types into a field they can see, after emptying it as they would with the backspace key.
  static ::testing::AssertionResult typeInto(const std::string& path, const std::string& text, bool clear = true) {
    settle();
    auto seenIt = seen("Canvas GUI/" + path);
    if (!seenIt) return seenIt;
    auto f = field(path);
    if (!f) return ::testing::AssertionFailure() << path << " is no input field";
    if (clear)
      while (!f->text.empty()) f->backspace();
    f->type(text);
    return ::testing::AssertionSuccess();
  }
  // The two lines of the account dialogs' error box, as shown; then the box is closed by its button.
  std::pair<std::string, std::string> errorBox() {
    settle();
    std::pair<std::string, std::string> lines{shown("uiMsgBoxBandNameInvalid/txtError"),
                                              shown("uiMsgBoxBandNameInvalid/txtExp")};
    EXPECT_TRUE(tidy());
    EXPECT_TRUE(press("uiMsgBoxBandNameInvalid/btnClose"));
    settle();
    return lines;
  }
  // Waits out a dialog's request: its waiting label shows, then goes.
  static bool answered(const std::string& waitingLabel) {
    return waitFor([&] { return !opened(waitingLabel); });
  }
  // The recovery dialog's steps: a code asked for the address, up to the code step; then the code checked.
  void askRecoveryCode(const std::string& address) {
    ASSERT_TRUE(typeInto("uiLoadAccountByEmail/enterEmail/inputFieldEmail", address));
    ASSERT_TRUE(press("uiLoadAccountByEmail/enterEmail/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiLoadAccountByEmail/enterCode"); }));
    EXPECT_TRUE(tidy());
  }
  void checkRecoveryCode(const std::string& code) {
    ASSERT_TRUE(typeInto("uiLoadAccountByEmail/enterCode/inputFieldCode", code));
    ASSERT_TRUE(press("uiLoadAccountByEmail/enterCode/btnOk"));
    ASSERT_TRUE(answered("uiLoadAccountByEmail/enterCode/txtValidating"));
  }
  // An account of the service with this title, fame and total points (another player's device saved them).
  std::string otherPlayer(const std::string& title, int fame = 0, int points = 0) {
    std::string reply = svc->accounts().call("create_account/", {{"gameversion", "122"}});
    std::string rest = reply.substr(6);
    std::string unid = rest.substr(0, rest.find(';'));
    EXPECT_EQ(svc->accounts().call("set_band_name/", {{"unid", unid}, {"bname", GameAPI::NameEncode(title)}}),
              "ok;" + GameAPI::NameEncode(title));
    EXPECT_EQ(svc->accounts().call("set_fame/", {{"unid", unid}, {"fame", std::to_string(fame)}}), "ok");
    EXPECT_EQ(svc->accounts().call("set_total_points/", {{"unid", unid}, {"totalpoints", std::to_string(points)}}),
              "ok");
    return unid;
  }
  // Links `address` to the service's account `unid`, as its player did with the mailed code on their device.
  void linkAddress(const std::string& unid, const std::string& address) {
    auto& s = svc->accounts();
    EXPECT_EQ(s.call("set_email/", {{"unid", unid}, {"email", address}}), "ok");
    EXPECT_EQ(s.call("verify_emailcode_saveEmail/",
                     {{"unid", unid}, {"email", address}, {"emailcode", svc->lastCode(address)}}),
              "ok");
  }
  // A charm of the shop bought with cash (the first one unless told), from the main menu back to it.
  void buyCharm(int id = 0) {
    ASSERT_TRUE(press("uiMainMenu/btnShop"));
    ASSERT_TRUE(press("uiShop/tabLuckyCharms"));
    const std::string card = charmCard(id);
    ASSERT_FALSE(card.empty()) << GameLuckyCharms::getLuckyCharm(id)->Name;
    ASSERT_TRUE(press(card + "/btnBuy"));
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    ASSERT_TRUE(press("uiShop/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  }
  // The stock the shop shows on a charm's card, wherever the stock puts the card, from the main menu back to
  // it; -1 when no card shows the charm.
  int charmStockOnScreen(int id) {
    int qty = -1;
    if (!press("uiMainMenu/btnShop") || !press("uiShop/tabLuckyCharms")) return qty;
    const std::string card = charmCard(id);
    if (!card.empty()) {
      std::string stock = opened(card + "/txtInStock") ? shown(card + "/txtInStock") : "0";
      qty = std::stoi(stock.substr(stock.find(':') + 1));
    }
    EXPECT_TRUE(press("uiShop/btnClose"));
    EXPECT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    return qty;
  }
  // The card of the shop's charms tab that shows the charm, wherever the stock puts it; "" when none does.
  static std::string charmCard(int id) {
    const std::string name = GameLuckyCharms::getLuckyCharm(id)->Name;
    for (int k = 0; k < 2 * 10; ++k) {
      std::string card = "uiShop/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row" + std::to_string(k / 2) +
                         "/uiLuckyCharmCard2_" + std::to_string(k % 2 + 1);
      if (opened(card) && shown(card + "/txtName") == name) return card;
    }
    return "";
  }
  // The account as the service holds it, in the login layout (the band title at 6), once every save sent has
  // been answered.
  std::vector<std::string> onServiceRow(const std::string& unid) {
    quiet();
    return wwwRequest::split(svc->accounts().call("login/", {{"unid", unid}, {"platform", "android"}}));
  }
  // Where a line of the log would give away what the player typed.
  static ::testing::AssertionResult notLogged(const std::string& secret) {
    for (const auto& line : eng::Log::captured())
      if (line.find(secret) != std::string::npos) return ::testing::AssertionFailure() << "logged: " << line;
    return ::testing::AssertionSuccess();
  }

  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
