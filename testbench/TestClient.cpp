/*
 * Drives one player through its exchange with the server: connect leads to sync, the sync reply
 * sets Offset and sends the join, and the full state brings the Id and starting position. After
 * that, pulse turns, moves and reports the player as long as Alive is set. Alive also tells a kill
 * from a lost connection, since onClosed counts a loss only if it finds the flag still set.
 */
#include "testbench/TestClient.h"

#include <cmath>
#include <exception>
#include <vector>

#include "engine/sys/Log.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "testbench/BenchStats.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The game time since start in milliseconds, rounded.
float gameMillis() { return std::nearbyint(eng::Time::time() * 1000.0f); }
}  // namespace

TestClient::TestClient() {
  // Both callbacks hold a bare this, so the client must outlive the manager's threads; the
  // destructor closes and joins for that reason.
  tcpm = std::make_shared<TcpManager>([this](MessageIn m) { onMessage(std::move(m)); }, [this] { onClosed(); });
  tcpm->TC = this;
}

TestClient::~TestClient() {
  tcpm->close();
  tcpm->join();
}

void TestClient::connect() {
  tcpm->connect(ServerHost, ServerPort, [this](int rcode) { onConnection(rcode); });
}

void TestClient::onConnection(int) { sync(); }

void TestClient::sync() {
  MessageOut m(1, 20);
  m.write(static_cast<uint32_t>(gameMillis()));
  tcpm->send(std::move(m));
}

void TestClient::onMessage(MessageIn m) {
  // A message too short for its type is refused whole: each handler reads everything before it changes
  // anything.
  try {
    switch (m.type) {
      case 1:
        onSync(m);
        break;
      case 2:
        onFullState(m);
        break;
      case 3:
        onUpdate(m);
        break;
      default:
        break;
    }
  } catch (const std::out_of_range& e) {
    ++BenchStats::messagesRefused;
    eng::Log::write("TestClient.onMessage refused a message of type " + std::to_string(m.type) + " >> " + e.what());
  }
}

void TestClient::onSync(MessageIn& m) {
  m.readDouble();
  Offset = m.readDouble();
  joinBattle();
}

void TestClient::joinBattle() {
  MessageOut m(2, 100);
  m.write(PlayerName, true);
  m.write(static_cast<uint8_t>(1));
  m.write(JoinKey, true);
  tcpm->send(std::move(m));
}

void TestClient::onFullState(MessageIn& m) {
  m.readDouble();
  uint16_t id = m.readUInt16();
  uint16_t n = m.readUInt16();
  for (int i = 0; i < 4; ++i) m.readUInt16();
  bool found = false;
  uint16_t x = 0, y = 0, dx = 0, dy = 0;
  // Entries are read to the end even after the match, so a message cut short throws before Id or
  // the position changes. If an id occurs twice, the first entry counts.
  for (int i = 0; i < n; ++i) {
    uint16_t eid = m.readUInt16();
    m.readUInt8();
    uint16_t ex = m.readUInt16(), ey = m.readUInt16();
    uint16_t edx = m.readUInt16(), edy = m.readUInt16();
    m.readUInt16();
    m.readUInt32();
    m.readStr();
    if (eid == id && !found) {
      found = true;
      x = ex;
      y = ey;
      dx = edx;
      dy = edy;
    }
  }
  Id = id;
  tcpm->Id = id;
  if (found) {
    PosX = x;
    PosY = y;
    // 30000 stands for zero in both components: dx 30000 and dy 31000 give atan2(1000, 0), a
    // quarter turn.
    Dir = std::atan2(static_cast<float>(dy - 30000), static_cast<float>(dx - 30000));
  }
  if (id != 0) ++BenchStats::placed;
}

void TestClient::onUpdate(MessageIn& m) {
  m.readDouble();
  uint16_t a = m.readUInt16(), b = m.readUInt16(), k = m.readUInt16();
  for (int i = 0; i < 8; ++i) m.readUInt16();
  for (int i = 0; i < a; ++i) {
    for (int j = 0; j < 4; ++j) m.readUInt16();
    m.readUInt8();
  }
  for (int i = 0; i < b; ++i) {
    for (int j = 0; j < 7; ++j) m.readUInt16();
    m.readUInt8();
    m.readUInt8();
  }
  // The kills are collected before any is acted on, so a truncated list throws with the player's
  // state untouched.
  std::vector<uint16_t> kills(k);
  for (auto& id : kills) {
    id = m.readUInt16();
    m.readUInt16();
  }
  for (uint16_t id : kills) {
    if (id != Id) continue;
    eng::Log::write("Player is killed #" + std::to_string(id));
    ++BenchStats::killed;
    // Cleared before the close, so that onClosed does not count the kill as a lost connection as
    // well.
    Alive = false;
    tcpm->close();
  }
}

void TestClient::onLeaders(MessageIn&) {}

void TestClient::pulse() {
  tcpm->pulse();
  if (Id == 0 || !Alive) return;
  float t = gameMillis();
  float dt = eng::Time::deltaTime();

  float diff = DirT - Dir;
  // Takes the shorter way round: from 0.5 to 6 the difference 5.5 becomes about -0.78, a turn back
  // through zero.
  if (diff > kPi) diff -= kTwoPi;
  if (diff < -kPi) diff += kTwoPi;
  float step = 3 * dt;
  // A remainder under one step is taken whole, which avoids swinging past DirT and brings Dir back
  // into DirT's range.
  if (std::fabs(diff) < step)
    Dir = DirT;
  else
    Dir += diff < 0 ? -step : step;

  // At 200 units a second and a dt of 0.02, heading 0 adds 4 to PosX; from 65534 that wraps to 2.
  PosX = static_cast<uint16_t>(PosX + static_cast<int>(std::nearbyint(std::cos(Dir) * Speed * dt)));
  PosY = static_cast<uint16_t>(PosY + static_cast<int>(std::nearbyint(std::sin(Dir) * Speed * dt)));

  SubmitIn -= dt;
  if (SubmitIn <= 0) {
    submitPos(Offset + t);
    SubmitIn = 0.02f;
  }
  ChangeIn -= dt;
  if (ChangeIn <= 0) {
    DirT = eng::Random::range(0, kTwoPi);
    ChangeIn = 5;
  }
}

void TestClient::submitPos(double rtime) {
  MessageOut m(3, 100);
  m.write(rtime);
  m.write(PosX);
  m.write(PosY);
  // The direction goes out in ten-thousandths of a radian: 1.5 is sent as 15000.
  m.write(static_cast<uint16_t>(static_cast<int>(std::nearbyint(Dir * 10000.0f))));
  m.write(static_cast<uint8_t>(0));
  tcpm->send(std::move(m));
}

void TestClient::onClosed() {
  if (Alive.exchange(false)) ++BenchStats::lost;
}

void TestClient::quit() { tcpm->close(); }
