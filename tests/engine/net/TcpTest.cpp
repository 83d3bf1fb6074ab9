/*
 * Runs eng::TcpSocket against real loopback connections, with both ends inside the test process.
 * The tests take a port from Listener, connect to it, and drive the accepted end with plain recv,
 * send and close, so that only one side is the class under test. Helper threads appear where a
 * call has to block, compete or be cancelled, and they are joined before the locals they borrow go
 * away. Descriptors from accept() are raw, so each test closes its own.
 */
#include "engine/net/Tcp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using eng::TcpSocket;

namespace {

// A loopback listener on a free port; accept() hands out the server end of each connection.
class Listener {
 public:
  explicit Listener(int backlog = 16) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which asks the kernel to pick a free one. getsockname then reads the
    // choice back in network byte order, hence ntohs.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  // Blocks until a connection is queued. The caller owns the descriptor, as the destructor closes
  // only the listening one.
  int accept() { return ::accept(fd_, nullptr, nullptr); }

 private:
  int fd_ = -1, port_ = 0;
};

// The listener closes on return, so the number names a port just given up, where a connection is
// refused.
int freePort() {
  Listener l;
  return l.port();
}

}  // namespace

TEST(TcpSocket, ConnectsReadsAndWritesBothWays) {
  Listener l;
  std::string err;
  auto s = TcpSocket::connect("127.0.0.1", l.port(), err);
  ASSERT_TRUE(s) << err;
  int peer = l.accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(s->writeAll(reinterpret_cast<const uint8_t*>("ping"), 4, err));
  char got[8] = {};
  // TCP may deliver four bytes in pieces; MSG_WAITALL waits for all of them.
  ASSERT_EQ(::recv(peer, got, 4, MSG_WAITALL), 4);
  EXPECT_EQ(std::string(got, 4), "ping");
  ASSERT_EQ(::send(peer, "pong!", 5, 0), 5);
  uint8_t buf[16];
  long n = 0;
  // One read may return only part of the message, so n is set inside the assertion and added by
  // the loop's step. A result of 0 or less ends the test instead of looping on.
  for (long total = 0; total < 5; total += n) ASSERT_GT(n = s->read(buf + total, sizeof buf - total, err), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "pong!");
  EXPECT_TRUE(s->isOpen());
  // The peer's close reads as the end of the stream.
  ::close(peer);
  EXPECT_EQ(s->read(buf, sizeof buf, err), 0);
  EXPECT_FALSE(s->isOpen());
}

TEST(TcpSocket, RefusedUnresolvedAndBadPortsFailWithAReason) {
  struct Case {
    std::string host;
    int port;
  };
  // In turn: a port with no listener, a name under the reserved .invalid domain, and two ports
  // outside 1 to 65535.
  for (const Case& c : {Case{"127.0.0.1", freePort()}, Case{"no-such-host.invalid", 2002}, Case{"127.0.0.1", 0},
                        Case{"127.0.0.1", 70000}}) {
    std::string err;
    EXPECT_FALSE(TcpSocket::connect(c.host, c.port, err, 2)) << c.host << ":" << c.port;
    EXPECT_FALSE(err.empty()) << c.host << ":" << c.port;
  }
}

TEST(TcpSocket, ShutdownWakesABlockedReadAndFailsLaterWrites) {
  Listener l;
  std::string err;
  auto s = TcpSocket::connect("127.0.0.1", l.port(), err);
  ASSERT_TRUE(s);
  // The peer stays open and silent, so only the local shutdown can end the read.
  int peer = l.accept();
  // -2 marks that read has not returned yet; the test expects 0 once it has.
  std::atomic<long> got{-2};
  std::thread reader([&] {
    uint8_t b[4];
    std::string e;
    got = s->read(b, sizeof b, e);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(got.load(), -2);  // still waiting
  // This has to come before the join, which would otherwise wait on a read that nothing ends.
  EXPECT_TRUE(s->shutdown(err)) << err;
  reader.join();
  EXPECT_EQ(got.load(), 0);
  EXPECT_FALSE(s->isOpen());
  EXPECT_FALSE(s->writeAll(reinterpret_cast<const uint8_t*>("x"), 1, err));
  ::close(peer);
}

TEST(TcpSocket, WritesFromManyThreadsNeverInterleave) {
  Listener l;
  std::string err;
  auto s = TcpSocket::connect("127.0.0.1", l.port(), err);
  ASSERT_TRUE(s);
  int peer = l.accept();
  // Eight writers, each sending 200 blocks of 1000 equal bytes.
  constexpr int kWriters = 8, kBlocks = 200, kSize = 1000;
  std::vector<std::thread> writers;
  // w is captured by value because the loop goes on changing it while the threads run.
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      std::vector<uint8_t> block(kSize, static_cast<uint8_t>('a' + w));
      std::string e;
      for (int i = 0; i < kBlocks; ++i) EXPECT_TRUE(s->writeAll(block.data(), block.size(), e));
    });
  std::vector<char> all(static_cast<size_t>(kWriters * kBlocks * kSize));
  size_t have = 0;
  // Draining comes before joining: 1,600,000 bytes may not fit in the socket buffers, and writers
  // stuck on a full buffer would never finish.
  while (have < all.size()) {
    ssize_t n = ::recv(peer, all.data() + have, all.size() - have, 0);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  for (auto& t : writers) t.join();
  // Writers may take turns in any order, but whole blocks keep every boundary at a multiple of
  // 1000, so each block must repeat its first byte.
  for (size_t b = 0; b < all.size(); b += kSize)
    for (size_t i = 1; i < kSize; ++i) ASSERT_EQ(all[b + i], all[b]) << "block at " << b;
  ::close(peer);
}

TEST(TcpSocket, ACancelledConnectGivesUpAtOnce) {
  // A listener whose queue is full drops further connection requests, so an attempt would wait for its
  // time-out.
  Listener full(0);
  std::vector<int> queued;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that connect returns at once even when the queue has no room left.
    int q = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(full.port()));
    ::connect(q, reinterpret_cast<sockaddr*>(&a), sizeof a);
    queued.push_back(q);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string err;
  auto start = std::chrono::steady_clock::now();
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  // The callback turns true after about 100 ms. Returning within 5 seconds shows that the attempt
  // ended through it and not by waiting out the limit of 30.
  auto s = TcpSocket::connect("127.0.0.1", full.port(), err, 30, [&] { return cancel.load(); });
  canceller.join();
  EXPECT_FALSE(s);
  EXPECT_EQ(err, "connection cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // These stay open until now so that the queue remains full during the attempt.
  for (int q : queued) ::close(q);
}
