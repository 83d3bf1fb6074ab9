#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/backend/headless/Headless.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "tests/testbench/BenchFixture.h"
#include "tests/testbench/RawPeer.h"

using benchtest::Bytes;
using benchtest::RawPeer;
using benchtest::serverFrame;

namespace {

MessageIn incoming(uint8_t type, const std::string& values) {
  std::string f = serverFrame(type, values);
  return MessageIn(reinterpret_cast<const uint8_t*>(f.data()), static_cast<uint32_t>(f.size()));
}

// A full state: the given records after the fixed fields.
std::string fullState(uint16_t id, const std::vector<std::array<uint16_t, 5>>& records) {
  Bytes b;
  b.f64(123).u16(id).u16(static_cast<uint16_t>(records.size())).u16(0).u16(0).u16(0).u16(0);
  for (const auto& r : records) b.u16(r[0]).u8(0).u16(r[1]).u16(r[2]).u16(r[3]).u16(r[4]).u16(0).u32(0).str("p");
  return b.s;
}

// An update with one record of each unused kind before the kill records.
std::string update(const std::vector<uint16_t>& kills) {
  Bytes b;
  b.f64(0).u16(1).u16(1).u16(static_cast<uint16_t>(kills.size()));
  for (int i = 0; i < 8; ++i) b.u16(0);
  b.u16(7).u16(7).u16(7).u16(7).u8(7);                             // A
  b.u16(7).u16(7).u16(7).u16(7).u16(7).u16(7).u16(7).u8(7).u8(7);  // B
  for (uint16_t k : kills) b.u16(k).u16(0);
  return b.s;
}

double doubleAt(const std::string& s, size_t at) {
  double d;
  std::memcpy(&d, s.data() + at, 8);
  return d;
}
uint16_t u16At(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

class Client : public benchtest::BenchTest {
 protected:
  // One frame of the engine, then one client step, as the bench runs them.
  static void frame(TestClient& c, float dt) {
    eng::Headless::step(dt);
    c.pulse();
  }
};

}  // namespace

TEST_F(Client, TalksToTheServerInItsMessagesFromSyncToPositions) {
  RawPeer peer;
  TestClient::ServerPort = peer.port();
  auto c = std::make_unique<TestClient>();
  c->ChangeIn = 100;  // no random turn during the test
  c->connect();
  int fd = peer.accept();
  ASSERT_GE(fd, 0);
  const float dt = 1.0f / 50;
  ASSERT_TRUE(benchtest::pumpUntil([&] { frame(*c, dt); }, [] { return BenchStats::messagesOut >= 1; }));

  // Sync: 7 bytes, the game time in milliseconds.
  auto sync = RawPeer::readFrame(fd);
  ASSERT_TRUE(sync);
  ASSERT_EQ(sync->size(), 7u);
  EXPECT_EQ(sync->substr(0, 3), std::string("\x07\x00\x01", 3));
  uint32_t ms;
  std::memcpy(&ms, sync->data() + 3, 4);
  EXPECT_LE(ms, static_cast<uint32_t>(std::nearbyint(eng::Time::time() * 1000)));

  // The sync reply's offset is kept, and the join follows.
  RawPeer::write(fd, serverFrame(1, Bytes().f64(-1).f64(5000.5).s));
  ASSERT_TRUE(benchtest::pumpUntil([&] { frame(*c, dt); }, [] { return BenchStats::messagesOut >= 2; }));
  EXPECT_EQ(c->Offset, 5000.5);
  auto join = RawPeer::readFrame(fd);
  ASSERT_TRUE(join);
  Bytes expect;
  expect.u16(static_cast<uint16_t>(3 + 1 + TestClient::PlayerName.size() + 1 + 1 + TestClient::JoinKey.size()))
      .u8(2)
      .str(TestClient::PlayerName)
      .u8(1)
      .str(TestClient::JoinKey);
  EXPECT_EQ(*join, expect.s);
  EXPECT_EQ(TestClient::JoinKey, "530718264.cafbed");

  // The full state places it from its own record, and it reports its place in the same frame.
  c->DirT = 1.5707964f;
  RawPeer::write(fd, serverFrame(2, fullState(7, {{3, 1, 2, 30000, 30000}, {7, 100, 200, 30000, 40000}})));
  ASSERT_TRUE(benchtest::pumpUntil([&] { frame(*c, dt); }, [&] { return c->Id == 7; }));
  EXPECT_EQ(c->tcpm->Id.load(), 7);
  EXPECT_FLOAT_EQ(c->Dir, 1.5707964f);
  EXPECT_EQ(BenchStats::placed.load(), 1u);
  ASSERT_TRUE(RawPeer::readFrame(fd));

  // Positions: 18 bytes each, one a frame at 50 frames a second; a negative direction wraps at 65,536.
  for (float dir : {1.5707964f, -0.5f}) {
    c->Dir = c->DirT = dir;
    uint64_t before = BenchStats::messagesOut;
    frame(*c, dt);
    auto pos = RawPeer::readFrame(fd);
    ASSERT_TRUE(pos);
    ASSERT_EQ(pos->size(), 18u);
    EXPECT_EQ(pos->substr(0, 3), std::string("\x12\x00\x03", 3));
    EXPECT_EQ(doubleAt(*pos, 3), 5000.5 + std::nearbyint(eng::Time::time() * 1000.0f));
    EXPECT_EQ(u16At(*pos, 11), c->PosX);
    EXPECT_EQ(u16At(*pos, 13), c->PosY);
    EXPECT_EQ(u16At(*pos, 15), dir > 0 ? 15708 : 65536 - 5000);
    EXPECT_EQ((*pos)[17], '\0');
    ASSERT_TRUE(benchtest::pumpUntil([] {}, [&] { return BenchStats::messagesOut == before + 1; }));
  }

  // An update that kills another player changes nothing; one that names it kills it and ends its connection.
  RawPeer::write(fd, serverFrame(3, update({3})));
  RawPeer::write(fd, serverFrame(3, update({3, 7})));
  ASSERT_TRUE(benchtest::pumpUntil([&] { frame(*c, dt); }, [&] { return !c->Alive; }));
  EXPECT_EQ(benchtest::logged("Player is killed #7"), 1);
  EXPECT_EQ(BenchStats::killed.load(), 1u);
  EXPECT_TRUE(c->tcpm->closed);
  EXPECT_TRUE(RawPeer::seesEnd(fd));
}

TEST_F(Client, PositionsGoOutWheneverTwoHundredthsOfASecondHavePassed) {
  // Unconnected, every position is dropped by the transport and counted there.
  struct Case {
    float fps;
    int frames, positions;
  };
  for (const Case& k : {Case{60, 60, 30}, Case{50, 50, 50}, Case{30, 30, 30}}) {
    TestClient c;
    c.Id = 1;
    c.ChangeIn = 100;
    BenchStats::sendsDropped = 0;
    for (int i = 0; i < k.frames; ++i) frame(c, 1.0f / k.fps);
    EXPECT_EQ(BenchStats::sendsDropped.load(), static_cast<uint64_t>(k.positions)) << k.fps << " frames a second";
  }
}

TEST_F(Client, TurnsTheShortWayAtThreeRadiansASecondAndWalks) {
  TestClient c;
  c.Id = 1;
  c.ChangeIn = 100;
  c.Dir = 6.2f;
  c.DirT = 0.1f;
  // Upward through 2 pi, never down toward 0.1 the long way, then exactly the target.
  float last = c.Dir;
  int frames = 0;
  while (c.Dir != c.DirT && frames < 100) {
    frame(c, 1.0f / 60);
    ++frames;
    if (c.Dir != c.DirT) {
      EXPECT_GT(c.Dir, last);
    }
    last = c.Dir;
  }
  EXPECT_EQ(c.Dir, 0.1f);
  EXPECT_LE(frames, 5);

  // Walking east from the edge wraps the position; 200 units a second, rounded each frame.
  TestClient w;
  w.Id = 1;
  w.ChangeIn = 100;
  w.PosX = 65534;
  w.PosY = 10;
  frame(w, 1.0f / 60);  // 3.33 units
  EXPECT_EQ(w.PosX, 1);
  EXPECT_EQ(w.PosY, 10);

  // A new direction every 5 s, drawn between 0 and 2 pi.
  TestClient r;
  r.Id = 1;
  eng::Random::script({0.5f});
  frame(r, 1.0f / 60);
  EXPECT_FLOAT_EQ(r.DirT, 3.1415927f);
  EXPECT_FLOAT_EQ(r.ChangeIn, 5.0f);

  // Not yet placed, or dead: it stands still and sends nothing.
  TestClient idle;
  idle.Alive = false;
  idle.Id = 1;
  BenchStats::sendsDropped = 0;
  for (int i = 0; i < 10; ++i) frame(idle, 1.0f / 60);
  EXPECT_EQ(idle.PosX, 0);
  EXPECT_EQ(BenchStats::sendsDropped.load(), 0u);
}

TEST_F(Client, MessagesTooShortForTheirTypeChangeNothing) {
  TestClient c;
  c.Id = 5;
  c.PosX = 11;
  c.Offset = 2;
  std::string full = fullState(9, {{9, 1, 2, 30000, 30000}});
  std::string kill = update({5});
  struct Case {
    uint8_t type;
    std::string values;
  };
  for (const Case& k :
       {Case{1, Bytes().f64(1).s}, Case{2, full.substr(0, full.size() - 1)}, Case{2, full.substr(0, 10)},
        Case{3, kill.substr(0, kill.size() - 2)}, Case{3, std::string()}}) {
    c.onMessage(incoming(k.type, k.values));
    EXPECT_EQ(c.Id, 5);
    EXPECT_EQ(c.PosX, 11);
    EXPECT_EQ(c.Offset, 2);
    EXPECT_TRUE(c.Alive);
  }
  EXPECT_EQ(benchtest::loggedStarting("TestClient.onMessage refused a message of type "), 5);
  EXPECT_EQ(BenchStats::messagesRefused.load(), 5u);
  // Other types are ignored; a full state whose records do not name the client gives it only its id.
  c.onMessage(incoming(9, "whatever"));
  c.onMessage(incoming(2, fullState(6, {{9, 1, 2, 30000, 30000}})));
  EXPECT_EQ(c.Id, 6);
  EXPECT_EQ(c.PosX, 11);
}
