// The test game server against clients that do not play fair: a flood, silence, a client that stops reading,
// more connections than it has room or descriptors for. Every other player keeps being served.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/gameserver/GameServer.h"
#include "tests/server/GameServerTestClient.h"

namespace {

using namespace gstest;
using Clock = std::chrono::steady_clock;

rdserver::GameServerConfig quick() {
  rdserver::GameServerConfig cfg;
  cfg.port = 0;
  cfg.updateHz = 50;
  cfg.killGrace = 0.3;
  return cfg;
}

// Waits up to `ms` for a condition on the server's figures.
template <class F>
bool eventually(F ok, int ms = 5000) {
  for (auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ok();
}

// A client that sends sync frames as fast as its socket takes them and reads every reply, on two threads.
class Flooder {
 public:
  explicit Flooder(int port) : c_(port) {
    std::string burst;
    while (burst.size() < 65536) burst += syncFrame();
    writer_ = std::thread([this, burst] {
      while (!stop_) c_.send(burst);
    });
    reader_ = std::thread([this] {
      while (!stop_)
        if (auto r = c_.next(100); r && r->type == 1) ++replies;
    });
  }
  ~Flooder() {
    stop_ = true;
    ::shutdown(c_.fd(), SHUT_RDWR);  // wakes a blocked send
    writer_.join();
    reader_.join();
  }
  std::atomic<long> replies{0};

 private:
  GameClient c_;
  std::atomic<bool> stop_{false};
  std::thread writer_, reader_;
};

}  // namespace

TEST(GameServerLimits, AFloodingClientHoldsUpNobodysUpdates) {
  rdserver::GameServer server(quick());
  server.start();
  GameClient player(server.port());
  ASSERT_NE(joinAs(player), 0);
  Flooder flood(server.port());
  ASSERT_TRUE(eventually([&] { return flood.replies > 10000; }));
  // 100 updates are due in these 2 s; a loop stuck on the flood sends none.
  EXPECT_GE(player.updatesWithin(2000), 20);
  EXPECT_GT(flood.replies, 10000);  // and the flood is served too
  player.send(syncFrame());
  EXPECT_TRUE(player.nextOf(1));
}

TEST(GameServerLimits, AClientThatStopsReadingIsDroppedWhileTheOthersPlayOn) {
  auto cfg = quick();
  cfg.stallAfter = 0.5;
  cfg.maxQueuedBytes = 4u << 20;  // so that it is the wait, not the amount, that ends it
  rdserver::GameServer server(cfg);
  server.start();
  GameClient player(server.port()), deaf(server.port(), 4096);
  ASSERT_NE(joinAs(player), 0);
  ASSERT_NE(joinAs(deaf), 0);
  // Syncs asking for 3 MB of replies, far more than the sockets between them hold; the server reads them
  // only as fast as the client takes the replies, which is never.
  std::string burst;
  while (burst.size() < (1u << 20)) burst += syncFrame();
  uint64_t peak = 0;
  auto until = Clock::now() + std::chrono::seconds(5);
  for (size_t sent = 0; sent < burst.size() && server.stats().slow == 0;) {
    if (size_t n = deaf.sendSome(burst.substr(sent, 65536)))
      sent += n;
    else if (Clock::now() > until)
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peak = std::max(peak, server.stats().queued);
  }
  EXPECT_TRUE(eventually([&] {
    peak = std::max(peak, server.stats().queued);
    return server.stats().slow == 1;
  }));
  EXPECT_LT(peak, 256u << 10);
  auto st = server.stats();
  EXPECT_EQ(st.open, 1u);
  EXPECT_EQ(st.queued, 0u);  // nothing kept for the dropped client
  EXPECT_EQ(server.players().size(), 1u);
  EXPECT_GE(player.updatesWithin(500), 5);
}

TEST(GameServerLimits, SilentAndUnjoinedConnectionsTimeOut) {
  auto cfg = quick();
  cfg.joinWithin = 0.6;
  cfg.idleAfter = 0.6;
  rdserver::GameServer server(cfg);
  server.start();
  GameClient mute(server.port()), syncer(server.port()), quiet(server.port()), player(server.port());
  ASSERT_NE(joinAs(quiet), 0);
  ASSERT_NE(joinAs(player), 0);
  // For 1.5 s, and on until the server has closed the other three: the syncer syncs without ever joining, the
  // player reports its position, the others say nothing. The player reports up to its check, so a busy machine
  // slow to close the others cannot leave it silent meanwhile.
  const auto from = Clock::now();
  auto othersClosed = [&] {
    return Clock::now() - from >= std::chrono::milliseconds(1500) && server.stats().timedOut >= 3;
  };
  while (!othersClosed() && Clock::now() - from < std::chrono::seconds(10)) {
    syncer.send(syncFrame());
    player.send(positionFrame());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  struct Case {
    const char* who;
    GameClient& c;
    bool closed;
  };
  const Case cases[] = {
      {"a connection that sends nothing", mute, true},
      {"a connection that syncs but never joins", syncer, true},
      {"a joined player that falls silent", quiet, true},
      {"a joined player that reports", player, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.c.closedByServer(c.closed ? 3000 : 100), c.closed) << c.who;
  EXPECT_EQ(server.stats().timedOut, 3u);
  EXPECT_EQ(server.stats().open, 1u);
}

TEST(GameServerLimits, AFullTableLetsANewClientInInPlaceOfTheOldestUnjoined) {
  auto cfg = quick();
  cfg.maxConnections = 4;
  rdserver::GameServer server(cfg);
  server.start();
  GameClient player(server.port());
  ASSERT_NE(joinAs(player), 0);
  std::vector<std::unique_ptr<GameClient>> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<GameClient>(server.port()));
  ASSERT_TRUE(eventually([&] { return server.stats().open == 4; }));

  GameClient late(server.port());
  EXPECT_NE(joinAs(late), 0);
  EXPECT_TRUE(idle[0]->closedByServer());
  EXPECT_EQ(server.stats().evicted, 1u);

  // With every place taken by a player, a newcomer is closed at once and the players stay.
  GameClient second(server.port()), third(server.port());
  ASSERT_NE(joinAs(second), 0);
  ASSERT_NE(joinAs(third), 0);
  GameClient newcomer(server.port());
  EXPECT_TRUE(newcomer.closedByServer());
  EXPECT_EQ(server.stats().turnedAway, 1u);
  EXPECT_EQ(server.players().size(), 4u);
}

namespace {

int openDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n - 3;  // ".", ".." and the folder's own descriptor
}

// A game server in a child process whose descriptors run out after `room` connections or so.
struct ServerWithFewDescriptors {
  pid_t pid = -1;
  int port = 0;
  int toChild = -1;
  explicit ServerWithFewDescriptors(int room) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      rlim_t limit = static_cast<rlim_t>(openDescriptors() + 4 + room);  // listening, epoll, wake, spare
      rlimit r{limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &r);
      rdserver::GameServer server(quick());
      server.start();
      int p = server.port();
      [[maybe_unused]] auto w = ::write(up[1], &p, sizeof p);
      char c;
      [[maybe_unused]] auto rd = ::read(down[0], &c, 1);  // until the test ends
      server.stop();
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    toChild = down[1];
    if (::read(up[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(up[0]);
  }
  ~ServerWithFewDescriptors() {
    if (toChild >= 0) ::close(toChild);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

}  // namespace

TEST(GameServerLimits, OutOfDescriptorsTheServerStillAnswers) {
  ServerWithFewDescriptors server(8);
  ASSERT_GT(server.port, 0);
  // Three times as many connections as descriptors, saying nothing: the newest are kept.
  std::vector<std::unique_ptr<GameClient>> idle;
  for (int i = 0; i < 24; ++i) idle.push_back(std::make_unique<GameClient>(server.port));
  GameClient late(server.port);
  EXPECT_NE(joinAs(late), 0);
  EXPECT_TRUE(idle.front()->closedByServer());
  idle.clear();

  // Every descriptor held by a player: a newcomer is closed at once, the players are still served.
  std::vector<std::unique_ptr<GameClient>> players;
  for (int i = 0; i < 16; ++i) {
    auto c = std::make_unique<GameClient>(server.port);
    if (!joinAs(*c)) break;
    players.push_back(std::move(c));
  }
  ASSERT_GE(players.size(), 4u);
  ASSERT_LT(players.size(), 16u);
  GameClient newcomer(server.port);
  EXPECT_TRUE(newcomer.closedByServer());
  for (auto& p : players) {
    p->send(syncFrame());
    EXPECT_TRUE(p->nextOf(1));
  }
}
