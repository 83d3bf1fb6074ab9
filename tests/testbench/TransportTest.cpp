/*
 * Tests TcpManager over real loopback connections, with RawPeer playing the server, and TcpWriter
 * once by itself on a socket pair. The manager's callbacks record into a Seen, and the tests pump
 * the manager frame by frame until that record shows what they wait for. Where something must not
 * happen, they pump on for a fixed time and check that the record has not changed. Log lines and
 * BenchStats counters are checked too, so tests that loop over cases reset those between passes.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testbench/TcpManager.h"
#include "testbench/TcpWriter.h"
#include "tests/testbench/BenchFixture.h"
#include "tests/testbench/RawPeer.h"

using benchtest::Bytes;
using benchtest::RawPeer;
using benchtest::serverFrame;

namespace {

// What one manager's callbacks saw, and on which frame.
struct Seen {
  // Kept without the four length bytes, so a frame of type 1 with the text "first" is stored as
  // "\x01first".
  std::vector<std::string> messages;  // type and values of each delivered message
  std::vector<int> frames;
  std::vector<int> connects;
  // Atomic because the close callback can come from a thread of the manager, as in the last test,
  // where nobody calls pulse.
  std::atomic<int> closes{0};
  int frame = 0;
};

class Transport : public benchtest::BenchTest {
 protected:
  // The callbacks hold `s` by reference, so it must outlive the manager and its threads. The tests
  // declare it first and wait for the threads before they return.
  std::shared_ptr<TcpManager> make(Seen& s) {
    return std::make_shared<TcpManager>(
        [&s](MessageIn m) {
          s.messages.emplace_back(m.buffer.begin() + 4, m.buffer.end());
          s.frames.push_back(s.frame);
        },
        [&s] { ++s.closes; });
  }
  // Connects to the peer and waits for the connection's report; the server end of it.
  int connect(TcpManager& m, Seen& s) {
    m.connect("127.0.0.1", peer.port(), [&s](int rcode) { s.connects.push_back(rcode); });
    int fd = peer.accept();
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(pump(m, s, [&] { return !s.connects.empty(); }));
    return fd;
  }
  // The frame number goes up before each pulse, so messages delivered by the same pulse would
  // share a number.
  static bool pump(TcpManager& m, Seen& s, const std::function<bool()>& done, int ms = 5000) {
    return benchtest::pumpUntil(
        [&] {
          ++s.frame;
          m.pulse();
        },
        done, ms);
  }
  // Close comes first because a read may be waiting for bytes the peer will never send, and join
  // would wait with it.
  static void finish(TcpManager& m) {
    m.close();
    m.join();
  }
  RawPeer peer;
};

}  // namespace

TEST_F(Transport, ConnectionIsReportedOnceAndFramesArriveOnePerFrameInOrder) {
  Seen s;
  auto m = make(s);
  int fd = connect(*m, s);
  ASSERT_EQ(s.connects, std::vector<int>{0});
  // Two frames in one write: two messages, on two frames, in order; then nothing more.
  RawPeer::write(fd, serverFrame(1, "first") + serverFrame(2, ""));
  ASSERT_TRUE(pump(*m, s, [&] { return s.messages.size() == 2; }));
  EXPECT_EQ(s.messages[0],
            "\x01"
            "first");
  EXPECT_EQ(s.messages[1], "\x02");
  EXPECT_LT(s.frames[0], s.frames[1]);
  // A condition that is never true makes pump run its full time, which gives a repeated or stray
  // delivery the chance to show.
  pump(
      *m, s, [] { return false; }, 100);
  EXPECT_EQ(s.messages.size(), 2u);
  EXPECT_EQ(s.connects.size(), 1u);
  EXPECT_EQ(s.closes.load(), 0);
  finish(*m);
}

TEST_F(Transport, AFrameArrivingInPiecesIsDeliveredWholeOnce) {
  Seen s;
  auto m = make(s);
  int fd = connect(*m, s);
  // The frame is 4 + 1 + 303 = 308 bytes, 0x0134, so its length needs two bytes. The first piece
  // holds only 0x34, which taken alone would mean 52.
  std::string frame = serverFrame(3, std::string(300, 'q') + "end");
  // The header in two pieces, the body in three.
  std::vector<std::string> pieces = {frame.substr(0, 1), frame.substr(1, 3), frame.substr(4, 100), frame.substr(104, 1),
                                     frame.substr(105)};
  std::thread writer([&] {
    for (const auto& p : pieces) {
      RawPeer::write(fd, p);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  // The result is kept and asserted only after the join: a failed ASSERT returns at once, and
  // destroying a thread that is still joinable ends the process.
  bool got = pump(*m, s, [&] { return !s.messages.empty(); });
  writer.join();
  ASSERT_TRUE(got);
  pump(
      *m, s, [] { return false; }, 100);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], frame.substr(4));
  finish(*m);
}

TEST_F(Transport, FramesAtTheLimitsOfTheBufferAreTaken) {
  Seen s;
  auto m = make(s);
  int fd = connect(*m, s);
  // The smallest frame is 5 bytes, length and type alone; the largest is 5 + (MaxBuffer - 5),
  // exactly MaxBuffer.
  RawPeer::write(fd, serverFrame(7, "") + serverFrame(8, std::string(TcpManager::MaxBuffer - 5, 'z')));
  ASSERT_TRUE(pump(
      *m, s, [&] { return s.messages.size() == 2; }, 20000));
  EXPECT_EQ(s.messages[0], "\x07");
  EXPECT_EQ(s.messages[1].size(), static_cast<size_t>(TcpManager::MaxBuffer - 4));
  finish(*m);
}

TEST_F(Transport, ImpossibleFrameLengthsAreRefusedAndCloseTheConnection) {
  // A length counts its own four bytes and the type, so 4 is just too small and MaxBuffer + 1 just
  // too large. 0xFFFFFFFF would be -1 if it were taken as a signed 32-bit number.
  for (uint32_t len : {0u, 1u, 4u, static_cast<uint32_t>(TcpManager::MaxBuffer) + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(len);
    Seen s;
    auto m = make(s);
    int fd = connect(*m, s);
    RawPeer::write(fd, Bytes().u32(len).s + std::string(16, '\x01'));
    ASSERT_TRUE(pump(*m, s, [&] { return s.closes > 0; }));
    EXPECT_TRUE(s.messages.empty());
    EXPECT_FALSE(m->active);
    EXPECT_TRUE(RawPeer::seesEnd(fd));
    EXPECT_EQ(benchtest::logged("TcpManager.tRead exception >> frame length " + std::to_string(len) +
                                " is out of range (an invalid operation), Connected = False, closed = False, #0, "
                                "Alive = False"),
              1);
    // exchange reads the counter and clears it, so that the next length starts from zero again.
    EXPECT_EQ(BenchStats::framesRefused.exchange(0), 1u);
    // Nothing more is sent or read on it.
    m->send(MessageOut(1, 20));
    EXPECT_EQ(BenchStats::sendsDropped.exchange(0), 1u);
    pump(
        *m, s, [] { return false; }, 50);
    EXPECT_EQ(s.closes.load(), 1);
    finish(*m);
    eng::Log::clearCaptured();
  }
}

TEST_F(Transport, AConnectionTheServerEndsIsLostEvenInTheMiddleOfAFrame) {
  struct Case {
    const char* what;
    std::string bytes;
    bool reset;
  };
  // The truncated frames announce 14 bytes (4 length, 1 type, 9 text) and stop after 8, three
  // letters into the text.
  const std::vector<Case> cases = {
      {"closed between frames", serverFrame(1, "ok"), false},
      {"closed inside a header", std::string("\x09\x00", 2), false},
      {"closed inside a body", serverFrame(1, "truncated").substr(0, 8), false},
      {"reset inside a body", serverFrame(1, "truncated").substr(0, 8), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seen s;
    auto m = make(s);
    int fd = connect(*m, s);
    RawPeer::write(fd, c.bytes);
    // Gives the client time to read what was sent, since a reset can discard bytes that are still
    // unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.drop(fd, c.reset);
    ASSERT_TRUE(pump(*m, s, [&] { return s.closes > 0; }));
    // Only a whole frame is ever delivered.
    for (const auto& msg : s.messages) EXPECT_EQ(msg, "\x01ok");
    EXPECT_FALSE(m->active);
    pump(
        *m, s, [] { return false; }, 50);
    EXPECT_EQ(s.closes.load(), 1);
    EXPECT_EQ(benchtest::loggedStarting("TcpManager.tRead exception >> "), 1);
    finish(*m);
    eng::Log::clearCaptured();
  }
}

TEST_F(Transport, ClosingByTheOwnerIsSilentAndEndsTheConnection) {
  Seen s;
  auto m = make(s);
  int fd = connect(*m, s);
  pump(
      *m, s, [] { return false; }, 30);  // a read now waits
  m->close();
  EXPECT_TRUE(RawPeer::seesEnd(fd));
  pump(
      *m, s, [] { return false; }, 50);
  m->join();
  EXPECT_EQ(s.closes.load(), 0);
  EXPECT_EQ(benchtest::loggedStarting("TcpManager.tRead exception"), 0);
  EXPECT_TRUE(m->closed);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(benchtest::otherThreads(), threadsBefore_);
}

TEST_F(Transport, MessagesSentBeforeTheConnectionAreDroppedAndLaterOnesFramed) {
  Seen s;
  auto m = make(s);
  MessageOut early(1, 20);
  early.write(uint32_t{99});
  m->send(early);
  EXPECT_EQ(BenchStats::sendsDropped.load(), 1u);
  int fd = connect(*m, s);
  MessageOut late(1, 20);
  // 1234 is 0x04D2, so the value goes out as D2 04 00 00, after a length of 2 + 1 + 4 = 7 and the
  // type.
  late.write(uint32_t{1234});
  m->send(late);
  auto frame = RawPeer::readFrame(fd);
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, std::string("\x07\x00\x01\xD2\x04\x00\x00", 7));  // the late one only
  ASSERT_TRUE(pump(*m, s, [] { return BenchStats::messagesOut.load() == 1; }));
  finish(*m);
}

TEST_F(Transport, AFailedConnectionIsReportedAndCountsAsLost) {
  int port;
  {
    RawPeer gone;
    port = gone.port();
  }
  Seen s;
  auto m = make(s);
  m->connect("127.0.0.1", port, [&s](int rcode) { s.connects.push_back(rcode); });
  // Waits on the close callback, because the connect callback is not called for a failure.
  ASSERT_TRUE(pump(*m, s, [&] { return s.closes > 0; }));
  EXPECT_TRUE(s.connects.empty());
  EXPECT_FALSE(m->active);
  EXPECT_EQ(benchtest::logged("TcpManager.tConnect exception >> Connection refused"), 1);
  finish(*m);
}

TEST_F(Transport, AFailedWriteClearsActiveAndCallsTheCloseCallbackOnce) {
  // The writer alone: a connection that can no longer send.
  int pair[2];
  // With its sending side shut, the socket fails the first write with EPIPE, whose text is "Broken
  // pipe", with no network timing involved.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::shutdown(pair[0], SHUT_WR);
  auto conn = eng::TcpSocket::adopt(pair[0]);
  std::vector<std::pair<int, std::string>> errors;
  {
    // The errors are read right after this block without a wait, which relies on the writer's
    // thread being done when the block ends.
    eng::ThreadGroup group;
    TcpWriter w(
        conn, MessageOut(3, 20), [&](int rcode, const std::string& e) { errors.emplace_back(rcode, e); }, group);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], std::make_pair(1, std::string("Broken pipe")));
  EXPECT_EQ(benchtest::logged("tWrite exception : Broken pipe"), 1);
  ::close(pair[1]);

  // The manager told of it.
  Seen s;
  auto m = make(s);
  connect(*m, s);
  // Nothing is pumped before the checks below, so active and the close callback must be settled
  // within this call.
  m->writeError(1, "Broken pipe");
  EXPECT_EQ(benchtest::logged("TcpManager.writeError : 1, #0, Alive = False >> Broken pipe"), 1);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(s.closes.load(), 1);
  m->send(MessageOut(3, 20));
  EXPECT_EQ(BenchStats::sendsDropped.load(), 1u);
  finish(*m);
}

TEST_F(Transport, AManagerLetGoWhileItsThreadsRunIsKeptAliveByThem) {
  Seen s;
  auto m = make(s);
  int fd = connect(*m, s);
  pump(
      *m, s, [] { return false; }, 30);  // a read thread now waits on the connection
  // A weak pointer watches the manager without keeping it alive.
  std::weak_ptr<TcpManager> watch = m;
  m.reset();
  EXPECT_FALSE(watch.expired());  // the waiting read holds it
  peer.drop(fd);
  // The test no longer holds a manager to pulse, so the step is empty: the ended read has to
  // report the loss and release the manager on its own thread.
  ASSERT_TRUE(benchtest::pumpUntil([] {}, [&] { return watch.expired(); }));
  EXPECT_EQ(s.closes.load(), 1);
  // Its last thread let it go and ended by itself.
  ASSERT_TRUE(benchtest::pumpUntil([] {}, [&] { return benchtest::otherThreads() == threadsBefore_; }));
}
