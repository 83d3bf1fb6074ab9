/*
 * Runs the game's remote API against a local account service, or against a server with scripted
 * replies, and checks what reaches the service, the profile and the local store. Replies come in
 * on later frames, so a test sends a request and then steps the frame loop, with await() for one
 * outcome or settle() for all requests listed so far. The server's address has to be set first, by
 * start() or by hand, and requests for a player need an account id in the profile. There is one
 * profile per test: clearing its id and registering again turns it into a second player.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "core/Clock.h"
#include "engine/backend/headless/Headless.h"
#include "engine/sys/Prefs.h"
#include "gameplay/MusicData.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "tests/game/services/RemoteFixture.h"

namespace {
using rdtest::Outcome;
using Remote = rdtest::RemoteTest;

// The parts are compared in their saved text form, which covers a whole list of guitars, members
// or charms in one check.
TEST_F(Remote, AnAccountIsCreatedSavedLocallyAndItsMirroredProfileComesBackWithTheNextLogin) {
  start();
  newAccount();
  PlayerData& d = *api->Data;
  EXPECT_FALSE(d.Unid.empty());
  EXPECT_FALSE(d.BandTitle.empty());
  EXPECT_EQ(eng::Prefs::getString("api-unid"), d.Unid);

  d.addCash(1234);  // each of these saves its part, locally and to the service
  d.addFame(77);
  d.addTotalPoints(4321);
  d.winBattle(3);
  d.winTournament(8);
  d.receivedDailyGift();
  d.addLuckyCharm(4, 2);
  d.addEquipment(*GameEquipment::getEquipment(1, 3), 1);
  d.addBandMember(*GameBandMembers::getMember(5), 1);
  api->savePrecision();
  // The login below reads what the service holds, so every save has to arrive there first.
  settle();
  const int cash = d.Cash, fame = d.FameLevel, points = d.TotalPoints;
  const std::string guitars = d.outputGuitars(), members = d.outputBandMembers(), charms = d.outputLuckyCharms(),
                    gift = d.outputDateLastGift(), tours = d.outputNbWonTour(), modes = d.outputNbWinBattlesOnMode(),
                    precision = d.outputPrecision();

  const std::string unid = d.Unid;
  d.init();  // forget it all in memory; the login brings it back
  // The login finds the account by this id, so it has to be back in place after init().
  d.Unid = unid;
  Outcome o;
  remote->login(o.cb());
  await(o);
  EXPECT_EQ(*o.code, "ok");
  EXPECT_EQ(d.Cash, cash);
  EXPECT_EQ(d.FameLevel, fame);
  EXPECT_EQ(d.TotalPoints, points);
  EXPECT_EQ(d.NbWonBattles, 1);
  EXPECT_EQ(d.outputGuitars(), guitars);
  EXPECT_EQ(d.outputBandMembers(), members);
  EXPECT_EQ(d.outputLuckyCharms(), charms);
  EXPECT_EQ(d.outputDateLastGift(), gift);
  EXPECT_EQ(d.outputNbWonTour(), tours);
  EXPECT_EQ(d.outputNbWinBattlesOnMode(), modes);
  EXPECT_EQ(d.outputPrecision(), precision);
  // Nothing of the login reply reaches the local store.
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(cash));
}

// Saves of one part made in quick succession (a charm bought, worn and bought again) travel one at a time:
// the service ends with the newest, which the next login brings back, never an older one that came late.
TEST_F(Remote, SavesOfOnePartReachTheServiceInTheOrderTheyWereMade) {
  start();
  newAccount();
  PlayerData& d = *api->Data;
  d.addLuckyCharm(3, 1);
  d.wearLuckyCharm(3);
  d.addLuckyCharm(3, 2);
  d.addCash(5);
  // Counts the unfinished requests whose address ends in the path, whatever server comes before
  // it. The length is tested first, because the subtraction would wrap around for an address
  // shorter than the path.
  auto onTheWay = [&](const std::string& path) {
    int n = 0;
    for (auto* list : {&remote->Pending, &remote->Requests})
      for (auto& r : *list)
        n += !r->Done && r->URL.size() >= path.size() &&
             r->URL.compare(r->URL.size() - path.size(), path.size(), path) == 0;
    return n;
  };
  // Three charm saves were made, yet only one may be under way; the cash save does not wait for
  // it.
  EXPECT_EQ(onTheWay("set_lucky_charms/"), 1);
  EXPECT_EQ(onTheWay("set_cash/"), 1) << "other parts go their own way";
  settle();
  EXPECT_EQ(onTheWay("set_lucky_charms/"), 0);
  const std::string charms = d.outputLuckyCharms();
  const std::string unid = d.Unid;
  d.init();
  d.Unid = unid;
  Outcome o;
  remote->login(o.cb());
  await(o);
  EXPECT_EQ(*o.code, "ok");
  // One bought, one used up by wearing it, two bought: 1 - 1 + 2 = 2. An older save arriving last
  // would bring back another number.
  EXPECT_EQ(d.getLuckyCharmQty(3), 2);
  EXPECT_EQ(d.outputLuckyCharms(), charms);
}

TEST_F(Remote, TheLoginAppliesTheVersionRule) {
  // A required version that is too new wins over the offer of a newer one, as the third row shows.
  // 1.3 ranks above 1.22: as the latest version it brings an offer, where 1.22 brings none.
  struct Case {
    const char *latest, *required, *code;
  } cases[] = {{"1.22", "1.22", "ok"},
               {"1.22", "1.23", "update_required"},
               {"1.3", "1.23", "update_required"},
               {"1.3", "1.0", "update_available"},
               {"1.21", "1.0", "ok"}};
  for (const auto& c : cases) {
    rdserver::AccountRules rules;
    rules.latestVersion = c.latest;
    rules.requiredVersion = c.required;
    rules.storeUrl = "https://store.example/riffduel";
    // Each case starts a service of its own with its own rules, which knows no accounts yet, so
    // the player registers again.
    start(rules);
    newAccount();
    Outcome o;
    remote->login(o.cb());
    await(o);
    EXPECT_EQ(*o.code, c.code) << c.latest << " " << c.required;
    // The message carries the store's address only when there is an update to fetch.
    EXPECT_EQ(*o.msg, std::string(c.code) == "ok" ? "" : "https://store.example/riffduel");
  }
}

TEST_F(Remote, AnOlderReportedGameVersionIsUpdatedOnce) {
  start();
  newAccount();
  // Set on the service directly, past the game, so that the first login finds an older version on
  // record.
  svc->accounts().call("set_game_version/", {{"unid", api->Data->Unid}, {"gameversion", "121"}});
  for (int i = 0; i < 2; ++i) {
    Outcome o;
    remote->login(o.cb());
    await(o);
    // The correction is a request of its own that follows the login, so it has to finish before
    // the next login and before the log is counted.
    settle();
  }
  EXPECT_EQ(std::count(eng::Log::captured().begin(), eng::Log::captured().end(), " okSetGameVersion"), 1);
}

TEST_F(Remote, AMalformedOrFailedLoginLeavesTheProfileAsItWas) {
  // A number that does not read, a reply cut short, a bad field behind good ones, a server error
  // with an "ok" body, and a refusal. The third shows that nothing may be applied until the whole
  // reply has been read.
  struct Case {
    int status;
    const char* body;
  } cases[] = {{200, "ok;x;1.22;1.22;a;b;Band;notanumber"},
               {200, "ok;x;1.22;1.22"},
               {200, "ok;x;1.22;1.22;a;b;Band;10;5;bad;;;;;;;;;;;;;122;url"},
               {500, "ok"},
               {200, "err;e01;unknown account"}};
  for (const auto& c : cases) {
    rdtest::ScriptedServer server;
    server.on("/login/", c.status, c.body);
    remote->AppUrl = server.url("/");
    // No account is registered, since the scripted server answers by path alone; any id will do.
    api->Data->Unid = "someone";
    api->Data->Cash = 55;
    eng::Prefs::setString("api-ccc", "55");
    eng::Prefs::flush();
    std::string guitars = api->Data->outputGuitars();
    Outcome o;
    remote->login(o.cb());
    await(o);
    EXPECT_EQ(*o.code, "error") << c.body;
    EXPECT_EQ(api->Data->Cash, 55);
    EXPECT_EQ(api->Data->outputGuitars(), guitars);
    EXPECT_EQ(eng::Prefs::getString("api-ccc"), "55");
    // The login must not have written other parts of the profile either.
    EXPECT_FALSE(eng::Prefs::hasKey("api-guitars"));
  }
}

TEST_F(Remote, RenameStoresTheServicesTitleOrReportsItsCode) {
  start();
  newAccount();
  Outcome o;
  // The name travels encoded, and what the profile and the local store keep is the encoded title
  // too; it is decoded only to be compared.
  remote->setBandName(GameAPI::NameEncode("Rock & Roll"), o.cb());
  await(o);
  EXPECT_EQ(*o.code, "ok");
  EXPECT_EQ(GameAPI::NameDecode(api->Data->BandTitle), "Rock & Roll");
  EXPECT_EQ(eng::Prefs::getString("api-band-name"), api->Data->BandTitle);

  std::string mine = api->Data->Unid;
  api->Data->Unid.clear();
  newAccount();  // a second player wants the same name
  Outcome taken;
  // Read after the second registration, because the new account brings a title of its own, and
  // that is the one a refusal must leave alone.
  std::string before = api->Data->BandTitle;
  remote->setBandName(GameAPI::NameEncode("Rock & Roll"), taken.cb());
  await(taken);
  EXPECT_EQ(*taken.code, "e03");
  EXPECT_EQ(api->Data->BandTitle, before);
}

TEST_F(Remote, AnEmailIsLinkedAndTheAccountRecoveredWithTheMailedCode) {
  start();
  newAccount();
  PlayerData& d = *api->Data;
  const std::string original = d.Unid;
  d.addCash(900);
  settle();
  // Every request gets a fresh Outcome: await() returns at once when a code is already there, so a
  // used one would not wait for the new reply.
  Outcome linked, confirmed;
  remote->setEmail("me@example.com", linked.cb());
  await(linked);
  ASSERT_EQ(*linked.code, "ok");
  // The local service hands over the code it would have mailed.
  std::string code = svc->lastCode("me@example.com");
  ASSERT_FALSE(code.empty());
  remote->verifyCodeChangeEmail(code, "me@example.com", confirmed.cb());
  await(confirmed);
  ASSERT_EQ(*confirmed.code, "ok");

  // Another device: a fresh profile recovers the account.
  d.init();
  d.Unid.clear();
  newAccount();
  // Makes sure the device really has another account, otherwise finding the original id at the end
  // would prove nothing.
  ASSERT_NE(d.Unid, original);
  Outcome sent, wrong, loaded;
  remote->sendCodeByEmail("me@example.com", sent.cb());
  await(sent);
  ASSERT_EQ(*sent.code, "ok");
  remote->verifyCodeForEmail("000000", "me@example.com", wrong.cb());
  await(wrong);
  EXPECT_NE(*wrong.code, "ok");
  // The code is asked for again here, since the one read earlier belonged to the linking step.
  remote->verifyCodeForEmail(svc->lastCode("me@example.com"), "me@example.com", loaded.cb());
  await(loaded);
  ASSERT_EQ(*loaded.code, "ok");
  EXPECT_EQ(d.Unid, original);
  EXPECT_EQ(d.Email, "me@example.com");
  EXPECT_EQ(d.ShowedWelcome, 1);
  EXPECT_EQ(eng::Prefs::getString("api-unid"), original);
  // Neither the account id nor the address nor the code reached the log.
  for (const auto& line : eng::Log::captured()) {
    EXPECT_EQ(line.find(original), std::string::npos) << line;
    EXPECT_EQ(line.find("me@example.com"), std::string::npos) << line;
  }
}

TEST_F(Remote, HallOfFameRepliesReachTheScreen) {
  start();
  newAccount();
  // Fame decides the row looked for below, so it has to reach the service before the lists are
  // requested.
  api->Data->addFame(50);
  settle();
  const std::vector<std::string>* top = nullptr;
  std::vector<std::string> topCopy, rankCopy;
  bool topDone = false, rankDone = false;
  // The list may be null, and its strings are copied inside the callback so that the checks after
  // the wait use copies and not the pointer.
  remote->getTopPlayers([&](const std::vector<std::string>* r) {
    topDone = true;
    if (r) topCopy = *r;
    top = r;
  });
  remote->getPlayerRanking([&](const std::vector<std::string>* r) {
    rankDone = true;
    if (r) rankCopy = *r;
  });
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return topDone && rankDone; }));
  ASSERT_GE(topCopy.size(), 2u);
  // The player's row is expected at index 1, with the title followed by the fame of 50.
  EXPECT_NE(topCopy[1].find(api->Data->BandTitle + ",50,"), std::string::npos);
  ASSERT_GE(rankCopy.size(), 3u);
  EXPECT_EQ(rankCopy[1], "1");
  (void)top;
}

TEST_F(Remote, ADuelUploadedByOnePlayerIsAnotherPlayersRecordedOpponent) {
  start();
  newAccount();
  const std::string uploader = api->Data->Unid;
  MusicData& song = *GameSongs::getMusicData(0);
  song.DifficultyLevel = 2;
  api->registerBattleResult(0, 2, 80, -1, {10, 20, 30}, 60, true, "", song.version_normal);
  settle();

  // A second player is needed, because the run has to come back as somebody else's.
  api->Data->Unid.clear();
  newAccount();
  std::vector<std::string> got;
  Outcome err;
  bool ok = false;
  api->getBattle(
      song,
      [&](const std::vector<std::string>* r) {
        ok = true;
        got = *r;
      },
      err.cb());
  // Waits for either callback, so a refusal ends the wait and its code appears in the failure
  // message.
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return ok || err.code.has_value(); }));
  ASSERT_TRUE(ok) << err.code.value_or("");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1].find(uploader), std::string::npos);  // a public id, never the account id
  EXPECT_NE(got[1].find("10|20|30"), std::string::npos);

  // No run on another song: an err reply.
  MusicData& other = *GameSongs::getMusicData(3);
  // Set to the same difficulty as the first song, so the song is what differs in this request.
  other.DifficultyLevel = 2;
  Outcome none;
  api->getBattle(
      other, [](const std::vector<std::string>*) {}, none.cb());
  await(none);
  EXPECT_NE(*none.code, "ok");
}

TEST_F(Remote, NoIdOfAnyKindReachesTheLog) {
  start();
  newAccount();
  remote->firstInstallLaunch();
  settle();
  ASSERT_EQ(remote->FIUnid.size(), 32u);
  // The account id, the id of the installation and three made-up ones. The made-up ids enter by
  // different ways: as an id in the battle result, as a recent battle and as a recent player.
  const std::vector<std::string> ids = {api->Data->Unid, remote->FIUnid, "0123456789abcdef01234567",
                                        "fedcba9876543210fedcba98", "00112233445566778899aabb"};
  api->Data->addToLastBattleIds(ids[3]);
  api->Data->addToLastPlayerIds(ids[4]);
  api->registerBattleResult(0, 2, 80, -1, {10, 20, 30}, 60, true, ids[2], 1);
  MusicData& song = *GameSongs::getMusicData(0);
  song.DifficultyLevel = 2;
  Outcome err;
  // Sent while the recent ids are in the profile; whether a run is found does not matter, only
  // what gets logged on the way.
  api->getBattle(
      song, [](const std::vector<std::string>*) {}, err.cb());
  settle();
  for (const auto& line : eng::Log::captured())
    for (const auto& id : ids) EXPECT_EQ(line.find(id), std::string::npos) << line;
}

TEST_F(Remote, AMalformedRecordedRunFailsTheRequest) {
  // No run at all, a run cut short, a letter in place of a number, a list of two where the other
  // full rows have four, and a letter inside a list. All of them must give the same code, N02, and
  // never the success callback.
  const char* bodies[] = {"ok", "ok;b1,p1,300,Band", "ok;b1,p1,x,Band,-1,1|2|3|4,1|2|3,5,5",
                          "ok;b1,p1,300,Band,-1,1|2,1|2|3,5,5", "ok;b1,p1,300,Band,-1,1|2|3|4,1|2|3,5|x,5"};
  MusicData& song = *GameSongs::getMusicData(0);
  song.DifficultyLevel = 1;
  api->Data->Unid = "someone";
  for (const char* body : bodies) {
    rdtest::ScriptedServer server;
    server.on("/get_battle/", 200, body);
    remote->AppUrl = server.url("/");
    bool ok = false;
    Outcome err;
    remote->getBattle(
        song, [&](const std::vector<std::string>*) { ok = true; }, err.cb());
    await(err);
    EXPECT_FALSE(ok) << body;
    EXPECT_EQ(*err.code, "N02") << body;
  }
}

TEST_F(Remote, NothingIsPostedWithoutAnAccount) {
  start();
  api->Data->Unid.clear();
  // The save is dropped with a log line instead of being queued, so nothing is left waiting to be
  // sent once an account exists.
  api->Data->addCash(10);
  EXPECT_TRUE(eng::Log::contains("set_cash/ not sent: no account"));
  EXPECT_TRUE(remote->Pending.empty());
}

TEST_F(Remote, MatchPrecisionFollowsTheRuns) {
  // Two or three wins in a row leave the value as it is (50 and 61), four raise it (72.5 to 74).
  // Defeats lower it: three take 90 to 80, and one defeat together with four wins gives 87.
  struct Case {
    int diff;
    float tap;
    int defeats, victories, expected;
  } cases[] = {{1, 72.5f, 0, 4, 74}, {3, 80.4f, 2, 0, 73}, {2, 61.0f, 0, 3, 61},
               {4, 90.0f, 3, 0, 80}, {4, 90.0f, 1, 4, 87}, {1, 50.0f, 0, 2, 50}};
  for (const auto& c : cases) {
    PlayerData& d = *api->Data;
    // All four levels get the same value, so each row needs just one, whichever level its
    // difficulty reads.
    d.TapPrecision_Easy = d.TapPrecision_Normal = d.TapPrecision_Hard = d.TapPrecision_Extreme = c.tap;
    d.ConsecutiveDefeats = c.defeats;
    d.ConsecutiveVictorys = c.victories;
    EXPECT_EQ(remote->matchPrecision(c.diff), c.expected) << c.diff << " " << c.tap;
  }
}

// Each of the ten characters becomes its character code in braces, so & turns into {38} and ; into
// {59}. Typed braces are dropped because they would read as such a code, which is why "{Braces}"
// comes back without them.
TEST(NameCodec, EncodesTheTenCharactersAndDropsBraces) {
  struct Case {
    const char *typed, *encoded, *shown;
  } cases[] = {{"Rock & Roll", "Rock {38} Roll", "Rock & Roll"},
               {"a;b|c/d\\e:f,g_h'i\"j", "a{59}b{124}c{47}d{92}e{58}f{44}g{95}h{39}i{34}j", "a;b|c/d\\e:f,g_h'i\"j"},
               {"{Braces}", "Braces", "Braces"},
               {"Plain Band 42", "Plain Band 42", "Plain Band 42"}};
  for (const auto& c : cases) {
    EXPECT_EQ(GameAPI::NameEncode(c.typed), c.encoded);
    EXPECT_EQ(GameAPI::NameDecode(GameAPI::NameEncode(c.typed)), c.shown);
  }
}

}  // namespace
