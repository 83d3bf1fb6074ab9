#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "testbench/MessageIn.h"
#include "testbench/TcpManager.h"

// One simulated player of the test bench: connects, synchronises its clock with the server, joins, then walks
// in a random direction and reports its position every 0.02 s until it is killed or its connection is lost.
class TestClient {
 public:
  // The test server and the join message every client sends; the build sets the defaults.
  static inline std::string ServerHost = RD_TESTBENCH_HOST;
  static inline int ServerPort = RD_TESTBENCH_PORT;
  static inline std::string PlayerName = RD_TESTBENCH_PLAYER;
  static inline std::string JoinKey = RD_TESTBENCH_JOIN_KEY;

  TestClient();
  // Closes the connection and waits for its threads, which may still be calling back.
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  void connect();
  void onConnection(int rcode);
  void sync();
  void onMessage(MessageIn m);
  void onSync(MessageIn& m);
  void joinBattle();
  void onFullState(MessageIn& m);
  void onUpdate(MessageIn& m);
  void onLeaders(MessageIn& m);
  void pulse();
  void submitPos(double rtime);
  // On a transport thread.
  void onClosed();
  void quit();

  std::shared_ptr<TcpManager> tcpm;
  uint16_t Id = 0;
  uint16_t PosX = 0, PosY = 0;  // wrap at 65,536
  float DirT = 0;               // the direction it turns to, radians
  float Dir = 0;                // its direction, radians
  float Speed = 200;            // units a second
  double Offset = 0;            // the server's clock offset
  float ChangeIn = 0;           // seconds until a new direction
  float SubmitIn = 0.02f;       // seconds until the next position
  std::atomic<bool> Alive{true};
};
