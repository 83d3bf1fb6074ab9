#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogues/GameEquipment.h"
#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "services/GameAPI.h"
#include "services/MirroredParts.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "tests/game/services/RemoteFixture.h"

namespace {
using rdtest::Outcome;

constexpr const char* kNoService = "https://127.0.0.1:9/";

class Unsent : public rdtest::RemoteTest {
 protected:
  PlayerData& d() { return *api->Data; }
  // The game started again: nothing of the progress in memory but the account id, then the login.
  void restartAndLogin() {
    const std::string unid = d().Unid;
    d().init();
    d().Unid = unid;
    Outcome o;
    remote->login(o.cb());
    await(o);
    ASSERT_EQ(*o.code, "ok");
  }
  // Each of `parts` reads on the service as the device keeps it.
  void expectServiceHoldsTheDevicesParts(const std::string& unid, const std::vector<Mirrored>& parts) {
    auto account = onService(unid);
    ASSERT_GE(account.size(), 22u);
    for (Mirrored part : parts) {
      const MirroredPart& p = mirroredPart(part);
      for (int i = 0; i < p.textCount; ++i)
        EXPECT_EQ(account[6 + p.texts[i].loginField], eng::Prefs::getString(p.texts[i].localKey)) << p.path;
    }
  }
  std::vector<Mirrored> marked() const { return api->Local->unsent(api->Data->Unid); }
  // The mirror calls on their way, in the order they were made.
  std::vector<std::string> onTheWay() const {
    std::vector<std::string> paths;
    for (auto* list : {&remote->Requests, &remote->Pending})
      for (auto& r : *list)
        if (!r->Done && r->URL.find("/set_") != std::string::npos)
          paths.push_back(r->URL.substr(r->URL.rfind('/', r->URL.size() - 2) + 1));
    return paths;
  }
};

// The service goes away, the player buys and wins; at the next login those parts keep the device's values and
// go to the service again, in the mirror's order, while a part the service took follows the account (here
// changed from another device).
TEST_F(Unsent, WhatTheServiceNeverTookOutlivesTheNextLoginAndIsSentAgain) {
  start();
  newAccount();
  const std::string unid = d().Unid;
  d().addFame(40);
  settle();
  EXPECT_TRUE(marked().empty());

  remote->AppUrl = kNoService;
  d().addCash(500);
  d().addLuckyCharm(3, 2);
  d().winBattle(2);
  d().addEquipment(*GameEquipment::getEquipment(1, 3), 1);
  settle();
  EXPECT_EQ(marked(),
            (std::vector<Mirrored>{Mirrored::Cash, Mirrored::Equipment, Mirrored::LuckyCharms, Mirrored::WonBattles}));
  const int cash = d().Cash;
  const std::string charms = d().outputLuckyCharms(), guitars = d().outputGuitars(),
                    modes = d().outputNbWinBattlesOnMode();
  ASSERT_EQ(svc->accounts().call("set_fame/", {{"unid", unid}, {"fame", "90"}}).rfind("ok", 0), 0u);

  remote->AppUrl = svc->accountUrl();
  restartAndLogin();
  EXPECT_EQ(d().Cash, cash);
  EXPECT_EQ(d().outputLuckyCharms(), charms);
  EXPECT_EQ(d().outputGuitars(), guitars);
  EXPECT_EQ(d().NbWonBattles, 1);
  EXPECT_EQ(d().outputNbWinBattlesOnMode(), modes);
  EXPECT_EQ(d().FameLevel, 90);
  EXPECT_EQ(onTheWay(),
            (std::vector<std::string>{"set_cash/", "set_equipment/", "set_lucky_charms/", "set_won_battles/"}));
  // The device's store holds what the profile now has: the account's texts where it has them, but for the
  // parts the device keeps its own of.
  const std::vector<Mirrored> kept = {Mirrored::Cash, Mirrored::Equipment, Mirrored::LuckyCharms, Mirrored::WonBattles};
  const auto account = onService(unid);
  for (const MirroredPart& p : mirroredParts())
    for (int i = 0; i < p.textCount; ++i) {
      const std::string stored = eng::Prefs::getString(p.texts[i].localKey);
      const std::string& line = account.at(6 + p.texts[i].loginField);
      EXPECT_EQ(stored, p.texts[i].read(d())) << p.texts[i].localKey;
      if (std::find(kept.begin(), kept.end(), p.id) == kept.end() && !line.empty()) {
        EXPECT_EQ(stored, line) << p.texts[i].localKey;
      }
    }
  EXPECT_EQ(eng::Prefs::getString("api-fff"), "90");
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(cash));

  settle();
  EXPECT_TRUE(marked().empty());
  expectServiceHoldsTheDevicesParts(unid, kept);
}

// A mark goes only with the service's "ok" to the newest save of the part: not with the answer to an older
// one still followed by a newer, and not with a refusal.
TEST_F(Unsent, OnlyTheServicesOkToTheNewestSaveTakesTheMarkAway) {
  rdtest::ScriptedServer server;
  server.on("/set_cash/", 200, "ok", 300);
  server.on("/set_fame/", 200, "err;e02;invalid field fame");
  remote->AppUrl = server.url("/");
  d().Unid = "someone";
  d().addCash(1);
  d().addCash(2);
  d().addFame(3);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return server.hits("/set_cash/") == 2; }));
  EXPECT_EQ(marked(), (std::vector<Mirrored>{Mirrored::Cash, Mirrored::Fame}));
  settle();
  EXPECT_EQ(marked(), (std::vector<Mirrored>{Mirrored::Fame}));
  EXPECT_NE(server.lastBody("/set_cash/").find("cash=203"), std::string::npos) << server.lastBody("/set_cash/");
}

// The marks belong to the account that made them: an account loaded by e-mail gets its own progress, never
// the parts another account left unsent on this device; those reach their own account before it is left.
TEST_F(Unsent, AnAccountLoadedByEmailIsNotGivenAnotherAccountsUnsentParts) {
  start();
  newAccount();
  const std::string other = d().Unid;
  d().addCash(700);
  d().addLuckyCharm(1, 1);
  Outcome linked, confirmed;
  remote->setEmail("other@example.com", linked.cb());
  await(linked);
  remote->verifyCodeChangeEmail(svc->lastCode("other@example.com"), "other@example.com", confirmed.cb());
  await(confirmed);
  ASSERT_EQ(*confirmed.code, "ok");
  settle();

  d().init();
  d().Unid.clear();
  newAccount();
  const std::string mine = d().Unid;
  remote->AppUrl = kNoService;
  d().addCash(300);
  d().addLuckyCharm(2, 1);
  settle();
  ASSERT_EQ(marked().size(), 2u);
  const int myCash = d().Cash;

  remote->AppUrl = svc->accountUrl();
  Outcome sent, loaded;
  remote->sendCodeByEmail("other@example.com", sent.cb());
  await(sent);
  remote->verifyCodeForEmail(svc->lastCode("other@example.com"), "other@example.com", loaded.cb());
  await(loaded);
  ASSERT_EQ(*loaded.code, "ok");
  EXPECT_EQ(d().Unid, other);
  EXPECT_EQ(d().Cash, 900);
  EXPECT_EQ(d().getLuckyCharmQty(2), 0);
  // The left account had what it had not sent before the other was loaded.
  EXPECT_EQ(onService(mine).at(7), std::to_string(myCash));
  EXPECT_EQ(onService(mine).at(13).rfind("0|0|1", 0), 0u) << onService(mine).at(13);
  EXPECT_TRUE(onTheWay().empty());
  EXPECT_TRUE(api->Local->unsent(mine).empty());
  EXPECT_TRUE(marked().empty());
  settle();
  EXPECT_EQ(onService(other).at(7), "900");
}

// Saves made while the account is still being made are not lost: they go with the account once it is there.
TEST_F(Unsent, PartsSavedBeforeTheAccountExistedGoWithIt) {
  start();
  d().addCash(50);
  EXPECT_TRUE(eng::Log::contains("set_cash/ not sent: no account"));
  newAccount();
  settle();
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(onService(d().Unid).at(7), std::to_string(d().Cash));
}

// A device text that no longer reads does not block the login: the account's own parts are taken.
TEST_F(Unsent, AnUnreadableDeviceTextGivesWayToTheAccount) {
  start();
  newAccount();
  d().addCash(25);
  settle();
  const int cash = d().Cash;
  api->Local->markUnsent(Mirrored::Cash);
  eng::Prefs::setString("api-ccc", "lots");
  eng::Prefs::flush();
  restartAndLogin();
  EXPECT_EQ(d().Cash, cash);
  EXPECT_TRUE(eng::Log::contains("unsent parts on this device do not read; the account's are taken"));
  EXPECT_TRUE(onTheWay().empty());
}

// A save the service took while a newer one of the part waited is what the account holds: the newer one, lost
// on its way, is counted from it at the next login, and another install's spend meanwhile stays.
TEST_F(Unsent, WhatTheServiceTookOfAPartIsWhatTheDevicesChangeIsCountedFrom) {
  start();
  newAccount();
  const std::string unid = d().Unid;
  d().addCash(1);  // taken
  d().addCash(2);  // waits for it, then finds no service
  remote->AppUrl = kNoService;
  settle();
  ASSERT_EQ(marked(), std::vector<Mirrored>{Mirrored::Cash});
  ASSERT_EQ(onService(unid).at(7), "201");
  ASSERT_EQ(svc->accounts().call("set_cash/", {{"unid", unid}, {"cash", "151"}}), "ok");

  remote->AppUrl = svc->accountUrl();
  restartAndLogin();
  EXPECT_EQ(d().Cash, 153);
  settle();
  EXPECT_EQ(onService(unid).at(7), "153");
  EXPECT_TRUE(marked().empty());
}

// A mark whose save the account already holds (its "ok" was lost) goes at the next login, and nothing is sent.
TEST_F(Unsent, AMarkTheAccountAlreadyHoldsGoesWithoutASend) {
  start();
  newAccount();
  d().addCash(25);
  settle();
  api->Local->markUnsent(Mirrored::Cash);
  eng::Prefs::flush();
  restartAndLogin();
  EXPECT_EQ(d().Cash, 225);
  EXPECT_TRUE(onTheWay().empty());
  EXPECT_TRUE(marked().empty());
}

}  // namespace
