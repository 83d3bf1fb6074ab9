#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace benchtest {

// Bytes of a server frame: a 4-byte length, the type, the values given.
inline std::string serverFrame(uint8_t type, const std::string& values) {
  uint32_t n = static_cast<uint32_t>(5 + values.size());
  std::string f(4, '\0');
  for (int i = 0; i < 4; ++i) f[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  f += static_cast<char>(type);
  return f + values;
}

// Little-endian values, for building frames by hand.
struct Bytes {
  std::string s;
  Bytes& u8(uint8_t v) { return raw(v, 1); }
  Bytes& u16(uint16_t v) { return raw(v, 2); }
  Bytes& u32(uint32_t v) { return raw(v, 4); }
  Bytes& f64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return raw(b, 8);
  }
  Bytes& str(const std::string& t) {
    u8(static_cast<uint8_t>(t.size()));
    s += t;
    return *this;
  }
  Bytes& raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
};

// The server side of the bench's connections on a loopback port: accepts, reads the clients' frames and
// writes whatever bytes a test chooses.
class RawPeer {
 public:
  RawPeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 128);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~RawPeer() {
    for (int fd : conns_) ::close(fd);
    ::close(listen_);
  }
  int port() const { return port_; }
  // The next connection, waiting up to `ms`; -1 when none came.
  int accept(int ms = 5000) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd >= 0) conns_.push_back(fd);
    return fd;
  }
  static void write(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // One client frame (2-byte length first), waiting up to `ms`; nothing on time-out or end of stream.
  static std::optional<std::string> readFrame(int fd, int ms = 5000) {
    std::string head;
    if (!readExactly(fd, 2, head, ms)) return std::nullopt;
    size_t len = static_cast<uint8_t>(head[0]) | static_cast<size_t>(static_cast<uint8_t>(head[1])) << 8;
    std::string rest;
    if (len < 2 || !readExactly(fd, len - 2, rest, ms)) return std::nullopt;
    return head + rest;
  }
  // True when the client has closed its side (the read meets the end of the stream) within `ms`.
  static bool seesEnd(int fd, int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char b[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, b, sizeof b, 0);
      if (n <= 0) return true;
    }
    return false;
  }
  // Closes the connection at once (with a reset when `abort`).
  void drop(int fd, bool abort = false) {
    if (abort) {
      linger l{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd);
    for (auto& c : conns_)
      if (c == fd) c = -1;
  }

 private:
  static bool readExactly(int fd, size_t n, std::string& out, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    out.clear();
    char b[4096];
    while (out.size() < n) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) return false;
      ssize_t r = ::recv(fd, b, std::min(sizeof b, n - out.size()), 0);
      if (r <= 0) return false;
      out.append(b, static_cast<size_t>(r));
    }
    return true;
  }
  int listen_ = -1, port_ = 0;
  std::vector<int> conns_;
};

}  // namespace benchtest
