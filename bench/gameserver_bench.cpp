// The test game server against clients that do not play fair, in its own process: the world updates a normal
// player gets beside a client that floods sync frames, the server's memory beside 2,000 joined clients that
// never read, and its CPU and a newcomer's join when idle connections have taken every descriptor.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/GameServerProcess.h"

#ifdef RD_GAMESERVER_EXE

namespace {

using Clock = std::chrono::steady_clock;

std::string clientFrame(uint8_t type, const std::string& values) {
  std::string f(3, '\0');
  f[0] = static_cast<char>((3 + values.size()) & 0xFF);
  f[1] = static_cast<char>((3 + values.size()) >> 8);
  f[2] = static_cast<char>(type);
  return f + values;
}
const std::string kSync = clientFrame(1, std::string("\x01\x00\x00\x00", 4));
const std::string kPosition = clientFrame(3, std::string(8, '\0') + std::string("\x01\x00\x02\x00\x03\x00\x00", 7));
const std::string kJoin = [] {
  std::string key = RD_TESTBENCH_JOIN_KEY;
  return clientFrame(2, std::string(1, '\x05') + "bench" + '\x01' + static_cast<char>(key.size()) + key);
}();

int connectTo(int port, int receiveBuffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Server frames as they arrive: a 4-byte length, the type, the values.
class FrameReader {
 public:
  explicit FrameReader(int fd) : fd_(fd) {}
  // Reads what came within `ms` and counts the frames by type; false once the connection is gone.
  bool pump(int ms, long counts[4]) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char b[65536];
    ssize_t n = ::recv(fd_, b, sizeof b, 0);
    if (n <= 0) return false;
    buf_.append(b, static_cast<size_t>(n));
    size_t at = 0;
    while (buf_.size() - at >= 5) {
      uint32_t len;
      std::memcpy(&len, buf_.data() + at, 4);
      if (buf_.size() - at < len) break;
      auto type = static_cast<uint8_t>(buf_[at + 4]);
      if (type < 4) ++counts[type];
      at += len;
    }
    buf_.erase(0, at);
    return true;
  }

 private:
  int fd_;
  std::string buf_;
};

// A joined player that reports its position every 0.02 s and reads everything: the world updates it gets.
struct Player {
  int fd = -1;
  std::vector<double> gapsMs;
  long updates = 0;
  explicit Player(int port) : fd(connectTo(port)) {
    if (fd < 0) return;
    ::send(fd, kJoin.data(), kJoin.size(), MSG_NOSIGNAL);
    FrameReader r(fd);
    long counts[4] = {};
    for (auto until = Clock::now() + std::chrono::seconds(10); !counts[2] && Clock::now() < until;)
      if (!r.pump(50, counts)) break;
    if (!counts[2]) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Player() {
    if (fd >= 0) ::close(fd);
  }
  void play(double seconds) {
    FrameReader r(fd);
    long counts[4] = {};
    for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && r.pump(0, counts);) {
    }  // what came before
    counts[3] = 0;
    Clock::time_point last = Clock::now(), nextPos = last;
    auto end = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      if (Clock::now() >= nextPos) {
        ::send(fd, kPosition.data(), kPosition.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        nextPos += std::chrono::milliseconds(20);
      }
      long before = counts[3];
      if (!r.pump(5, counts)) break;
      if (counts[3] > before) {
        auto now = Clock::now();
        gapsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
      }
    }
    // The time since the last update counts as a gap too: an update that never comes shows.
    gapsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    updates = counts[3];
  }
  double gapQuantile(double q) {
    std::sort(gapsMs.begin(), gapsMs.end());
    return gapsMs[std::min(gapsMs.size() - 1, static_cast<size_t>(q * static_cast<double>(gapsMs.size())))];
  }
};

// Sync frames as fast as the socket takes them, every reply read, on two threads.
class Flooder {
 public:
  explicit Flooder(int port) : fd_(connectTo(port)) {
    std::string burst;
    while (burst.size() < 65536) burst += kSync;
    writer_ = std::thread([this, burst] {
      while (!stop_ && ::send(fd_, burst.data(), burst.size(), MSG_NOSIGNAL) > 0) {
      }
    });
    reader_ = std::thread([this] {
      FrameReader r(fd_);
      long counts[4] = {};
      while (!stop_ && r.pump(50, counts)) replies = counts[1];
    });
  }
  ~Flooder() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    writer_.join();
    reader_.join();
    ::close(fd_);
  }
  std::atomic<long> replies{0};

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread writer_, reader_;
};

void raiseFileLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// One normal player for 10 s, beside a flooding client or alone; the server sends 10 updates a second.
void BM_GameServerUpdatesBesideAFlood(benchmark::State& state) {
  const bool flood = state.range(0) != 0;
  const double seconds = 10;
  for (auto _ : state) {
    GameServerProcess server;
    Player player(server.port);
    if (player.fd < 0) {
      state.SkipWithError("the player could not join");
      return;
    }
    std::unique_ptr<Flooder> flooder;
    if (flood) flooder = std::make_unique<Flooder>(server.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double cpu0 = server.cpuSeconds();
    long replies0 = flooder ? flooder->replies.load() : 0;
    player.play(seconds);
    double cpu = server.cpuSeconds() - cpu0;
    long replies = flooder ? flooder->replies.load() - replies0 : 0;
    flooder.reset();
    state.SetIterationTime(seconds);
    state.counters["updates_per_s"] = static_cast<double>(player.updates) / seconds;
    state.counters["updates_wanted_per_s"] = 10;
    state.counters["gap_p99_ms"] = player.gapQuantile(0.99);
    state.counters["gap_max_ms"] = player.gapQuantile(1);
    state.counters["flood_replies_per_s"] = static_cast<double>(replies) / seconds;
    state.counters["server_cpu_pct"] = 100 * cpu / seconds;
  }
}
BENCHMARK(BM_GameServerUpdatesBesideAFlood)
    ->ArgName("flooders")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// 2,000 joined clients with small receive buffers that never read, each asking 100 sync replies a second, for
// 30 s beside a normal player: the server's resident memory, and the clients it dropped for not reading.
void BM_GameServerClientsThatNeverRead(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const double seconds = 30;
  raiseFileLimit();
  std::string syncs;
  for (int i = 0; i < 100; ++i) syncs += kSync;
  for (auto _ : state) {
    GameServerProcess server;
    double start = server.memoryMiB("VmRSS");
    std::vector<int> deaf;
    for (int i = 0; i < clients; ++i) {
      int fd = connectTo(server.port, 4096);
      if (fd < 0) break;
      ::send(fd, kJoin.data(), kJoin.size(), MSG_NOSIGNAL);
      deaf.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::thread asker([&] {
      for (auto next = Clock::now(); !stop; next += std::chrono::seconds(1)) {
        for (int fd : deaf) ::send(fd, syncs.data(), syncs.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_until(next + std::chrono::seconds(1));
      }
    });
    Player player(server.port);
    if (player.fd >= 0) player.play(seconds);
    double rss = server.memoryMiB("VmRSS"), hwm = server.memoryMiB("VmHWM");
    stop = true;
    asker.join();
    server.stop();
    for (int fd : deaf) ::close(fd);
    state.SetIterationTime(seconds);
    state.counters["clients"] = static_cast<double>(deaf.size());
    state.counters["server_rss_start_MiB"] = start;
    state.counters["server_rss_end_MiB"] = rss;
    state.counters["server_hwm_MiB"] = hwm;
    state.counters["dropped_for_not_reading"] = static_cast<double>(server.total("slow"));
    state.counters["player_updates_per_s"] = static_cast<double>(player.updates) / seconds;
  }
}
BENCHMARK(BM_GameServerClientsThatNeverRead)->Arg(2000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The server at an open-file limit of 1,024 with 1,100 connections that say nothing: its CPU over 5 s, then how
// long a newcomer takes to join (-1: never, within 10 s).
void BM_GameServerOutOfDescriptors(benchmark::State& state) {
  raiseFileLimit();
  for (auto _ : state) {
    GameServerProcess server({}, 1024);
    std::vector<int> idle;
    for (int i = 0; i < 1100; ++i)
      if (int fd = connectTo(server.port); fd >= 0) idle.push_back(fd);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu0 = server.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double cpu = server.cpuSeconds() - cpu0;
    auto t0 = Clock::now();
    Player late(server.port);
    double joinMs = late.fd < 0 ? -1 : std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    server.stop();
    for (int fd : idle) ::close(fd);
    state.SetIterationTime(5);
    state.counters["idle_connections"] = static_cast<double>(idle.size());
    state.counters["server_cpu_pct"] = 100 * cpu / 5;
    state.counters["newcomer_join_ms"] = joinMs;
    state.counters["evicted"] = static_cast<double>(server.total("evicted"));
  }
}
BENCHMARK(BM_GameServerOutOfDescriptors)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif
