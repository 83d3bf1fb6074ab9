// The test bench under load: N simulated players against the local test game server (`riffduel-gameserver`,
// in its own process so the bench's CPU is its own), positions every 0.02 s (frames at 50 a second). Reports
// the bench's CPU per player, the messages it sustains each second, how many frames ran late, and whether
// every message it wrote reached the server.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/GameServerProcess.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Log.h"
#include "engine/ui/RectLayout.h"
#include "testbench/BenchStats.h"
#include "testbench/Multi.h"
#include "testbench/TestClient.h"

#ifdef RD_GAMESERVER_EXE

namespace {

using Clock = std::chrono::steady_clock;

double mainThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_TestbenchPlayers(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const double seconds = 20;
  const float dt = 0.02f;
  const auto period = std::chrono::milliseconds(20);
  rlimit fdLimit{};
  if (getrlimit(RLIMIT_NOFILE, &fdLimit) == 0) {
    fdLimit.rlim_cur = fdLimit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &fdLimit);
  }
  eng::Log::setSink([](std::string_view) {});
  for (auto _ : state) {
    GameServerProcess server;
    if (server.port == 0) {
      state.SkipWithError("the game server did not start");
      return;
    }
    TestClient::ServerPort = server.port;
    BenchStats::reset();
    eng::Headless::boot();
    eng::SceneManager::loadScene("SceneBench");
    eng::Headless::step(dt);
    auto multi = eng::findObject("Testbench")->getComponent<Multi>();
    multi->NumClient = players;
    auto at = eng::RectLayout::screenCenter(*eng::findObject("Testbench/btnConnect"));
    eng::Headless::touchDown(0, *at);
    eng::Headless::step(dt);
    eng::Headless::touchUp(0);
    eng::Headless::step(dt);

    auto placed = [&] {
      int n = 0;
      for (auto& c : multi->Clients) n += c->Alive && c->Id != 0;
      return n;
    };
    // Everyone in the world first.
    auto next = Clock::now();
    for (auto until = Clock::now() + std::chrono::seconds(60); placed() < players && Clock::now() < until;) {
      eng::Headless::step(dt);
      next += period;
      std::this_thread::sleep_until(next);
    }
    if (placed() < players) {
      state.SkipWithError("not every player joined");
      return;
    }

    // The measured window: frames on a 0.02 s schedule.
    long frames = 0, late = 0;
    double worst = 0;
    uint64_t out0 = BenchStats::messagesOut, in0 = BenchStats::messagesIn;
    double cpu0 = cpuSeconds(), main0 = mainThreadSeconds();
    auto start = Clock::now();
    next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      auto f0 = Clock::now();
      eng::Headless::step(dt);
      ++frames;
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      next += period;
      if (Clock::now() > next) {
        ++late;
        next = Clock::now();
      } else {
        std::this_thread::sleep_until(next);
      }
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = cpuSeconds() - cpu0, mainCpu = mainThreadSeconds() - main0;
    uint64_t out = BenchStats::messagesOut - out0, in = BenchStats::messagesIn - in0;
    state.SetIterationTime(wall);

    // Let the last writes land, close every client, and ask the server what it read.
    for (uint64_t last = 0; last != BenchStats::messagesOut;) {
      last = BenchStats::messagesOut;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    uint64_t written = BenchStats::messagesOut;
    multi = {};
    eng::Headless::boot();
    server.stop();
    long long serverIn = server.total("messages in");

    state.counters["players"] = players;
    state.counters["cpu_per_player_pct"] = 100.0 * cpu / wall / players;
    state.counters["cpu_cores"] = cpu / wall;
    // The frame loop's own share: it starts a writer thread for every message.
    state.counters["frame_loop_cpu_pct"] = 100.0 * mainCpu / wall;
    state.counters["out_per_s"] = static_cast<double>(out) / wall;
    state.counters["out_wanted_per_s"] = players / 0.02;
    state.counters["in_per_s"] = static_cast<double>(in) / wall;
    state.counters["frames_per_s"] = static_cast<double>(frames) / wall;
    state.counters["late_frames"] = static_cast<double>(late);
    state.counters["worst_frame_ms"] = worst;
    state.counters["lost_messages"] = serverIn < 0 ? -1 : static_cast<double>(written) - static_cast<double>(serverIn);
    state.counters["dropped_sends"] = static_cast<double>(BenchStats::sendsDropped.load());
    state.counters["failed_writes"] = static_cast<double>(BenchStats::writesFailed.load());
  }
  eng::Log::setSink(nullptr);
}
BENCHMARK(BM_TestbenchPlayers)->Arg(100)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif
