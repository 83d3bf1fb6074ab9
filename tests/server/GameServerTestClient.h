#pragma once
// A client of the test game server for its tests, on loopback: frames built by hand and replies taken apart.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace gstest {

struct Values {
  std::string s;
  Values& raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Values& u8(uint8_t v) { return raw(v, 1); }
  Values& u16(uint16_t v) { return raw(v, 2); }
  Values& u32(uint32_t v) { return raw(v, 4); }
  Values& str(const std::string& t) {
    u8(static_cast<uint8_t>(t.size()));
    s += t;
    return *this;
  }
};

// A client frame: 2-byte length, type, values.
inline std::string frame(uint8_t type, const std::string& values) {
  return Values().u16(static_cast<uint16_t>(3 + values.size())).u8(type).s + values;
}
inline std::string join(const std::string& key = RD_TESTBENCH_JOIN_KEY) {
  return frame(2, Values().str("tester").u8(1).str(key).s);
}
inline std::string syncFrame(uint32_t ms = 1) { return frame(1, Values().u32(ms).s); }
inline std::string positionFrame() { return frame(3, Values().raw(0, 8).u16(1).u16(2).u16(3).u8(0).s); }

// One server frame taken apart: its type and a reader over its values.
struct Reply {
  uint8_t type = 0;
  std::string v;
  size_t at = 0;
  uint64_t uint(int n) {
    uint64_t x = 0;
    for (int i = 0; i < n; ++i) x |= static_cast<uint64_t>(static_cast<uint8_t>(v.at(at + i))) << (8 * i);
    at += static_cast<size_t>(n);
    return x;
  }
  uint16_t u16() { return static_cast<uint16_t>(uint(2)); }
  double f64() {
    uint64_t b = uint(8);
    double d;
    std::memcpy(&d, &b, 8);
    return d;
  }
};

class GameClient {
 public:
  // A receive buffer of `receiveBuffer` bytes (0: the system's) keeps what the kernel holds for a client
  // that does not read small.
  explicit GameClient(int port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~GameClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  int fd() const { return fd_; }
  void send(const std::string& b) { [[maybe_unused]] auto n = ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL); }
  // What the socket takes now without waiting; the bytes taken.
  size_t sendSome(const std::string& b) {
    ssize_t n = ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // The next frame, or nothing when the server closed or nothing came in time.
  std::optional<Reply> next(int ms = 3000) {
    std::string head, body;
    if (!read(4, head, ms)) return std::nullopt;
    uint32_t len = 0;
    std::memcpy(&len, head.data(), 4);
    if (len < 5 || !read(len - 4, body, ms)) return std::nullopt;
    Reply r;
    r.type = static_cast<uint8_t>(body[0]);
    r.v = body.substr(1);
    return r;
  }
  // The next frame of a type, skipping the world updates that come in between.
  std::optional<Reply> nextOf(uint8_t type, int ms = 3000) {
    for (int i = 0; i < 200; ++i) {
      auto r = next(ms);
      if (!r || r->type == type) return r;
    }
    return std::nullopt;
  }
  // The world updates that arrive within `ms`; the other frames are skipped.
  int updatesWithin(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int n = 0;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return n;
      auto r = next(static_cast<int>(left.count()));
      if (!r) return n;
      n += r->type == 3;
    }
  }
  bool closedByServer(int ms = 3000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char b[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      if (::recv(fd_, b, sizeof b, 0) <= 0) return true;
    }
    return false;
  }

 private:
  bool read(size_t n, std::string& out, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char b[65536];
    while (out.size() < n) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
      ssize_t r = ::recv(fd_, b, std::min(sizeof b, n - out.size()), 0);
      if (r <= 0) return false;
      out.append(b, static_cast<size_t>(r));
    }
    return true;
  }
  int fd_ = -1;
};

// Joined; the id from the full state, or 0.
inline uint16_t joinAs(GameClient& c) {
  c.send(join());
  auto full = c.nextOf(2);
  if (!full) return 0;
  full->f64();
  return full->u16();
}

}  // namespace gstest
