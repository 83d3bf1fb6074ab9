/*
 * Drives the account, matchmaking, battle and pack services over HTTPS on loopback and checks what
 * a client receives. googletest builds a new fixture object for each test, so each one starts with
 * a LocalServices of its own. Calls through post() give split reply fields or a code: here e01 is
 * a refusal by a service and N00 a request turned away at the HTTP level. The pack tests use
 * eng::Http or a bare httplib client instead, because they look at body sizes, statuses and
 * headers. Tests that merely need an account create it through svc.accounts() and cut the id out
 * of the raw reply.
 */
#include "server/ServiceHost.h"

#include "server/PackStorage.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/net/Http.h"
#include "tests/server/GamePost.h"
#include "tests/support/Fixtures.h"

namespace {

using rdtest::post;

class ServiceHostTest : public rdtest::EngineTest {
 protected:
  rdtest::LocalServices svc;
};

}  // namespace

TEST_F(ServiceHostTest, AnAccountIsCreatedAndLoggedInOverHttps) {
  rdtest::PostResult c = post(svc.accountUrl() + "create_account/", {{"gameversion", "122"}});
  ASSERT_EQ(c.reply.size(), 6u);
  // Field 4 of the creation reply is the account id that the later calls send as unid. The size
  // check before it has to be an ASSERT, or a short reply would be indexed past its end.
  std::string unid = c.reply[4];
  rdtest::PostResult s = post(svc.accountUrl() + "set_cash/", {{"unid", unid}, {"cash", "950"}});
  EXPECT_EQ(s.reply, std::vector<std::string>{"ok"});
  rdtest::PostResult l = post(svc.accountUrl() + "login/", {{"unid", unid}, {"platform", "android"}});
  ASSERT_EQ(l.reply.size(), 24u);
  // Login must repeat field 5 of the creation reply, and field 7 must show the cash set in
  // between, so both calls reached the same stored account.
  EXPECT_EQ(l.reply[6], c.reply[5]);
  EXPECT_EQ(l.reply[7], "950");
  // A refusal of the service arrives as its own code.
  rdtest::PostResult bad = post(svc.accountUrl() + "login/", {{"unid", ""}, {"platform", "android"}});
  EXPECT_EQ(bad.code, "e01");
}

TEST_F(ServiceHostTest, UnknownPathsAndOversizedBodiesAreHttpErrors) {
  EXPECT_EQ(post(svc.accountUrl() + "drop_all/", {}).code, "N00");
  // The trailing slash is part of the path: "login" without it is as unknown as "drop_all/".
  EXPECT_EQ(post(svc.accountUrl() + "login", {}).code, "N00");
  EXPECT_EQ(post(svc.accountUrl() + "set_quests/", {{"unid", "x"}, {"quests", std::string(100000, 'q')}}).code, "N00");
  // A plain call at the end shows that the service still answers after the refused ones.
  EXPECT_EQ(post(svc.accountUrl() + "connect/", {}).reply, std::vector<std::string>{"ok"});
}

TEST_F(ServiceHostTest, PackStorageServesTheNinePackPathsOnly) {
  ASSERT_EQ(rdserver::PackStorage::paths().size(), 9u);
  svc.putPack("musicpack_4_2_android", "pack four");
  svc.putPack("musicpack_9_android", std::string(200000, 'n'));
  // This file does lie in the folder, so its failure below shows that the list of paths decides
  // what is served, not the presence of a file.
  svc.putPack("secret", "not a pack");
  struct Case {
    std::string path;
    bool ok;
    size_t size;
  };
  const std::vector<Case> cases = {
      {"/android/musicpack_4_2_android", true, 9},
      {"/android/musicpack_9_android", true, 200000},
      {"/android/musicpack_4_android", false, 0},  // pack 4 has the "_2" name
      {"/android/musicpack_1_android", false, 0},  // not in the folder
      {"/android/secret", false, 0},
      {"/android/../secret", false, 0},
      {"/android/%2e%2e/secret", false, 0},
  };
  for (const Case& c : cases) {
    auto req = eng::Http::get(svc.packUrl() + c.path);
    // The request advances only while frames are stepped, so the test steps until it is done
    // before touching the response.
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); })) << c.path;
    EXPECT_EQ(!req->response().failed(), c.ok) << c.path;
    // A refused path must also leave the body empty, hence size 0 in the failing cases; "pack
    // four" gives the 9.
    EXPECT_EQ(req->response().body.size(), c.size) << c.path;
  }
}

TEST_F(ServiceHostTest, ALongDuelUploadIsAcceptedFormEncodedAsTheGameSendsIt) {
  // In the raw reply the 32 characters of the id start at offset 6.
  std::string unid = svc.accounts().call("create_account/", {{"gameversion", "122"}}).substr(6, 32);
  std::string pts;
  // Gives 1400 three-digit numbers from 100 to 999 joined by bars: 100|137|174 and so on. That is
  // 4200 digits and 1399 bars, 5599 characters before encoding.
  for (int i = 0; i < 1400; ++i) pts += (i ? "|" : "") + std::to_string(100 + (i * 37) % 900);
  const eng::Http::Form fields = {{"unid", unid},
                                  {"fame", "12"},
                                  {"songid", "3"},
                                  {"difficulty", "2"},
                                  {"precision", "81"},
                                  {"bandName", "The{32}Band"},
                                  {"luckyCharmId", "-1"},
                                  {"bandMembers", "1|2|3|4"},
                                  {"equipment", "1|2|3"},
                                  {"playerPts", pts},
                                  {"totalPoints", "51234"},
                                  {"win", "1"},
                                  {"tour", "0"},
                                  {"tourRound", "0"},
                                  {"battleIdOpponent", ""},
                                  {"version", "1"}};
  // Guards the premise of the test. The points pass 8192 bytes only because each bar grows to
  // three characters when encoded: 4200 + 3 * 1399 = 8397.
  ASSERT_GT(eng::Http::encodeForm(fields).size(), 8192u);
  rdtest::PostResult r = post(svc.accountUrl() + "register_battle/", fields);
  ASSERT_EQ(r.reply.size(), 2u) << r.code << " " << r.msg;
  EXPECT_EQ(r.reply[0], "ok");
}

TEST_F(ServiceHostTest, PacksAreServedInRanges) {
  svc.putPack("musicpack_2_android", "0123456789");
  // A bare client can send any Range header and shows the status and headers as they arrive.
  httplib::SSLClient cli("127.0.0.1", svc.host().packPort());
  cli.set_ca_cert_path(rdtest::testCerts().caCert.c_str());
  cli.enable_server_certificate_verification(true);
  struct Case {
    std::string range;
    int status;
    std::string body, contentRange;
  };
  // The pack has 10 bytes, at offsets 0 to 9. A suffix of 2 starts at 10 - 2 = 8, an end of 100 is
  // cut to 9, and a suffix of 20 is cut to the whole pack but stays a 206. A start at 10 or a
  // suffix of 0 selects no byte and gives 416. A reversed range or another unit is ignored, so the
  // whole pack comes with 200.
  const std::vector<Case> cases = {
      {"", 200, "0123456789", ""},
      {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-2", 206, "89", "bytes 8-9/10"},
      {"bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"bytes=-20", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=-0", 416, "", "bytes */10"},
      {"bytes=0-1,4-5", 200, "0123456789", ""},  // several ranges: the whole pack
      {"bytes=5-2", 200, "0123456789", ""},
      {"items=0-1", 200, "0123456789", ""},
  };
  for (const Case& c : cases) {
    httplib::Headers h;
    if (!c.range.empty()) h.emplace("Range", c.range);
    auto res = cli.Get("/android/musicpack_2_android", h);
    // The result is null when the transfer itself failed, so the test must stop here before
    // dereferencing it.
    ASSERT_TRUE(res) << c.range;
    EXPECT_EQ(res->status, c.status) << c.range;
    // The body of a 416 is not compared, so the server may send an error text with it.
    EXPECT_EQ(res->status == 416 ? "" : res->body, c.body) << c.range;
    EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range;
    EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes") << c.range;
  }
}

TEST_F(ServiceHostTest, OnlinePlayRegistersAccountsOfTheAccountServiceAndNamesItsBattleServer) {
  std::string unid = svc.accounts().call("create_account/", {{"gameversion", "122"}}).substr(6, 32);
  const eng::Http::Form reg = {{"unid", unid}, {"bandname", "x"}, {"fame", "4"},
                               {"song", "7"},  {"tloc", "1"},     {"tsize", "2"},
                               {"tdiff", "2"}, {"mscore", "80"},  {"items", "1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1"}};
  rdtest::PostResult r = post(svc.matchmakingUrl() + "register/", reg);
  ASSERT_EQ(r.reply.size(), 4u);
  // Fields 1 and 2 of the registration reply are what status/ expects back as tix and tid.
  rdtest::PostResult s =
      post(svc.matchmakingUrl() + "status/", {{"unid", unid}, {"tix", r.reply[1]}, {"tid", r.reply[2]}});
  ASSERT_EQ(s.reply.size(), 6u);
  EXPECT_EQ(s.reply[1], "1");
  EXPECT_EQ(s.reply[4], "127.0.0.1:" + std::to_string(svc.host().battlePort()));
  // An id the account service does not know is refused; each service answers its own paths only.
  eng::Http::Form stranger = reg;
  // Relies on unid being the first field of the form. The stranger has the length of a real id, so
  // its refusal does not come from a wrong length.
  stranger[0].second = std::string(32, 'a');
  EXPECT_EQ(post(svc.matchmakingUrl() + "register/", stranger).code, "e01");
  EXPECT_EQ(post(svc.battleUrl() + "register/", reg).code, "N00");
  EXPECT_EQ(post(svc.matchmakingUrl() + "tstatus/", {}).code, "N00");
  // The battle service has this path, so the call gets as far as a refusal, e01, where the
  // matchmaking service answers N00.
  EXPECT_EQ(post(svc.battleUrl() + "tstatus/", {{"tid", r.reply[2]}, {"tix", "0"}, {"round", "1"}}).code, "e01");
}

// A reader that takes nothing for a while (a frame that takes seconds) and then reads on: it gets the whole
// pack, or, when it pauses past the storage's patience, a failed transfer; never a short pack as a success.
TEST_F(ServiceHostTest, APausedPackReaderGetsTheWholePackOrAClearError) {
  // At 24 MiB the pack is far larger than what socket buffers usually hold, so the sender is still
  // busy when the reader pauses. A small pack would be sent whole and the stall limit never
  // reached.
  std::string pack(24 * 1024 * 1024, '\0');
  // Makes the bytes vary with their position (0 at index 0, 187 at index 1), so a lost or repeated
  // block shows in the comparison with the pack.
  for (size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<char>((i * 2654435761u) >> 13);
  struct Case {
    const char* what;
    unsigned stallSeconds;
    bool whole;
  };
  // The first case keeps the default patience and so requires it to outlast the 4 s pause; the
  // second lowers it to 1 s, well below the pause.
  const Case cases[] = {{"a pause of 4 s", rdserver::HttpLimits{}.stallSeconds, true},
                        {"a pause past a patience of 1 s", 1, false}};
  for (const Case& c : cases) {
    rdserver::HttpLimits limits;
    limits.stallSeconds = c.stallSeconds;
    // The limits are given at construction, so each case starts its own services rather than using
    // the fixture's.
    rdtest::LocalServices storage({}, limits);
    storage.putPack("musicpack_6_android", pack);
    auto req = eng::Http::get(storage.packUrl() + "/android/musicpack_6_android");
    // Waits for the first bytes so that the pause falls in the middle of the transfer. The
    // isDone() part ends the wait if the request fails early.
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->downloadProgress() > 0 || req->isDone(); })) << c.what;
    std::this_thread::sleep_for(std::chrono::seconds(4));  // no frame, so nothing is read
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); })) << c.what;
    EXPECT_EQ(req->response().failed(), !c.whole) << c.what << ": " << req->response().error;
    EXPECT_EQ(req->response().body.size(), c.whole ? pack.size() : 0u) << c.what;
    // Compares content only where a whole pack is due. A plain truth check also keeps a mismatch
    // from printing 24 MiB.
    EXPECT_TRUE(!c.whole || req->response().body == pack) << c.what;
  }
}
