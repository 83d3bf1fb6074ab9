#include <gtest/gtest.h>

#include <string>

#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameSongs.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "server/Sql.h"
#include "services/MirroredParts.h"
#include "tests/game/screens/account/AccountFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaneFingers.h"

using namespace eng;

namespace {

constexpr const char* kAddress = "singer@example.com";

// What a player has earned and bought: cash, fame and the first charm's stock.
struct Earned {
  int cash, fame, charms;
  bool operator==(const Earned&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Earned& e) {
  return o << "cash " << e.cash << ", fame " << e.fame << ", charms " << e.charms;
}

// A returning player with the starting band, whose account service goes away while the game runs (it
// crashed, or the network went) and comes back later. Whatever the player earns or pays for meanwhile is
// kept, on the screen and on the service.
class ServiceAway : public rdtest::AccountTest, protected rdtest::LaneFingers {
 protected:
  static constexpr float kLength = 12;  // seconds of the duel's song played

  void SetUp() override {
    AccountTest::SetUp();
    storeAccount();
    toMenu();
    hireStartingBand();
    quiet();
    song = GameSongs::getMusicData(10);
    fullLength = song->musicTotalTime;
    song->musicTotalTime = kLength;
  }
  void TearDown() override {
    if (song) song->musicTotalTime = fullLength;
    AccountTest::TearDown();
  }

  // A duel of song 10 from the main menu, every note hit on its lane, through the victory's boxes back home.
  void winDuel() {
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(press("uiWorldMap/pins/pin0"));
    ASSERT_TRUE(press("uiLocationDuelTour/chooseNbPlayers/btnDuel"));
    ASSERT_TRUE(press("uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song10/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
    ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
    ASSERT_TRUE(waitFor([] { return Game::songManager->Active && uiInGame::Instance; }));
    auto screen = uiInGame::Instance;
    fingersFor(*song, kLength);
    playTo(Game::songManager->IntroTime + kLength + 1);
    ASSERT_TRUE(waitFor([&] { return screen->settled(); }));
    ASSERT_EQ(screen->totalSuccessCount, notes);
    for (const char* button : {"uiVictory/btnOk", "uiWinFameMsgBox/btnClose", "uiWinCashMsgBox/btnOk"}) {
      std::string box = std::string(button).substr(0, std::string(button).find('/'));
      ASSERT_TRUE(waitFor([&] { return opened(box); })) << box;
      ASSERT_TRUE(press(button));
    }
    ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer") || opened("uiMainMenu"); }));
    if (opened("uiVictoryOffer")) {
      ASSERT_TRUE(press("uiVictoryOffer/btnNo"));
    }
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    settle();
  }

  // As the profile holds it.
  Earned now() const { return {p->Cash, p->FameLevel, p->getLuckyCharmQty(0)}; }
  // What the main menu and the shop show of it.
  Earned onScreen() {
    Earned e{std::stoi(shown("uiMainMenu/playerStatus2/txtTotalCash")),
             std::stoi(shown("uiMainMenu/playerStatus2/txtTotalFame")), -1};
    e.charms = charmStockOnScreen(0);
    return e;
  }
  // What the account service holds, once every save sent has been answered.
  Earned onService(const std::string& unid) {
    quiet();
    rdserver::Db db(svc->accounts().databasePath());
    rdserver::Stmt st(db.handle(), "SELECT cash, fame, lucky_charms FROM accounts WHERE unid=?1");
    st.bind(1, unid);
    if (!st.step()) return {-1, -1, -1};
    // One stock a charm, in the order of their ids: the first charm's comes first.
    std::string charms = st.text(2);
    int qty = charms.empty() ? 0 : std::stoi(charms.substr(0, charms.find('|')));
    return {static_cast<int>(st.integer(0)), static_cast<int>(st.integer(1)), qty};
  }
  // Another account of the service, with cash, fame, charms and the address `kAddress` of its own.
  std::string secondBand() {
    std::string other = otherPlayer("The Second Band", 7);
    EXPECT_EQ(svc->accounts().call("set_cash/", {{"unid", other}, {"cash", "900"}}), "ok");
    EXPECT_EQ(svc->accounts().call("set_lucky_charms/", {{"unid", other}, {"luckycharms", "0|2"}}), "ok");
    linkAddress(other, kAddress);
    return other;
  }
  static constexpr Earned kSecond{900, 7, 0};
  // The recovery dialog from the profile screen, for `kAddress`, up to the code checked.
  void loadSecondBand() {
    toProfile();
    ASSERT_TRUE(press("uiConfig/btnLoadAnotherAccount"));
    askRecoveryCode(kAddress);
    checkRecoveryCode(svc->lastCode(kAddress));
  }
  void closeProfile() {
    ASSERT_TRUE(press("uiConfig/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  }
  // The service refuses every call for the account `unid` as an unknown account's (its row is set aside),
  // or answers it again.
  void refuse(const std::string& unid, bool refused) {
    std::string aside = unid;
    aside[0] = aside[0] == 'f' ? 'e' : 'f';
    rdserver::Db db(svc->accounts().databasePath());
    rdserver::Stmt st(db.handle(), "UPDATE accounts SET unid=?1 WHERE unid=?2");
    st.bind(1, refused ? aside : unid).bind(2, refused ? unid : aside);
    st.run();
  }
  // Drum set 1 rented for five plays, from the main menu back to it.
  void rentDrums() {
    ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
    ASSERT_TRUE(waitFor([] { return opened("uiEquipment"); }));
    ASSERT_TRUE(press("uiEquipment/tabDrums"));
    ASSERT_TRUE(press("uiEquipment/tabToRent"));
    ASSERT_TRUE(press(entry("uiEquipment", "equipmentList", 1)));
    ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    ASSERT_TRUE(press("uiEquipment/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  }
  // The game started again on this device, up to the main menu.
  void restartToMenu() {
    restart(false);
    p = GameAPI::player();
    ASSERT_TRUE(welcomeBackToMenu());
    settle();
  }
  // Another install of the band `unid`, with a store of its own (its own prefs file, `name` telling it),
  // that knows only the account; the device's store is then that one. Returns its file.
  std::string otherInstall(const std::string& name, const std::string& unid) {
    quiet();
    const std::string file = rdtest::tempDir(name) + "/prefs.sqlite";
    eng::Prefs::open(file);
    eng::Prefs::deleteAll();
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"api-unid", unid},
                                     {"api-showed-welcome", "1"},
                                     {"api-showed-tutorial", "1"}})
      eng::Prefs::setString(key, value);
    eng::Prefs::flush();
    return file;
  }
  // The game of the install whose store is `file` started, up to the main menu.
  void startInstall(const std::string& file) {
    quiet();
    eng::Prefs::open(file);
    restartToMenu();
  }

  std::shared_ptr<MusicData> song;
  float fullLength = 0;
};

}  // namespace

TEST_F(ServiceAway, WhatThePlayerDidMeanwhileOutlivesTheNextStart) {
  const Earned start = now();
  svc->away();
  buyCharm();
  EXPECT_EQ(p->Cash, start.cash - GameLuckyCharms::getLuckyCharm(0)->Cost);
  winDuel();
  const Earned played = now();
  EXPECT_GT(played.fame, start.fame);
  EXPECT_GT(played.cash, start.cash - GameLuckyCharms::getLuckyCharm(0)->Cost);
  EXPECT_EQ(played.charms, start.charms + 1);
  EXPECT_GE(logged("errSetCash"), 1);

  svc->back();
  restartToMenu();
  EXPECT_EQ(now(), played);
  EXPECT_EQ(onScreen(), played);
  EXPECT_EQ(onService(p->Unid), played);

  // Sent once taken: the next start has nothing left to keep, and the service's values stand.
  restartToMenu();
  EXPECT_EQ(now(), played);
}

TEST_F(ServiceAway, ThePlayerWhoPlaysOfflineKeepsItThroughTheRetry) {
  svc->away();
  buyCharm();
  const Earned bought = now();
  ASSERT_NO_FATAL_FAILURE(restartOffline());
  EXPECT_EQ(now(), bought);
  // Every screen but practice waits for the service: its retry logs in again.
  ASSERT_TRUE(press("uiMainMenu/btnShop"));
  ASSERT_TRUE(opened("uiOffline"));
  svc->back();
  ASSERT_TRUE(press("uiOffline/tryToLoginBtn"));
  ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  settle();
  EXPECT_EQ(now(), bought);
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(bought.cash));
  EXPECT_EQ(onService(p->Unid), bought);
  // The run stays offline; the next start is online, with the same.
  restartToMenu();
  EXPECT_EQ(onScreen(), bought);
}

// The charm bought while the service was away belongs to this device's band; the band loaded by e-mail
// keeps what its own account holds, and the first band's account gets the charm.
TEST_F(ServiceAway, ABandLoadedByEmailIsNotGivenAnotherBandsUnsentParts) {
  const std::string first = p->Unid;
  const std::string other = secondBand();
  svc->away();
  buyCharm();
  const Earned bought = now();
  svc->back();

  loadSecondBand();
  ASSERT_TRUE(waitFor([] { return !exists("uiLoadAccountByEmail"); }));
  closeProfile();
  ASSERT_EQ(p->Unid, other);
  EXPECT_EQ(now(), kSecond);
  EXPECT_EQ(onScreen(), kSecond);
  EXPECT_EQ(onService(other), kSecond);
  EXPECT_EQ(onService(first), bought);

  restartToMenu();
  EXPECT_EQ(p->Unid, other);
  EXPECT_EQ(now(), kSecond);
}

// While the service refuses the first band's account, the charm it bought while the service was away cannot
// reach it: the second band is not loaded, and the device keeps the first with its purchase. Once its account
// answers again, the next start sends it there, and the second band then loads with nothing of the first's.
TEST_F(ServiceAway, ALeavingBandsUnsentPurchaseOutlivesALoadItsAccountRefuses) {
  const std::string first = p->Unid;
  const std::string other = secondBand();
  const Earned start = onService(first);
  svc->away();
  buyCharm();
  const Earned bought = now();
  svc->back();

  refuse(first, true);
  loadSecondBand();
  EXPECT_EQ(errorBox(), (std::pair<std::string, std::string>{"Network error", "try again"}));
  EXPECT_TRUE(sees("uiLoadAccountByEmail/enterCode/btnResend"));
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterCode/btnBack"));
  closeProfile();
  EXPECT_EQ(p->Unid, first);
  EXPECT_EQ(now(), bought);
  EXPECT_EQ(onScreen(), bought);
  EXPECT_EQ(onService(other), kSecond);
  refuse(first, false);
  EXPECT_EQ(onService(first), start);

  restartToMenu();
  EXPECT_EQ(p->Unid, first);
  EXPECT_EQ(now(), bought);
  EXPECT_EQ(onService(first), bought);

  loadSecondBand();
  ASSERT_TRUE(waitFor([] { return !exists("uiLoadAccountByEmail"); }));
  closeProfile();
  ASSERT_EQ(p->Unid, other);
  EXPECT_EQ(onScreen(), kSecond);
  EXPECT_EQ(onService(other), kSecond);
  EXPECT_EQ(onService(first), bought);
}

// The band plays on another install, with a store of its own, while this device's store keeps the lines it
// had. The next start here reads the account, and the device holds it from then on: a start after that
// without the service shows what the account holds.
TEST_F(ServiceAway, AfterALoginTheDeviceHoldsWhatTheAccountHolds) {
  const std::string here = eng::Prefs::path();
  const std::string unid = p->Unid;
  const Earned before = now();
  quiet();

  otherInstall("other-install", unid);
  restartToMenu();
  p->addCash(1000);
  buyCharm();
  rentDrums();
  const Earned played = now();
  ASSERT_NE(played, before);
  const auto row = onServiceRow(unid);

  eng::Prefs::open(here);
  restartToMenu();
  EXPECT_EQ(now(), played);
  // Every mirrored text the device keeps is the account's line (or, for a line the account never saved, what
  // the profile shows).
  auto expectHeld = [&](const char* when) {
    for (const MirroredPart& part : mirroredParts())
      for (int i = 0; i < part.textCount; ++i) {
        const auto& t = part.texts[i];
        const std::string& line = row.at(6 + t.loginField);
        EXPECT_EQ(eng::Prefs::getString(t.localKey), line.empty() ? t.read(*p) : line) << when << " " << t.localKey;
      }
  };
  expectHeld("online");

  quiet();
  svc->away();
  ASSERT_NO_FATAL_FAILURE(restartOffline());
  EXPECT_EQ(now(), played);
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(played.cash));
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalFame"), std::to_string(played.fame));
  for (const MirroredPart& part : mirroredParts())
    for (int i = 0; i < part.textCount; ++i) {
      const std::string& line = row.at(6 + part.texts[i].loginField);
      if (!line.empty()) {
        EXPECT_EQ(part.texts[i].read(*p), line) << part.texts[i].localKey;
      }
    }
  expectHeld("offline");
  svc->back();
}
// One band on two installs, each with a store of its own. The second buys Devil's tie while the service is
// away; the first buys Flying sneakers online meanwhile; then the second starts online. Nothing either did is
// lost: the band's row holds both charms and the cash less both prices, and the first install's next start
// shows that cash and both charms.
TEST_F(ServiceAway, OneBandOnTwoInstallsKeepsWhatEachBought) {
  constexpr int kTie = 3, kSneakers = 4;
  const std::string first = eng::Prefs::path();
  const std::string unid = p->Unid;
  const int cash = p->Cash;
  const int prices = GameLuckyCharms::getLuckyCharm(kTie)->Cost + GameLuckyCharms::getLuckyCharm(kSneakers)->Cost;
  const std::string second = otherInstall("second-install", unid);
  restartToMenu();

  svc->away();
  buyCharm(kTie);
  EXPECT_EQ(p->Cash, cash - GameLuckyCharms::getLuckyCharm(kTie)->Cost);
  svc->back();

  startInstall(first);
  buyCharm(kSneakers);
  EXPECT_EQ(p->getLuckyCharmQty(kTie), 0);
  quiet();

  startInstall(second);
  const auto row = onServiceRow(unid);
  EXPECT_EQ(row.at(7), std::to_string(cash - prices));
  const auto stocks = wwwRequest::split(row.at(13), '|');
  ASSERT_GT(stocks.size(), static_cast<size_t>(kSneakers)) << row.at(13);
  EXPECT_EQ(stocks[kTie], "1");
  EXPECT_EQ(stocks[kSneakers], "1");
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cash - prices));
  EXPECT_EQ(charmStockOnScreen(kTie), 1);
  EXPECT_EQ(charmStockOnScreen(kSneakers), 1);

  startInstall(first);
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cash - prices));
  EXPECT_EQ(charmStockOnScreen(kTie), 1);
  EXPECT_EQ(charmStockOnScreen(kSneakers), 1);
}
