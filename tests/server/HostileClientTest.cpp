// Clients that hold connections without finishing requests, on real loopback sockets: they must never
// keep a normal request from being answered, and the service closes them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/GamePost.h"
#include "tests/server/RawClient.h"
#include "tests/support/Fixtures.h"

namespace {

using rdtest::RawClient;
using Clients = std::vector<std::unique_ptr<RawClient>>;

const std::string kConnect = "POST /connect/ HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n";

class HostileClientTest : public rdtest::EngineTest {};

// Limits under which only a refusal can close a connection within a test's few seconds.
rdserver::HttpLimits patient() {
  rdserver::HttpLimits l;
  l.idleSeconds = 30;
  l.requestSeconds = 30;
  return l;
}

}  // namespace

TEST_F(HostileClientTest, IdleSlowAndSilentClientsLeaveANormalRequestAnswered) {
  rdtest::LocalServices svc;
  const int port = svc.accountPort();
  // From other loopback addresses, each below the per-address cap: this is about workers, not the cap.
  int n = 0;
  auto next = [&] { return std::make_unique<RawClient>(port, "127.0.1." + std::to_string(2 + n++ / 24)); };
  Clients idle, slow, silent;
  for (int i = 0; i < 64; ++i) {  // kept alive after one answered request
    idle.push_back(next());
    ASSERT_TRUE(idle.back()->handshake());
    idle.back()->send(kConnect);
    ASSERT_EQ(rdtest::statusOf(idle.back()->readReply(10)), 200);
  }
  for (int i = 0; i < 64; ++i) {  // a request that never ends
    slow.push_back(next());
    ASSERT_TRUE(slow.back()->handshake());
    slow.back()->send("POST /connect/ HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
  }
  for (int i = 0; i < 200; ++i) {  // never start TLS
    silent.push_back(next());
    ASSERT_TRUE(silent.back()->connected());
  }
  std::atomic<bool> stop{false};
  std::thread dribble([&] {
    while (!stop) {
      for (auto& c : slow) c->send("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  rdtest::PostResult r = rdtest::post(svc.accountUrl() + "connect/", {});
  stop = true;
  dribble.join();
  EXPECT_EQ(r.reply, std::vector<std::string>{"ok"}) << r.code << " " << r.msg;
}

TEST_F(HostileClientTest, SilentIdleAndTrickleConnectionsAreClosed) {
  rdserver::HttpLimits l;
  l.idleSeconds = 1;
  l.requestSeconds = 2;
  rdtest::LocalServices svc({}, l);
  const int port = svc.accountPort();
  struct Case {
    const char* name;
    bool tls, answered, trickle;
  };
  const Case cases[] = {
      {"never starts TLS", false, false, false},
      {"silent after the handshake", true, false, false},
      {"idle after a reply", true, true, false},
      {"one header byte at a time, never silent for long", true, false, true},
  };
  Clients clients;
  for (const Case& c : cases) {
    clients.push_back(std::make_unique<RawClient>(port));
    RawClient& k = *clients.back();
    ASSERT_TRUE(k.connected()) << c.name;
    if (c.tls) {
      ASSERT_TRUE(k.handshake()) << c.name;
    }
    if (c.answered) {
      k.send(kConnect);
      ASSERT_EQ(rdtest::statusOf(k.readReply(10)), 200) << c.name;
    }
    if (c.trickle) k.send("POST /connect/ HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool open = true;
  while (open && std::chrono::steady_clock::now() < end) {
    open = false;
    for (size_t i = 0; i < clients.size(); ++i) {
      if (clients[i]->closed()) continue;
      if (cases[i].trickle) clients[i]->send("a");
      clients[i]->readUntilClosed(0.1);
      open = open || !clients[i]->closed();
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_TRUE(clients[i]->closed()) << cases[i].name;
}

TEST_F(HostileClientTest, ARefusedRequestIsAnsweredAndItsConnectionClosedAtOnce) {
  rdtest::LocalServices svc({}, patient());
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::string big = std::to_string(64 * 1024 + 1);
  const Case cases[] = {
      {"a request line that is not one (closed without an answer)", "GARBAGE\r\n\r\n", 0},
      {"a header line without a name", "POST /connect/ HTTP/1.1\r\nHost: localhost\r\nno colon\r\n\r\n", 400},
      {"an unknown protocol version", "POST /connect/ HTTP/7.1\r\nHost: localhost\r\n\r\n", 505},
      {"an unknown path", "POST /drop_all/ HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n", 404},
      {"a GET of a service path", "GET /login/ HTTP/1.1\r\nHost: localhost\r\n\r\n", 404},
      {"a form over the body limit",
       "POST /set_quests/ HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: " +
           big + "\r\n\r\n",
       413},
      {"a text body over the body limit",
       "POST /set_quests/ HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\nContent-Length: " + big +
           "\r\n\r\n",
       413},
      {"a chunked body over the body limit",
       "POST /set_quests/ HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n" +
           std::string(0x10001, 'q') + "\r\n0\r\n\r\n",
       413},
  };
  for (const Case& c : cases) {
    RawClient k(svc.accountPort());
    ASSERT_TRUE(k.handshake()) << c.name;
    k.send(c.request);
    std::string got = k.readUntilClosed(5);
    EXPECT_EQ(rdtest::statusOf(got), c.status) << c.name << "\n" << got;
    EXPECT_TRUE(k.closed()) << c.name;
  }
}

TEST_F(HostileClientTest, AConnectionServesABoundedNumberOfRequests) {
  rdserver::HttpLimits l = patient();
  l.requestsPerConnection = 3;
  rdtest::LocalServices svc({}, l);
  RawClient k(svc.accountPort());
  ASSERT_TRUE(k.handshake());
  for (int i = 1; i <= 3; ++i) {
    k.send(kConnect);
    std::string reply = k.readReply(5);
    ASSERT_EQ(rdtest::statusOf(reply), 200) << i;
    EXPECT_EQ(reply.find("Connection: close") != std::string::npos, i == 3) << i;
  }
  k.readUntilClosed(5);
  EXPECT_TRUE(k.closed());
}

TEST_F(HostileClientTest, ConnectionsPerAddressAreCapped) {
  rdserver::HttpLimits l = patient();
  l.waitingPerAddress = 4;
  l.graceMs = 60000;  // none of the four has waited long enough to make room
  rdtest::LocalServices svc({}, l);
  const int port = svc.accountPort();
  Clients held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawClient>(port, "127.0.2.1"));
    ASSERT_TRUE(held.back()->handshake());
  }
  RawClient fifth(port, "127.0.2.1");
  EXPECT_FALSE(fifth.handshake());
  // Another address is served as usual.
  RawClient other(port, "127.0.2.2");
  ASSERT_TRUE(other.handshake());
  other.send(kConnect);
  EXPECT_EQ(rdtest::statusOf(other.readReply(5)), 200);
  // A freed place is given again.
  held.pop_back();
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    RawClient again(port, "127.0.2.1");
    served = again.handshake() && again.send(kConnect) && rdtest::statusOf(again.readReply(5)) == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(served);
}

TEST_F(HostileClientTest, ManyPlayersBehindOneAddressAreServed) {
  rdtest::LocalServices svc({}, patient());
  Clients players;
  for (int i = 0; i < 100; ++i) {
    players.push_back(std::make_unique<RawClient>(svc.accountPort(), "127.0.6.1"));
    ASSERT_TRUE(players.back()->handshake()) << i;
    players.back()->send(kConnect);
    ASSERT_EQ(rdtest::statusOf(players.back()->readReply(10)), 200) << i;
  }
  // Each kept its connection and asks again on it.
  for (size_t i = 0; i < players.size(); ++i) {
    players[i]->send(kConnect);
    EXPECT_EQ(rdtest::statusOf(players[i]->readReply(10)), 200) << i;
  }
}

TEST_F(HostileClientTest, ConnectionsThatSendNothingDoNotLockTheirAddressOut) {
  rdserver::HttpLimits l = patient();
  l.graceMs = 300;
  rdtest::LocalServices svc({}, l);
  const int port = svc.accountPort();
  Clients silent;
  for (int i = 0; i < 100; ++i) {
    silent.push_back(std::make_unique<RawClient>(port, "127.0.7.1"));
    ASSERT_TRUE(silent.back()->connected());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 3; ++i) {
    RawClient player(port, "127.0.7.1");
    ASSERT_TRUE(player.handshake()) << i;
    player.send(kConnect);
    EXPECT_EQ(rdtest::statusOf(player.readReply(10)), 200) << i;
  }
  // The holders that made room are closed; no more than the cap still wait.
  size_t open = 0;
  for (auto& c : silent) {
    c->readUntilClosed(0.01);
    open += !c->closed();
  }
  EXPECT_LE(open, l.waitingPerAddress);
}

// Idle holders that never start TLS, spread over many addresses, each under the per-address cap: a normal
// request is still answered while every one of them holds on, however many there are.
TEST_F(HostileClientTest, IdleHoldersOverManyAddressesLeaveANormalRequestAnswered) {
  struct Case {
    const char* what;
    int holders;
    unsigned connections;
  };
  const Case cases[] = {{"1,100 holders", 1100, rdserver::HttpLimits{}.connections},
                        {"more holders than the service keeps", 400, 300}};
  for (const Case& c : cases) {
    rdserver::HttpLimits l = patient();
    l.connections = c.connections;
    l.graceMs = 200;
    rdtest::LocalServices svc({}, l);
    Clients holders;
    for (int i = 0; i < c.holders; ++i) {
      holders.push_back(std::make_unique<RawClient>(svc.accountPort(), "127.0.8." + std::to_string(1 + i % 40)));
      ASSERT_TRUE(holders.back()->connected()) << c.what << " " << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
      rdtest::PostResult r = rdtest::post(svc.accountUrl() + "connect/", {});
      EXPECT_EQ(r.reply, std::vector<std::string>{"ok"}) << c.what << " " << i << ": " << r.code << " " << r.msg;
    }
  }
}

namespace {

// One form POST from a chosen loopback address on a connection of its own; the reply's body.
std::string postFrom(int port, const std::string& from, const std::string& path, const std::string& form) {
  RawClient k(port, from);
  if (!k.handshake()) return "<refused>";
  k.send("POST /" + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
  std::string reply = k.readReply(10);
  size_t head = reply.find("\r\n\r\n");
  return head == std::string::npos ? "<no reply>" : reply.substr(head + 4);
}

std::string codeOf(const std::string& reply) {
  if (reply.rfind("ok", 0) == 0) return "ok";
  return reply.rfind("err;", 0) == 0 ? reply.substr(4, 3) : reply;
}

}  // namespace

// A stranger who knows the owner's address asks for codes and guesses them from another network address:
// the owner, from theirs, still gets a code and gets in with it.
TEST_F(HostileClientTest, AStrangersGuessesAndSendsDoNotLockTheOwnerOutOfRecovery) {
  rdtest::LocalServices svc({}, patient());
  const int port = svc.accountPort();
  const std::string mail = "owner@example.com", form = "email=owner%40example.com";
  std::string unid = svc.accounts().call("create_account/", {{"gameversion", "122"}}).substr(6, 32);
  svc.accounts().call("set_email/", {{"unid", unid}, {"email", mail}});
  ASSERT_EQ(svc.accounts().call("verify_emailcode_saveEmail/",
                                {{"unid", unid}, {"email", mail}, {"emailcode", svc.lastCode(mail)}}),
            "ok");
  const std::string stranger = "127.0.9.66", owner = "127.0.9.1";
  auto ask = [&](const std::string& from) { return codeOf(postFrom(port, from, "sendcode/", form)); };
  auto guess = [&](const std::string& from, const std::string& code) {
    return codeOf(postFrom(port, from, "verify_emailcode/", form + "&emailcode=" + code));
  };
  auto wrong = [&] { return svc.lastCode(mail) == "000000" ? std::string("111111") : std::string("000000"); };

  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(stranger), "ok") << i;
  EXPECT_EQ(ask(stranger), "e05");  // the stranger's own share is used up, not the owner's
  // Twice the owner asks, and each time the stranger burns the code with five wrong guesses.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ask(owner), "ok") << round;
    std::string code = svc.lastCode(mail);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(guess(stranger, wrong()), "e03") << round << " " << i;
    EXPECT_EQ(guess(owner, code), "e03") << round;
  }
  EXPECT_EQ(guess(stranger, wrong()), "e05");  // the stranger is out of guesses for a while
  EXPECT_EQ(ask(owner), "ok");
  EXPECT_EQ(guess(owner, svc.lastCode(mail)), "ok");
}
