#include "server/ServiceHost.h"

#include "server/PackStorage.h"

#include <gtest/gtest.h>

#include "engine/net/Http.h"
#include "services/wwwRequest.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

namespace {

// One web request to the local service through the game's own transport.
struct Result {
  bool done = false;
  std::vector<std::string> reply;
  std::string code, msg;
};

Result post(const std::string& url, const eng::Http::Form& fields) {
  Result r;
  auto req = std::make_shared<wwwRequest>(
      url,
      [&r](const std::vector<std::string>* reply) {
        r.reply = *reply;
        r.done = true;
      },
      [&r](const std::string& code, const std::string& msg) {
        r.code = code;
        r.msg = msg;
        r.done = true;
      });
  for (auto& [k, v] : fields) req->addFieldChk(k, v);
  req->run();
  EXPECT_TRUE(rdtest::stepUntilReal([&] { return r.done; }));
  return r;
}

class ServiceHostTest : public rdtest::EngineTest {
 protected:
  rdtest::LocalServices svc;
};

}  // namespace

TEST_F(ServiceHostTest, AnAccountIsCreatedAndLoggedInOverHttps) {
  Result c = post(svc.accountUrl() + "create_account/", {{"gameversion", "122"}});
  ASSERT_EQ(c.reply.size(), 6u);
  std::string unid = c.reply[4];
  Result s = post(svc.accountUrl() + "set_cash/", {{"unid", unid}, {"cash", "950"}});
  EXPECT_EQ(s.reply, std::vector<std::string>{"ok"});
  Result l = post(svc.accountUrl() + "login/", {{"unid", unid}, {"platform", "android"}});
  ASSERT_EQ(l.reply.size(), 24u);
  EXPECT_EQ(l.reply[6], c.reply[5]);
  EXPECT_EQ(l.reply[7], "950");
  // A refusal of the service arrives as its own code.
  Result bad = post(svc.accountUrl() + "login/", {{"unid", ""}, {"platform", "android"}});
  EXPECT_EQ(bad.code, "e01");
}

TEST_F(ServiceHostTest, UnknownPathsAndOversizedBodiesAreHttpErrors) {
  EXPECT_EQ(post(svc.accountUrl() + "drop_all/", {}).code, "N00");
  EXPECT_EQ(post(svc.accountUrl() + "login", {}).code, "N00");
  EXPECT_EQ(post(svc.accountUrl() + "set_quests/", {{"unid", "x"}, {"quests", std::string(100000, 'q')}}).code, "N00");
  EXPECT_EQ(post(svc.accountUrl() + "connect/", {}).reply, std::vector<std::string>{"ok"});
}

TEST_F(ServiceHostTest, PackStorageServesTheNinePackPathsOnly) {
  ASSERT_EQ(rdserver::PackStorage::paths().size(), 9u);
  svc.putPack("musicpack_4_2_android", "pack four");
  svc.putPack("musicpack_9_android", std::string(200000, 'n'));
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
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); })) << c.path;
    EXPECT_EQ(!req->response().failed(), c.ok) << c.path;
    EXPECT_EQ(req->response().body.size(), c.size) << c.path;
  }
}
