/*
 * Runs the bench's scene in the headless engine against a RawPeer, from the tap on its button to
 * the closing of its connections. Each test starts the scene through the fixture, takes the
 * clients' connections on the peer where there are any, and steps frames until a BenchStats
 * counter or a log line shows the expected state. Nothing advances in the engine unless the test
 * steps it, so every wait for the bench goes through stepUntil.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectLayout.h"
#include "testbench/Multi.h"
#include "testbench/Test.h"
#include "tests/testbench/BenchFixture.h"
#include "tests/testbench/RawPeer.h"

using benchtest::Bytes;
using benchtest::RawPeer;

namespace {

class MultiScene : public benchtest::BenchTest {
 protected:
  // The bench's scene, started as a person starts it: a tap on its button.
  eng::Ref<Multi> start(int port) {
    // The port is set before the scene loads and the button is tapped, since the clients connect
    // as a result of that tap.
    TestClient::ServerPort = port;
    EXPECT_TRUE(eng::SceneManager::loadScene("SceneBench"));
    step();
    auto multi = eng::findObject("Testbench")->getComponent<Multi>();
    auto at = eng::RectLayout::screenCenter(*eng::findObject("Testbench/btnConnect"));
    EXPECT_TRUE(at);
    eng::Headless::touchDown(0, *at);
    step();
    eng::Headless::touchUp(0);
    step();
    EXPECT_TRUE(multi->Initialized);
    return multi;
  }
  static void step() { eng::Headless::step(1.0f / 60); }
  // Each round runs one frame of 1/60 s of engine time, while `ms` limits the real time spent
  // waiting.
  static bool stepUntil(const std::function<bool()>& done, int ms = 10000) {
    return benchtest::pumpUntil([] { step(); }, done, ms);
  }
  RawPeer peer;
};

}  // namespace

TEST_F(MultiScene, TheButtonConnectsTenClientsEachOpeningWithASync) {
  auto multi = start(peer.port());
  EXPECT_EQ(benchtest::logged("Multi-Client Testbench"), 1);
  EXPECT_EQ(benchtest::logged("10 clients"), 1);
  EXPECT_EQ(benchtest::logged("Begin test"), 1);
  ASSERT_EQ(multi->Clients.size(), 10u);
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) fds.push_back(peer.accept());
  ASSERT_TRUE(stepUntil([] { return BenchStats::messagesOut == 10; }));
  for (int fd : fds) {
    ASSERT_GE(fd, 0);
    auto f = RawPeer::readFrame(fd);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 7u);
    // Length 7 in two little-endian bytes, then type 1; the four value bytes after them are not
    // compared here.
    EXPECT_EQ(f->substr(0, 3), std::string("\x07\x00\x01", 3));
  }
  EXPECT_EQ(peer.accept(100), -1);  // no more than ten
}

TEST_F(MultiScene, DeadClientsAreReplacedInTheNextRoundAndTheOthersKept) {
  auto multi = start(peer.port());
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) fds.push_back(peer.accept());
  ASSERT_TRUE(stepUntil([] { return BenchStats::connected == 10; }));
  std::vector<TestClient*> before;
  // Only the addresses matter, to tell later which slots hold a new client; they are never
  // dereferenced.
  for (auto& c : multi->Clients) before.push_back(c.get());
  for (int i : {2, 5, 9}) peer.drop(fds[static_cast<size_t>(i)]);
  ASSERT_TRUE(stepUntil([] { return BenchStats::lost == 3; }));
  // Connections need not be accepted in slot order, so dropping the third, sixth and tenth does
  // not say which slots died. The clients themselves are asked.
  std::vector<bool> dead;
  for (auto& c : multi->Clients) dead.push_back(!c->Alive);
  EXPECT_EQ(benchtest::loggedStarting("Replace client #"), 0);
  // The round comes every 500 frames.
  ASSERT_TRUE(stepUntil([] { return benchtest::logged("Replace client #0") == 3; }, 20000));
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(multi->Clients[i].get() != before[i], dead[i]) << "slot " << i;
    EXPECT_TRUE(multi->Clients[i]->Alive) << "slot " << i;
  }
  for (int i = 0; i < 3; ++i) EXPECT_GE(peer.accept(), 0);  // their successors connect
  EXPECT_EQ(BenchStats::replaced.load(), 3u);
}

TEST_F(MultiScene, ClientsWhoseConnectionNeverComesUpAreReplacedToo) {
  int port;
  {
    // Takes a port the system had free and closes its listener at the end of the block, so
    // connecting there is refused.
    RawPeer gone;
    port = gone.port();
  }
  auto multi = start(port);
  ASSERT_TRUE(stepUntil([] { return BenchStats::lost == 10; }));
  EXPECT_EQ(benchtest::logged("TcpManager.tConnect exception >> Connection refused"), 10);
  ASSERT_TRUE(stepUntil([] { return BenchStats::replaced == 10; }, 20000));
  // The fresh clients try again, and fail again without harm.
  ASSERT_TRUE(stepUntil([] { return BenchStats::lost == 20; }));
  EXPECT_EQ(multi->Clients.size(), 10u);
}

TEST_F(MultiScene, TheBenchGoesWithItsSceneClosingEveryConnection) {
  auto multi = start(peer.port());
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) fds.push_back(peer.accept());
  ASSERT_TRUE(stepUntil([] { return BenchStats::connected == 10; }));
  eng::Headless::boot();  // the scene and its objects go
  EXPECT_EQ(benchtest::logged("Testbench closing 10 clients"), 1);
  // seesEnd reads past the opening message still waiting in each socket before it meets the end.
  for (int fd : fds) EXPECT_TRUE(RawPeer::seesEnd(fd));
  EXPECT_EQ(benchtest::otherThreads(), threadsBefore_);
  EXPECT_EQ(benchtest::loggedStarting("TcpManager.tRead exception"), 0);  // closing is not an error
}

TEST_F(MultiScene, TheProbeStaysIdleWithoutAConnectionAndReadsRawBytesWithOne) {
  start(peer.port());
  // Inside TEST_F a plain Test would name GoogleTest's own base class, so the leading :: is needed
  // to reach the bench's component.
  auto probe = eng::findObject("Probe")->getComponent<::Test>();
  ASSERT_TRUE(probe);
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(benchtest::loggedStarting("On Read"), 0);
  // Handed a connection, it reads what comes: the type at offset 0, no length header.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  probe->SocketConn = eng::TcpSocket::adopt(pair[0]);
  // 1 + 8 + 8 = 17 bytes: the type at offset 0, the doubles at offsets 1 and 9.
  RawPeer::write(pair[1], Bytes().u8(1).f64(1.5).f64(-2.25).s);
  ASSERT_TRUE(stepUntil([] { return benchtest::loggedStarting("onSync >> ") == 1; }));
  EXPECT_EQ(benchtest::logged("On Read >> len = 17"), 1);
  EXPECT_EQ(benchtest::logged("mtype = 1"), 1);
  EXPECT_EQ(benchtest::logged("onSync >> stime = 1.5, offset = -2.25"), 1);
  ::close(pair[1]);
}
