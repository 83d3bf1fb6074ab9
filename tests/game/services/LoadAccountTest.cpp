#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/sys/Prefs.h"
#include "services/GameAPI.h"
#include "services/MirroredParts.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "tests/game/services/RemoteFixture.h"

namespace {
using rdtest::Outcome;

constexpr const char* kAddress = "second@example.com";
constexpr const char* kNoService = "https://127.0.0.1:9/";

// Every text of a mirrored part by its local key, as the profile writes it now.
std::map<std::string, std::string> textsOf(const PlayerData& d) {
  std::map<std::string, std::string> texts;
  for (const MirroredPart& p : mirroredParts())
    for (int i = 0; i < p.textCount; ++i) texts[p.texts[i].localKey] = p.texts[i].read(d);
  return texts;
}
std::map<std::string, std::string> storedTexts() {
  std::map<std::string, std::string> texts;
  for (const MirroredPart& p : mirroredParts())
    for (int i = 0; i < p.textCount; ++i) texts[p.texts[i].localKey] = eng::Prefs::getString(p.texts[i].localKey);
  return texts;
}

// This device's band A has played: a guitar rented and upgraded, a member hired onto the stage, charms, a
// quest, wins, a worn charm and a device-only history. Band B is another account of the service, with an
// address, a line-up of its own and most parts never saved.
class LoadAccount : public rdtest::RemoteTest {
 protected:
  PlayerData& d() { return *api->Data; }
  void SetUp() override {
    RemoteTest::SetUp();
    newDevice = textsOf(d());
  }
  void playBandA() {
    d().addCash(400);
    d().addEquipment(*GameEquipment::getEquipment(1, 2), 2);
    GameEquipment::getEquipment(1, 2)->setEquipmentLevel(3);
    api->saveEquipment();
    d().doEquip(1, 2);
    d().addBandMember(*GameBandMembers::getMember(5), 0);
    d().putMemberOnStage(2, 5);
    d().addLuckyCharm(4, 3);
    d().wearLuckyCharm(4);
    d().addQuest(std::make_shared<QuestData>(7, "Hire a new drummer.", 50, -1, -1, -1, -1, -1, -1, 4, -1, -1));
    d().winBattle(3);
    d().addNotesStats(1, 2, 3, 4, 2);
    d().saveConsecutiveBattleResults(true);
    d().addToLastPlayerIds("someone-else");
  }
  // B's singer SCARLET (4) on stage at level 3; TIFFANY (1) hired but no guitarist marked on stage.
  static constexpr const char* kBandB =
      "1?1?2?3|1?2?2?4|0?1?0|0?1?0|2?3?2?6|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|"
      "0?1?0|0?1?0|0?1?0|0?1?0";
  std::string accountB() {
    auto& s = svc->accounts();
    std::string reply = s.call("create_account/", {{"gameversion", "122"}});
    std::string rest = reply.substr(6);
    std::string unid = rest.substr(0, rest.find(';'));
    EXPECT_EQ(s.call("set_cash/", {{"unid", unid}, {"cash", "140"}}), "ok");
    EXPECT_EQ(s.call("set_band_member/", {{"unid", unid}, {"bandmembers", kBandB}}), "ok");
    EXPECT_EQ(s.call("set_email/", {{"unid", unid}, {"email", kAddress}}), "ok");
    EXPECT_EQ(s.call("verify_emailcode_saveEmail/",
                     {{"unid", unid}, {"email", kAddress}, {"emailcode", svc->lastCode(kAddress)}}),
              "ok");
    return unid;
  }
  void loadByEmail(const std::string& expectCode = "ok") {
    Outcome sent, loaded;
    remote->sendCodeByEmail(kAddress, sent.cb());
    await(sent);
    remote->verifyCodeForEmail(svc->lastCode(kAddress), kAddress, loaded.cb());
    await(loaded);
    ASSERT_EQ(*loaded.code, expectCode);
  }
  std::map<std::string, std::string> newDevice;
};

// What B's account does not fill is a new device's, never A's: holdings, levels and contracts of the rows,
// the line-up and the worn charm. The device's store then holds B, part by part; what only the device keeps
// stays, and A's account keeps A's.
TEST_F(LoadAccount, AnAccountLoadedByEmailStartsFromANewDevicesDefaults) {
  start();
  newAccount();
  const std::string a = d().Unid;
  playBandA();
  settle();
  const auto bandA = textsOf(d());
  const std::string notes = d().outputNotesGoodPro(), runs = d().outputConsecutiveBattleResults();
  const std::string b = accountB();

  loadByEmail();
  EXPECT_EQ(d().Unid, b);
  EXPECT_EQ(d().Email, kAddress);
  auto expected = newDevice;
  expected["api-ccc"] = "140";
  expected["api-band-members"] = kBandB;
  EXPECT_EQ(textsOf(d()), expected);
  EXPECT_EQ(storedTexts(), expected);
  EXPECT_EQ(eng::Prefs::getString("api-unid"), b);
  auto guitar = GameEquipment::getEquipment(1, 2);
  EXPECT_EQ(guitar->Level, 1);
  EXPECT_EQ(guitar->CurContract.Type, 0);
  EXPECT_EQ(GameBandMembers::getMember(5)->CurContract.Type, 0);
  EXPECT_EQ(GameBandMembers::getMember(4)->Level, 3);
  EXPECT_EQ(d().CurrentlyEquiped, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(d().CurrentlyOnBand, (std::array<int, 4>{4, 1, 2, 3}));
  EXPECT_EQ(d().LuckyCharmId, -1);
  EXPECT_TRUE(d().CurQuests.empty());
  // The device's own history stays.
  EXPECT_EQ(d().outputNotesGoodPro(), notes);
  EXPECT_EQ(d().outputConsecutiveBattleResults(), runs);
  EXPECT_EQ(d().LastPlayerIds, std::vector<std::string>{"someone-else"});

  // A rent now saves B's line with only B's guitar on it.
  d().addEquipment(*GameEquipment::getEquipment(1, 1), 0);
  settle();
  EXPECT_EQ(onService(b).at(9), d().outputGuitars());
  EXPECT_EQ(onService(b).at(9).find("1,3,2,10"), std::string::npos) << onService(b).at(9);
  EXPECT_EQ(onService(b).at(12), kBandB);
  EXPECT_EQ(onService(a).at(9), bandA.at("api-guitars"));
  EXPECT_EQ(onService(a).at(12), bandA.at("api-band-members"));
  EXPECT_EQ(onService(a).at(13), bandA.at("api-lucky-charms"));
}

// A recovery reply that does not read changes nothing: not the profile, not the rows, not the store.
TEST_F(LoadAccount, ARecoveryReplyThatDoesNotReadLeavesTheDeviceAsItWas) {
  const char* bodies[] = {
      "ok;;;;;;other;Band;140;0",
      "ok;;;;;;other;Band;140;0;;;;;bad;;;0;;;;0;x@example.com",
      "ok;;;;;;other;Band;140;0;1,2,2,5|1,4,2,9;;;2?1?0|0?1?0|0?1?0|0?1?0|2?1?0;;;;0;;;;0;x@example.com",
      "ok;;;;;;;Band;140;0;;;;;;;;0;;;;0;x@example.com",
  };
  remote->AppUrl = kNoService;
  d().Unid = "device-band";
  playBandA();
  api->saveProfile();
  const auto before = textsOf(d());
  const auto stored = storedTexts();
  const auto lineUp = d().CurrentlyOnBand;
  for (const char* body : bodies) {
    rdtest::ScriptedServer server;
    server.on("/verify_emailcode/", 200, body);
    remote->AppUrl = server.url("/");
    Outcome loaded;
    remote->verifyCodeForEmail("123456", kAddress, loaded.cb());
    await(loaded);
    EXPECT_EQ(*loaded.code, "N02") << body;
    EXPECT_EQ(d().Unid, "device-band");
    EXPECT_EQ(textsOf(d()), before) << body;
    EXPECT_EQ(storedTexts(), stored) << body;
    EXPECT_EQ(d().CurrentlyOnBand, lineUp);
    EXPECT_EQ(d().LuckyCharmId, 4);
    EXPECT_EQ(GameEquipment::getEquipment(1, 2)->CurContract.Type, 2);
    EXPECT_EQ(eng::Prefs::getString("api-unid"), "device-band");
  }
}

// The device's own account loaded again by e-mail keeps what it has not sent yet, marked until the service
// takes it.
TEST_F(LoadAccount, TheDevicesOwnAccountLoadedAgainKeepsItsUnsentParts) {
  rdtest::ScriptedServer server;
  server.on("/set_cash/", 200, "err;e05;too many requests");
  server.on("/verify_emailcode/", 200, "ok;;;;;;mine;Band;20;0;;;;;;;;0;;;;0;me@example.com");
  remote->AppUrl = server.url("/");
  d().Unid = "mine";
  d().addCash(300);
  settle();
  ASSERT_EQ(api->Local->unsent("mine"), std::vector<Mirrored>{Mirrored::Cash});
  Outcome loaded;
  remote->verifyCodeForEmail("123456", "me@example.com", loaded.cb());
  await(loaded);
  ASSERT_EQ(*loaded.code, "ok");
  EXPECT_EQ(d().Cash, 500);
  settle();
  EXPECT_EQ(server.hits("/set_cash/"), 2);
  EXPECT_EQ(api->Local->unsent("mine"), std::vector<Mirrored>{Mirrored::Cash});
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), "500");
}

// What the left account had not sent reaches it before the device holds another. While its account refuses
// it, the load does not happen: the device keeps the band, its marks and its store, and a later load goes on
// once the account has taken it all.
TEST_F(LoadAccount, AnotherAccountIsLoadedOnlyOnceTheLeftOneHasItsUnsentParts) {
  rdtest::ScriptedServer server;
  server.on("/set_cash/", 200, "err;e05;too many requests");
  server.on("/set_lucky_charms/", 200, "ok");
  server.on("/login/", 200, "ok;;1.22;1.22;;;Band;200;0;;;;;;;;0;;;;0;;122;store");
  server.on("/verify_emailcode/", 200, "ok;;;;;;other;Band;140;0;;;;;;;;0;;;;0;x@example.com");
  remote->AppUrl = kNoService;
  d().Unid = "band-a";
  api->saveProfile();
  d().addCash(300);
  d().addLuckyCharm(2, 1);
  settle();
  const std::vector<Mirrored> unsent = {Mirrored::Cash, Mirrored::LuckyCharms};
  ASSERT_EQ(api->Local->unsent("band-a"), unsent);
  const auto before = textsOf(d());
  const auto stored = storedTexts();

  remote->AppUrl = server.url("/");
  Outcome refused;
  remote->verifyCodeForEmail("123456", kAddress, refused.cb());
  await(refused);
  EXPECT_EQ(*refused.code, "N00");
  EXPECT_EQ(d().Unid, "band-a");
  EXPECT_EQ(textsOf(d()), before);
  EXPECT_EQ(storedTexts(), stored);
  EXPECT_EQ(eng::Prefs::getString("api-unid"), "band-a");
  settle();
  EXPECT_EQ(api->Local->unsent("band-a"), std::vector<Mirrored>{Mirrored::Cash});

  server.on("/set_cash/", 200, "ok");
  Outcome loaded;
  remote->verifyCodeForEmail("123456", kAddress, loaded.cb());
  await(loaded);
  ASSERT_EQ(*loaded.code, "ok");
  EXPECT_EQ(d().Unid, "other");
  EXPECT_EQ(d().Cash, 140);
  const std::string lastCash = server.lastBody("/set_cash/");
  EXPECT_NE(lastCash.find("unid=band-a"), std::string::npos) << lastCash;
  EXPECT_NE(lastCash.find("cash=500"), std::string::npos) << lastCash;
  EXPECT_TRUE(api->Local->unsent("band-a").empty());
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), "140");
}

// What the left band bought while the service was away is put together with what another install of it did
// meanwhile before another band is loaded: the left account keeps both installs' purchases, and the cash
// less both.
TEST_F(LoadAccount, TheLeftBandsUnsentPartsJoinWhatItsAccountTookMeanwhile) {
  start();
  newAccount();
  const std::string a = d().Unid;
  remote->AppUrl = kNoService;
  d().addCash(-60);
  d().addLuckyCharm(3, 1);
  settle();
  ASSERT_EQ(api->Local->unsent(a), (std::vector<Mirrored>{Mirrored::Cash, Mirrored::LuckyCharms}));
  // The other install bought charm 4 for 50.
  ASSERT_EQ(svc->accounts().call("set_cash/", {{"unid", a}, {"cash", "150"}}), "ok");
  ASSERT_EQ(svc->accounts().call("set_lucky_charms/", {{"unid", a}, {"luckycharms", "0|0|0|0|1"}}), "ok");
  const std::string b = accountB();

  remote->AppUrl = svc->accountUrl();
  loadByEmail();
  EXPECT_EQ(d().Unid, b);
  EXPECT_EQ(onService(a).at(7), "90");
  EXPECT_EQ(onService(a).at(13).rfind("0|0|0|1|1|0", 0), 0u) << onService(a).at(13);
  EXPECT_TRUE(api->Local->unsent(a).empty());
  EXPECT_EQ(onService(b).at(7), "140");
}

// A save of the left account waiting behind one on its way is not replaced by the loaded account's.
TEST_F(LoadAccount, EachAccountsLatestWaitingSaveIsSent) {
  start();
  newAccount();
  const std::string a = d().Unid;
  const std::string b = accountB();
  d().addCash(1);
  d().addCash(2);  // waits for the first
  d().Unid = b;
  d().Cash = 77;
  remote->saveCash();
  settle();
  EXPECT_EQ(onService(a).at(7), "203");
  EXPECT_EQ(onService(b).at(7), "77");
}

}  // namespace
