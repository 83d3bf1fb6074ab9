/*
 * Checks how wwwRequest turns a server reply or a transport failure into one call of Ok or Err,
 * and how its fields are sent. Tests register replies on a local scripted server, build requests
 * through make(), which records the callbacks in an Outcome, and step the engine until Done is
 * set. Ten more frames after that give a second callback or send the chance to show itself.
 */
#include "services/wwwRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

namespace {

// Port 0 in the zeroed address lets the system choose a free port, and getsockname tells which.
// Once the socket is closed nothing listens there, so a connection is refused as long as no other
// process takes the port meanwhile.
int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// What one request delivered.
struct Outcome {
  int oks = 0, errs = 0;
  std::vector<std::string> reply;
  std::string code, msg;
  // Starts as true so that the check for false also fails when no callback ran.
  bool doneDuringCallback = true;
};

// The callbacks keep a reference to the Outcome, which therefore has to outlive the request.
std::shared_ptr<wwwRequest> make(const std::string& url, Outcome& o) {
  auto req = std::make_shared<wwwRequest>(url, nullptr, nullptr);
  // The callbacks are stored in the request itself, so a shared pointer in them would form a cycle
  // and the request would never be freed.
  std::weak_ptr<wwwRequest> weak = req;
  req->Ok = [&o, weak](const std::vector<std::string>* reply) {
    ++o.oks;
    o.reply = *reply;
    o.doneDuringCallback = weak.lock()->Done;
  };
  req->Err = [&o, weak](const std::string& code, const std::string& msg) {
    ++o.errs;
    o.code = code;
    o.msg = msg;
    o.doneDuringCallback = weak.lock()->Done;
  };
  return req;
}

class wwwRequestTest : public rdtest::EngineTest {
 protected:
  void TearDown() override {
    // The timeout is shared by the whole HTTP client, so a test's short value must not reach the
    // next test.
    eng::Http::setTimeout(10);
    EngineTest::TearDown();
  }
  rdtest::ScriptedServer server;
};

}  // namespace

// The number of fields is the number of separators plus one, so ;; gives three empty strings.
TEST(wwwRequestSplit, KeepsEmptyFields) {
  using V = std::vector<std::string>;
  EXPECT_EQ(wwwRequest::split("ok"), V{"ok"});
  EXPECT_EQ(wwwRequest::split("ok;"), (V{"ok", ""}));
  EXPECT_EQ(wwwRequest::split(";;"), (V{"", "", ""}));
  EXPECT_EQ(wwwRequest::split("ok;a;;b"), (V{"ok", "a", "", "b"}));
}

TEST_F(wwwRequestTest, EveryReplyGivesExactlyOneOutcome) {
  struct Case {
    int status;
    std::string body;
    bool ok;
    std::vector<std::string> reply;  // for ok
    std::string code, msg;           // for err
  };
  // An error needs three fields: err;e03 becomes N01, while err;; passes with both texts empty,
  // and fields after the third are dropped. The leading word must match exactly, so OK gives N02.
  // A 500 status wins over a body of ok.
  const std::vector<Case> cases = {
      {200, "ok", true, {"ok"}, "", ""},
      {200, "ok;", true, {"ok", ""}, "", ""},
      {200, "ok;Band1;;200", true, {"ok", "Band1", "", "200"}, "", ""},
      {200, "err;e03;band name already in use", false, {}, "e03", "band name already in use"},
      {200, "err;e04;taken;more;fields", false, {}, "e04", "taken"},
      {200, "err;;", false, {}, "", ""},
      {200, "err", false, {}, "N01", "System error"},
      {200, "err;e03", false, {}, "N01", "System error"},
      {200, "", false, {}, "N01", "System error"},
      {200, "OK", false, {}, "N02", "Invalid server response format"},
      {200, " ok", false, {}, "N02", "Invalid server response format"},
      {200, "hello;world", false, {}, "N02", "Invalid server response format"},
      {500, "ok", false, {}, "N00", "HTTP error 500"},
  };
  // Sized before the loop because the callbacks refer to its elements; growing it later would move
  // them.
  std::vector<Outcome> got(cases.size());
  std::vector<std::shared_ptr<wwwRequest>> reqs;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string path = "/case" + std::to_string(i) + "/";
    server.on(path, cases[i].status, cases[i].body);
    reqs.push_back(make(server.url(path), got[i]));
    reqs.back()->addField("i", static_cast<int>(i));
    reqs.back()->run();
  }
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    for (auto& r : reqs)
      if (!r->Done) return false;
    return true;
  }));
  eng::Headless::step(1.0f / 60, 10);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.status) + " \"" + c.body + "\"");
    EXPECT_EQ(got[i].oks + got[i].errs, 1);
    EXPECT_EQ(got[i].oks, c.ok ? 1 : 0);
    EXPECT_FALSE(got[i].doneDuringCallback);  // Done is set after the callback has returned
    EXPECT_TRUE(reqs[i]->Done);
    if (c.ok) {
      EXPECT_EQ(got[i].reply, c.reply);
    } else {
      EXPECT_EQ(got[i].code, c.code);
      EXPECT_EQ(got[i].msg, c.msg);
    }
  }
}

TEST_F(wwwRequestTest, TransportFailuresAreN00WithTheClientsText) {
  server.on("/slow/", 200, "ok", 20000);
  // Set before the requests run, and far below the limit of 15 for the wait, so the slow request
  // ends by its own timeout.
  eng::Http::setTimeout(1.5f);
  Outcome refused, timedOut;
  auto a = make("https://127.0.0.1:" + std::to_string(closedPort()) + "/login/", refused);
  auto b = make(server.url("/slow/"), timedOut);
  a->run();
  b->run();
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return a->Done && b->Done; }, 15));
  for (Outcome* o : {&refused, &timedOut}) {
    EXPECT_EQ(o->errs, 1);
    EXPECT_EQ(o->oks, 0);
    EXPECT_EQ(o->code, "N00");
    EXPECT_FALSE(o->msg.empty());
  }
  EXPECT_NE(timedOut.msg.find("timed out"), std::string::npos);
}

TEST_F(wwwRequestTest, FieldsGoOutInOrderAndARequestIsSentOnce) {
  server.on("/set_band_name/", 200, "ok;The{38}Band");
  Outcome o;
  auto req = make(server.url("/set_band_name/"), o);
  req->addFieldChk("unid", "0123abc");
  // The third argument asks for escaping, so { and } go out as %7B and %7D. The reply's braces
  // come back as they were sent.
  req->addField("bname", "The{38}Band", true);
  req->addField("n", -5);
  req->run();
  // The second run() must do nothing, which the hit count of 1 confirms.
  req->run();
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->Done; }));
  eng::Headless::step(1.0f / 60, 10);
  EXPECT_EQ(server.lastBody("/set_band_name/"), "unid=0123abc&bname=The%7B38%7DBand&n=-5");
  EXPECT_EQ(server.hits("/set_band_name/"), 1);
  EXPECT_EQ(o.oks, 1);
  EXPECT_EQ(o.reply, (std::vector<std::string>{"ok", "The{38}Band"}));
}
