/*
 * Runs a real game server and talks to it with hand-built frames, then checks both the bytes that
 * come back and the server's own lists and counters. Replies are read through a cursor, so fields
 * a test does not check must still be read to reach the next one. With the fixture's server, timed
 * updates can arrive between replies, so those tests wait for a frame type. One test uses a server
 * without a rate and checks the exact frame order instead.
 */
#include "server/gameserver/GameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/server/GameServerTestClient.h"

// The test game server as the bench meets it, over loopback.

namespace {

using namespace gstest;

// A fresh server for each test, so counters and player lists start anew. Clients are locals of the
// test body and close before the server is destroyed.
class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rdserver::GameServerConfig cfg;
    cfg.port = 0;
    cfg.updateHz = 50;
    // The grace must run out within the 3000 ms closedByServer waits, or the kill test fails.
    cfg.killGrace = 0.3;
    server = std::make_unique<rdserver::GameServer>(cfg);
    server->start();
  }
  std::unique_ptr<rdserver::GameServer> server;
};

}  // namespace

TEST_F(GameServerTest, SyncRepliesWithItsClockAndTheOffset) {
  GameClient c(server->port());
  c.send(frame(1, Values().u32(1000).s));
  auto r = c.nextOf(1);
  ASSERT_TRUE(r);
  double now = r->f64(), offset = r->f64();
  EXPECT_GE(now, 0);
  // The offset is the server clock minus the time sent: a clock of 250 would give -750.
  EXPECT_DOUBLE_EQ(offset, now - 1000);
  EXPECT_EQ(server->stats().syncs, 1u);
}

TEST_F(GameServerTest, AJoinPlacesThePlayerFirstInTheWorldItIsSent) {
  GameClient a(server->port()), b(server->port());
  uint16_t ida = joinAs(a);
  ASSERT_NE(ida, 0);
  // Sent by hand because joinAs would consume the full state and return just the id.
  b.send(join());
  auto full = b.nextOf(2);
  ASSERT_TRUE(full);
  full->f64();
  uint16_t idb = full->u16(), n = full->u16();
  EXPECT_NE(idb, 0);
  EXPECT_NE(idb, ida);
  EXPECT_EQ(n, 2);
  for (int i = 0; i < 4; ++i) full->u16();
  std::vector<uint16_t> ids;
  // A player record is 18 bytes plus the name, so 24 for "tester"; the reads must follow that
  // layout exactly.
  for (int i = 0; i < n; ++i) {
    ids.push_back(full->u16());
    full->uint(1);
    full->u16();
    full->u16();
    // Components travel unsigned with 30000 added: 40000 and 30000 mean (10000, 0), of length
    // 10000. The tolerance of 2 absorbs rounding.
    int dx = full->u16() - 30000, dy = full->u16() - 30000;
    EXPECT_NEAR(std::hypot(dx, dy), 10000, 2);  // a unit direction, scaled
    full->u16();
    full->uint(4);
    size_t len = full->uint(1);
    EXPECT_EQ(full->v.substr(full->at, len), "tester");
    full->at += len;
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{idb, ida}));
  // Catches extra fields and any misread size above.
  EXPECT_EQ(full->at, full->v.size());
  EXPECT_EQ(server->players().size(), 2u);
}

TEST_F(GameServerTest, AKillReachesEveryPlayerInTheNextUpdate) {
  GameClient a(server->port()), b(server->port());
  uint16_t ida = joinAs(a), idb = joinAs(b);
  ASSERT_TRUE(ida && idb);
  ASSERT_EQ(server->kill(idb), idb);
  for (GameClient* c : {&a, &b}) {
    std::optional<Reply> u;
    // If 50 updates pass without the kill, the last one is kept and the reads below fail on it.
    for (int i = 0; i < 50; ++i) {
      u = c->nextOf(3);
      ASSERT_TRUE(u);
      u->f64();
      u->u16();
      u->u16();
      if (u->u16() == 1) break;  // updates without kills come in between
    }
    for (int i = 0; i < 8; ++i) u->u16();
    EXPECT_EQ(u->u16(), idb);
    u->u16();
    EXPECT_EQ(u->at, u->v.size());
  }
  EXPECT_EQ(server->players(), std::vector<uint16_t>{ida});
  EXPECT_EQ(server->killed(), std::vector<uint16_t>{idb});
  // A killed player who keeps the connection loses it after the grace time.
  EXPECT_TRUE(b.closedByServer());
  EXPECT_EQ(server->kill(idb), 0);  // no longer there to kill
}

// Without a rate, a test paces the updates itself: each one is sent when asked for, and none comes unasked.
TEST(GameServerUpdates, WithoutARateUpdatesComeOnlyOnRequestEachKillInOne) {
  rdserver::GameServerConfig cfg;
  cfg.port = 0;
  cfg.updateHz = 0;
  rdserver::GameServer server(cfg);
  server.start();
  GameClient a(server.port()), b(server.port());
  uint16_t ida = joinAs(a), idb = joinAs(b);
  ASSERT_TRUE(ida && idb);
  ASSERT_EQ(server.kill(idb), idb);
  // The first update carries the kill and the second must not repeat it, hence the expected counts
  // 1, then 0.
  server.update();
  server.update();
  for (GameClient* c : {&a, &b}) {
    for (int kills : {1, 0}) {
      // Uses next, not nextOf, so an unexpected frame fails the test instead of being skipped.
      auto u = c->next();
      ASSERT_TRUE(u);
      ASSERT_EQ(u->type, 3);
      u->f64();
      u->u16();
      u->u16();
      ASSERT_EQ(u->u16(), kills);
      for (int i = 0; i < 8; ++i) u->u16();
      if (kills) {
        EXPECT_EQ(u->u16(), idb);
        u->u16();
      }
      EXPECT_EQ(u->at, u->v.size());
    }
    // The reply to a sync comes next: no update was sent between.
    c->send(syncFrame());
    auto r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, 1);
  }
}

TEST_F(GameServerTest, ADropClosesThePlayersConnection) {
  GameClient a(server->port());
  uint16_t id = joinAs(a);
  ASSERT_NE(id, 0);
  EXPECT_EQ(server->drop(0), id);
  EXPECT_TRUE(a.closedByServer());
  EXPECT_TRUE(server->players().empty());
  EXPECT_EQ(server->dropped(), std::vector<uint16_t>{id});
  // With the player gone, the same call finds nobody and returns 0.
  EXPECT_EQ(server->drop(0), 0);
}

TEST_F(GameServerTest, MalformedFramesAndWrongKeysCloseTheConnectionOnly) {
  GameClient good(server->port());
  ASSERT_NE(joinAs(good), 0);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Lengths are little-endian and count their own 2 bytes and the type, so 3 is the minimum.
  // Explicit string sizes keep the zero bytes. The cut join announces a 16-byte key but supplies
  // 6; its literal is split so the digits do not join the hex escape.
  const std::vector<Case> cases = {
      {"length below the header", std::string("\x02\x00", 2)},
      {"empty length", std::string("\x00\x00", 2)},
      {"length above any client message", std::string("\xFF\xFF\x01", 3)},
      {"sync without its time", frame(1, "\x01\x02")},
      {"join cut inside the key", frame(2, Values().str("x").u8(1).s + "\x10"
                                                                       "530718")},
      {"position cut short", frame(3, std::string(8, '\0'))},
      {"wrong join key", join("000000000.000000")},
  };
  uint64_t refused = server->stats().refused;
  for (const auto& c : cases) {
    GameClient bad(server->port());
    bad.send(c.bytes);
    EXPECT_TRUE(bad.closedByServer()) << c.what;
    // Each case must add exactly one refusal. The count is read after the close is seen, so the
    // server has to count before closing.
    EXPECT_EQ(server->stats().refused, ++refused) << c.what;
  }
  // Unknown types are ignored; positions before a join are counted but place nobody.
  GameClient odd(server->port());
  // Two frames in one send, so the server must also split them by length.
  odd.send(frame(9, "hello") + frame(3, Values().raw(0, 8).u16(1).u16(2).u16(3).u8(0).s));
  odd.send(frame(1, Values().u32(5).s));
  EXPECT_TRUE(odd.nextOf(1));
  // The sync reply shows the earlier frames on that connection were handled, so the one player is
  // the good client.
  EXPECT_EQ(server->players().size(), 1u);
  // The good player is still served.
  good.send(frame(1, Values().u32(5).s));
  EXPECT_TRUE(good.nextOf(1));
}

TEST_F(GameServerTest, RandomBytesNeverStopTheServer) {
  std::mt19937 rng(5);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Each client closes at the end of its pass without reading, so the server also meets abrupt
  // disconnects.
  for (int i = 0; i < 300 && std::chrono::steady_clock::now() < end; ++i) {
    GameClient c(server->port());
    std::string junk(std::uniform_int_distribution<size_t>(0, 400)(rng), '\0');
    for (char& ch : junk) ch = static_cast<char>(rng());
    // Half of them look like frames: a plausible length, then noise.
    if (i % 2 && junk.size() >= 3) {
      // The length matches the real size, low byte first: 300 becomes 44, 1. The type cycles
      // through 1 to 3, so the noise reaches the parsers for sync, join and position.
      junk[0] = static_cast<char>(junk.size() & 0xFF);
      junk[1] = static_cast<char>(junk.size() >> 8);
      junk[2] = static_cast<char>(1 + i % 3);
    }
    c.send(junk);
  }
  GameClient after(server->port());
  EXPECT_NE(joinAs(after), 0);
  after.send(frame(1, Values().u32(1).s));
  EXPECT_TRUE(after.nextOf(1));
}
