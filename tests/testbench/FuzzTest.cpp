/*
 * Feeds randomly built server streams to a client in two ways: straight into the frame reader in
 * small pieces, and over a loopback connection that the peer then drops. Gen builds single
 * messages, most with counts that match their contents, then strings them into streams and damages
 * some on the way. Both tests stop on a count or a clock, whichever comes first, and then check
 * what state the client was left in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "tests/testbench/BenchFixture.h"
#include "tests/testbench/RawPeer.h"
#include "tools/testbench/fuzz/FrameFeed.h"

// Bounded random runs, a few seconds in all; tools/testbench/fuzz.sh fuzzes the same paths for longer.

using benchtest::Bytes;
using benchtest::RawPeer;
using benchtest::serverFrame;

namespace {

using Clock = std::chrono::steady_clock;

struct Gen {
  // The fixed seed gives the same numbers on every run; only how far a test gets depends on the
  // clock.
  std::mt19937 rng{20261218};
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  uint16_t u16() {
    static const uint16_t edges[] = {0, 1, 7, 255, 256, 30000, 32767, 32768, 65535};
    // Two draws in three take a boundary value, which a uniform 16-bit draw would seldom hit.
    return pick(3) ? edges[pick(9)] : static_cast<uint16_t>(rng());
  }
  std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  }
  // A message of the bench's protocol, mostly well formed.
  std::string message() {
    Bytes b;
    switch (pick(4)) {
      case 0:
        return serverFrame(1, Bytes().f64(rng()).f64(pick(2) ? 1e300 : -0.5).s);
      case 1: {
        uint16_t n = static_cast<uint16_t>(pick(6));
        // One time in eight the count is drawn apart from n, so the header can announce more or
        // fewer entries than follow.
        b.f64(0).u16(u16()).u16(pick(8) ? n : u16()).u16(0).u16(0).u16(0).u16(0);
        for (int i = 0; i < n; ++i)
          b.u16(pick(2) ? 7 : u16())
              .u8(0)
              .u16(u16())
              .u16(u16())
              .u16(u16())
              .u16(u16())
              .u16(0)
              .u32(0)
              .str(bytes(static_cast<size_t>(pick(12))));
        return serverFrame(2, b.s);
      }
      case 2: {
        uint16_t a = static_cast<uint16_t>(pick(3)), bb = static_cast<uint16_t>(pick(3)),
                 k = static_cast<uint16_t>(pick(4));
        b.f64(0).u16(pick(8) ? a : u16()).u16(bb).u16(k);
        for (int i = 0; i < 8; ++i) b.u16(0);
        b.s += bytes(static_cast<size_t>(a) * 9 + static_cast<size_t>(bb) * 16);
        for (int i = 0; i < k; ++i) b.u16(pick(3) ? u16() : 7).u16(0);
        return serverFrame(3, b.s);
      }
      default:
        return serverFrame(static_cast<uint8_t>(rng()), bytes(static_cast<size_t>(pick(40))));
    }
  }
  // A stream: messages, some cut short, some with a wrong length, some bare noise.
  std::string stream() {
    std::string s;
    int n = 1 + pick(6);
    for (int i = 0; i < n; ++i) {
      std::string m = message();
      switch (pick(10)) {
        case 0:
          // The draw stays below the size, so at least one byte is lost and the piece may be
          // empty.
          m = m.substr(0, static_cast<size_t>(pick(static_cast<int>(m.size()))));
          break;
        case 1:
          m[static_cast<size_t>(pick(4))] = static_cast<char>(rng());
          break;
        case 2:
          // Flips one bit past the four length bytes, so the frame keeps its right length but
          // carries a wrong type or value. serverFrame gives at least five bytes, so the range
          // drawn from is never empty.
          m[4 + static_cast<size_t>(pick(static_cast<int>(m.size()) - 4))] ^= static_cast<char>(1 << pick(8));
          break;
        case 3:
          m = bytes(static_cast<size_t>(pick(64)));
          break;
        default:
          break;
      }
      s += m;
    }
    return s;
  }
};

class BenchFuzz : public benchtest::BenchTest {};

}  // namespace

TEST_F(BenchFuzz, RandomStreamsThroughTheFrameReaderAndAPlayer) {
  Gen g;
  auto end = Clock::now() + std::chrono::seconds(3);
  long streams = 0, refused = 0;
  for (; streams < 200000 && Clock::now() < end; ++streams) {
    TestClient c;
    c.Id = 7;
    bool kept =
        benchfuzz::feedFrames(c, g.stream(), [&] { return static_cast<size_t>(1 + g.pick(g.pick(2) ? 8 : 600)); });
    refused += !kept;
    // A client is dead only when a kill record named it.
    if (!c.Alive) {
      EXPECT_TRUE(c.tcpm->closed);
    }
  }
  // Guards against a run that the clock ended before it had tried much.
  EXPECT_GT(streams, 1000);
  EXPECT_GT(refused, 0);  // the generator does reach the refusal
  EXPECT_GT(BenchStats::messagesRefused.load(), 0u);
}

TEST_F(BenchFuzz, RandomBytesFromAServerNeverBreakTheTransport) {
  RawPeer peer;
  TestClient::ServerPort = peer.port();
  Gen g;
  auto end = Clock::now() + std::chrono::seconds(2);
  for (int i = 0; i < 60 && Clock::now() < end; ++i) {
    TestClient c;
    c.connect();
    int fd = peer.accept();
    ASSERT_GE(fd, 0);
    std::string junk = g.pick(2) ? g.stream() : g.bytes(static_cast<size_t>(g.pick(3000)));
    RawPeer::write(fd, junk);
    // The junk may be empty or perfectly valid, so the drop is what makes sure the client meets an
    // end.
    peer.drop(fd, g.pick(2));
    // Whatever came, the connection ends as lost or refused, never with a crash or a hang.
    ASSERT_TRUE(benchtest::pumpUntil([&] { c.pulse(); }, [&] { return !c.Alive; })) << "stream " << i;
  }
}
