#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rdserver {

struct GameServerConfig {
  std::string host = "127.0.0.1";
  int port = 2002;  // 0: any free port
  // The key every join must carry; the build's setting unless told otherwise.
  std::string joinKey = RD_TESTBENCH_JOIN_KEY;
  double updateHz = 10;   // world updates to every joined player, carrying the kills since the last; 0: none
  double killEvery = 0;   // seconds between kills of a random player; 0: none
  double dropEvery = 0;   // seconds between dropped connections of a random player; 0: none
  double deathsFor = 0;   // the kill and drop schedules stop this many seconds after the start; 0: never
  double killGrace = 10;  // a killed player's connection is closed if its client keeps it longer
  uint32_t seed = 1;
  size_t maxConnections = 8192;
  // A client that does not read: output waiting for it beyond this, or waiting this long without any of it
  // taken, closes its connection.
  size_t maxQueuedBytes = 512u << 10;
  double stallAfter = 10;
  double joinWithin = 10;  // a connection that has not joined by then is closed
  double idleAfter = 30;   // a joined player that sends nothing for this long is closed
};

struct GameServerStats {
  uint64_t accepted = 0, open = 0, players = 0;  // connections ever, connections now, players in the world now
  uint64_t syncs = 0, joins = 0, positions = 0, messagesIn = 0, messagesOut = 0, bytesIn = 0, bytesOut = 0;
  uint64_t kills = 0, drops = 0;
  uint64_t refused = 0;     // connections closed for a malformed frame or a wrong join key
  uint64_t slow = 0;        // connections closed because their client stopped reading
  uint64_t timedOut = 0;    // connections closed for not joining in time or for silence
  uint64_t evicted = 0;     // connections not yet joined, closed to make room for a new one
  uint64_t turnedAway = 0;  // new connections closed at once: no room and none to evict
  uint64_t queued = 0;      // output bytes waiting for their clients now
};

// The local test game server that the test bench loads: clock sync, join, positions, and world updates that
// carry kills. For tests it kills and drops players, and sends updates, on a schedule or on request. One
// thread runs it.
class GameServer {
 public:
  explicit GameServer(GameServerConfig cfg = {});
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Listens and starts serving; throws std::runtime_error when it cannot listen.
  void start();
  void stop();
  int port() const;
  GameServerStats stats() const;

  // Kills or drops the player with that id, or a random one for 0; the id, or 0 when there is none.
  uint16_t kill(uint16_t id = 0);
  uint16_t drop(uint16_t id = 0);
  // A world update to every joined player now, carrying the kills since the last one.
  void update();
  std::vector<uint16_t> players() const;
  std::vector<uint16_t> killed() const;
  std::vector<uint16_t> dropped() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_;
};

}  // namespace rdserver
