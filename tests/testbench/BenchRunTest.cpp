#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectLayout.h"
#include "server/gameserver/GameServer.h"
#include "testbench/Multi.h"
#include "tests/testbench/BenchFixture.h"

// The bench against the local test game server, scaled down from the by-hand run (100 players for 60 s,
// tools/testbench/soak.sh) to 40 players for a few seconds: the server kills some players and drops others,
// and every death is seen and replaced.

namespace {

using Clock = std::chrono::steady_clock;

class BenchRun : public benchtest::BenchTest {
 protected:
  void SetUp() override {
    BenchTest::SetUp();
    rdserver::GameServerConfig cfg;
    cfg.port = 0;
    // The updates come on the bench's frames (`runFrames`), not on the wall clock: a client reads at most one
    // message in two frames, so under the sanitizers on a busy machine it would fall ever further behind a
    // timed stream. And only the test's kills and drops end a player: no time limit may close a connection
    // whose client is just slow, so every killed one is ended by its client, on reading its kill.
    cfg.updateHz = 0;
    cfg.killGrace = cfg.stallAfter = cfg.joinWithin = cfg.idleAfter = 3600;
    server = std::make_unique<rdserver::GameServer>(cfg);
    server->start();
    TestClient::ServerPort = server->port();
  }
  void TearDown() override {
    eng::Headless::boot();  // the bench closes its clients before the server goes
    server.reset();
    BenchTest::TearDown();
  }
  // Frames of 1/240 s, no faster than real time, so 500 frames (a replacement round) take about 2 s, with a
  // world update every 12 (20 a second). A slower build or a busy machine takes longer over the same frames.
  void runFrames(int frames, const std::function<void()>& eachFrame = {}) {
    const float dt = 1.0f / 240;
    auto next = Clock::now();
    for (int i = 0; i < frames; ++i) {
      eng::Headless::step(dt);
      if (++frame_ % 12 == 0) server->update();
      if (eachFrame) eachFrame();
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
      if (next > Clock::now()) std::this_thread::sleep_until(next);
    }
  }
  std::unique_ptr<rdserver::GameServer> server;
  int frame_ = 0;
};

}  // namespace

TEST_F(BenchRun, EveryDeathIsSeenAndEveryDeadClientReplaced) {
  constexpr int kPlayers = 40;
  ASSERT_TRUE(eng::SceneManager::loadScene("SceneBench"));
  eng::Headless::step(1.0f / 240);
  auto multi = eng::findObject("Testbench")->getComponent<Multi>();
  multi->NumClient = kPlayers;
  auto at = eng::RectLayout::screenCenter(*eng::findObject("Testbench/btnConnect"));
  ASSERT_TRUE(at);
  eng::Headless::touchDown(0, *at);
  eng::Headless::step(1.0f / 240);
  eng::Headless::touchUp(0);
  eng::Headless::step(1.0f / 240);
  ASSERT_TRUE(multi->Initialized);

  auto placed = [&] {
    int n = 0;
    for (auto& c : multi->Clients) n += c->Alive && c->Id != 0;
    return n;
  };
  for (int i = 0; i < 600 && placed() < kPlayers; ++i) runFrames(10);
  ASSERT_EQ(placed(), kPlayers);

  // Every 12 frames (a twentieth of a second) the server kills or drops a placed player, for 300 frames.
  std::mt19937 rng(11);
  std::set<uint16_t> killed, dropped;
  int frame = 0;
  runFrames(300, [&] {
    if (frame++ % 12) return;
    std::vector<uint16_t> ids;
    for (auto& c : multi->Clients)
      if (c->Alive && c->Id != 0) ids.push_back(c->Id);
    if (ids.empty()) return;
    uint16_t id = ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(rng)];
    if ((killed.size() + dropped.size()) % 2 == 0) {
      if (server->kill(id)) killed.insert(id);
    } else if (server->drop(id)) {
      dropped.insert(id);
    }
  });
  ASSERT_GE(killed.size(), 5u);
  ASSERT_GE(dropped.size(), 5u);

  // With the deaths over, the next rounds replace the last of the dead and the fresh clients join.
  auto allBack = [&] { return placed() == kPlayers && BenchStats::replaced == killed.size() + dropped.size(); };
  for (int i = 0; i < 300 && !allBack(); ++i) runFrames(10);
  ASSERT_TRUE(allBack()) << placed() << " placed, " << BenchStats::replaced << " replaced";

  for (uint16_t id : killed) EXPECT_EQ(benchtest::logged("Player is killed #" + std::to_string(id)), 1) << id;
  for (uint16_t id : killed) EXPECT_EQ(benchtest::logged("Replace client #" + std::to_string(id)), 1) << id;
  for (uint16_t id : dropped) EXPECT_EQ(benchtest::logged("Replace client #" + std::to_string(id)), 1) << id;
  EXPECT_EQ(BenchStats::killed.load(), killed.size());
  EXPECT_EQ(BenchStats::lost.load(), dropped.size());
  EXPECT_EQ(BenchStats::framesRefused.load() + BenchStats::messagesRefused.load(), 0u);

  auto st = server->stats();
  EXPECT_EQ(st.joins, kPlayers + killed.size() + dropped.size());
  EXPECT_EQ(st.players, static_cast<uint64_t>(kPlayers));
  EXPECT_EQ(st.refused, 0u);
  EXPECT_EQ(server->players().size(), static_cast<size_t>(kPlayers));

  // Once the bench has closed its connections, the server has read every message it wrote, but for the few
  // written to a connection the server had just dropped.
  eng::Headless::boot();
  ASSERT_TRUE(benchtest::pumpUntil([] {}, [&] { return server->stats().open == 0; }));
  st = server->stats();
  EXPECT_LE(st.messagesIn, BenchStats::messagesOut.load());
  EXPECT_LE(BenchStats::messagesOut.load() - st.messagesIn, 5 * dropped.size());
  EXPECT_GT(st.positions, 10u * kPlayers);
}
