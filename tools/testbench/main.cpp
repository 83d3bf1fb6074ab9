// testbench: runs the test bench's scene headless with N simulated players against a test game server and
// prints what happened each second: connections, placed players, kills, lost connections, replacements and
// the messages in and out per second.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"
#include "engine/ui/RectLayout.h"
#include "testbench/BenchStats.h"
#include "testbench/Multi.h"
#include "testbench/TestClient.h"
#include "testbench/Threads.h"

namespace {
using Clock = std::chrono::steady_clock;

void usage() {
  std::fprintf(stderr,
               "usage: testbench [--host H] [--port N] [--players N] [--seconds S] [--fps F] [--name TEXT]\n"
               "                 [--key TEXT] [--quiet]\n"
               "  --players N   simulated players (10)\n"
               "  --seconds S   how long to run (10)\n"
               "  --fps F       frames a second (60; at 50 every frame sends a position)\n"
               "  --quiet       keep the bench's log lines to itself\n"
               "The server defaults to %s:%d.\n",
               TestClient::ServerHost.c_str(), TestClient::ServerPort);
}

// Takes a decimal number only if the whole text is one and it lies in [lo, hi]. "10x" stops at the
// x and is refused; an empty text reads as 0 and an overflow as the largest long, so the range has
// to turn those away. `out` is overwritten even on false, so the caller must not go on with it.
bool count(const char* s, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return end && *end == '\0' && out >= lo && out <= hi;
}

// A snapshot of the running message counters; report turns the difference between two of them into
// a rate.
struct Totals {
  uint64_t in = 0, out = 0;
  static Totals now() { return {BenchStats::messagesIn.load(), BenchStats::messagesOut.load()}; }
};

// Mixes three kinds of figure: the client counts are the state right now, the in and out rates
// cover the `seconds` since `last`, and the rest are running totals. `seconds` must be above zero.
void report(const std::string& tag, const Multi& multi, const Totals& last, double seconds, long late) {
  int up = 0, placed = 0, dead = 0;
  for (const auto& c : multi.Clients) {
    if (c->tcpm->active && c->tcpm->connection()) ++up;
    // A living client whose Id is still 0 counts neither as placed nor as dead.
    if (c->Alive && c->Id != 0) ++placed;
    if (!c->Alive) ++dead;
  }
  Totals t = Totals::now();
  std::printf(
      "%s clients %zu up %d placed %d dead %d | connected %llu joined %llu killed %llu lost %llu replaced %llu | "
      "in %.0f/s out %.0f/s | dropped %llu failed writes %llu refused %llu | late frames %ld\n",
      tag.c_str(), multi.Clients.size(), up, placed, dead, (unsigned long long)BenchStats::connected.load(),
      (unsigned long long)BenchStats::placed.load(), (unsigned long long)BenchStats::killed.load(),
      (unsigned long long)BenchStats::lost.load(), (unsigned long long)BenchStats::replaced.load(),
      (t.in - last.in) / seconds, (t.out - last.out) / seconds, (unsigned long long)BenchStats::sendsDropped.load(),
      (unsigned long long)BenchStats::writesFailed.load(),
      (unsigned long long)(BenchStats::framesRefused.load() + BenchStats::messagesRefused.load()), late);
  // Lets each line out at once when stdout is a pipe or a file.
  std::fflush(stdout);
}
}  // namespace

// Returns 2 for a wrong command line, 1 when the bench cannot start or the thread count at the end
// differs from the baseline, and 0 otherwise.
int main(int argc, char** argv) {
  long players = 10, seconds = 10, fps = 60, port = TestClient::ServerPort;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that lacks its value, or whose number count refuses, matches no branch and ends in
    // the usage text.
    bool more = i + 1 < argc;
    if (a == "--quiet") {
      quiet = true;
    } else if (a == "--host" && more) {
      TestClient::ServerHost = argv[++i];
    } else if (a == "--port" && more && count(argv[i + 1], 1, 65535, port)) {
      ++i;
    } else if (a == "--players" && more && count(argv[i + 1], 1, 20000, players)) {
      ++i;
    } else if (a == "--seconds" && more && count(argv[i + 1], 1, 86400, seconds)) {
      ++i;
    } else if (a == "--fps" && more && count(argv[i + 1], 1, 1000, fps)) {
      ++i;
    } else if (a == "--name" && more) {
      TestClient::PlayerName = argv[++i];
    } else if (a == "--key" && more) {
      TestClient::JoinKey = argv[++i];
    } else {
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  // The join message holds both texts with their length bytes in its 100 bytes.
  if (TestClient::PlayerName.size() + TestClient::JoinKey.size() > 100 - 6) {
    std::fprintf(stderr, "testbench: the name and the key take %zu bytes; at most 94 fit the join message\n",
                 TestClient::PlayerName.size() + TestClient::JoinKey.size());
    return 2;
  }
  // count has kept the port within 65535, so the narrowing loses nothing.
  TestClient::ServerPort = static_cast<int>(port);
  // One descriptor per player, and some to spare.
  rlimit fdLimit{};
  // Raises the soft limit to the hard one, which needs no privilege. A failure is not fatal: the
  // run goes on with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &fdLimit) == 0 && fdLimit.rlim_cur < fdLimit.rlim_max) {
    fdLimit.rlim_cur = fdLimit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &fdLimit);
  }
  // Set before the boot so that its log lines are swallowed too. The reports use printf and still
  // appear.
  if (quiet) eng::Log::setSink([](std::string_view) {});

  // A sanitizer's runtime may start a thread of its own with the program's first one; it is not the bench's.
  std::thread([] {}).join();
  // Counted before the engine boots, so a thread started from here on that outlives the reset
  // shows up as left over.
  const int baseline = otherThreads();
  eng::Headless::boot();
  const float dt = 1.0f / static_cast<float>(fps);
  if (!eng::SceneManager::loadScene("SceneBench")) {
    std::fprintf(stderr, "testbench: no bench scene\n");
    return 1;
  }
  eng::Headless::step(dt);
  auto bench = eng::findObject("Testbench");
  eng::Ref<Multi> multi = bench ? bench->getComponent<Multi>() : eng::Ref<Multi>();
  auto button = eng::findObject("Testbench/btnConnect");
  // Empty when there is no button, so the test below covers a missing button as well as one
  // without a position.
  auto at = button ? eng::RectLayout::screenCenter(*button) : std::nullopt;
  if (!multi || !at) {
    std::fprintf(stderr, "testbench: the bench scene has no Multi or no connect button\n");
    return 1;
  }
  // Has to be set before the tap that starts the bench.
  multi->NumClient = static_cast<int>(players);
  std::printf("testbench: %ld players against %s:%ld for %ld s at %ld frames a second\n", players,
              TestClient::ServerHost.c_str(), port, seconds, fps);
  // The bench starts as a person would start it: a tap on its button.
  eng::Headless::touchDown(0, *at);
  // The press and the release each get a frame of their own, so the button sees them one after the
  // other.
  eng::Headless::step(dt);
  eng::Headless::touchUp(0);
  eng::Headless::step(dt);
  if (!multi->Initialized) {
    std::fprintf(stderr, "testbench: the connect button did not start the bench\n");
    return 1;
  }

  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
  auto start = Clock::now(), next = start, lastReport = start;
  Totals last = Totals::now();
  long late = 0;
  // `second` moves on only when the wall clock reaches it, so the run lasts the seconds asked for
  // even if frames are slow.
  for (int second = 1; second <= seconds;) {
    eng::Headless::step(dt);
    // Deadlines are added up from the start rather than from now, so small delays do not pile up:
    // after a late frame the next ones sleep less or not at all until the schedule is met.
    next += period;
    auto now = Clock::now();
    if (now > next) {
      ++late;
      // At 60 frames a second this is a lag of more than about 83 ms; without it a long stall
      // would be followed by a burst of frames with no sleep.
      if (now - next > 5 * period) next = now;  // far behind: start the schedule again
    } else {
      std::this_thread::sleep_until(next);
    }
    // One line at most per frame. After a stall from 2.0 s to 4.5 s, the lines for 3 and 4 come
    // out in successive frames, each with its rates taken over the real time since the line
    // before.
    if (Clock::now() - start >= std::chrono::seconds(second)) {
      auto t = Clock::now();
      report("t=" + std::to_string(second) + "s", *multi, last, std::chrono::duration<double>(t - lastReport).count(),
             late);
      last = Totals::now();
      lastReport = t;
      ++second;
    }
  }
  // Zero totals as the earlier snapshot make the last line's rates averages over the run instead
  // of the last second.
  Totals all{};
  double ran = std::chrono::duration<double>(Clock::now() - start).count();
  report("total:", *multi, all, ran, late);
  // Read before the reset, while the engine still has the run's count.
  long frames = eng::Time::frameCount();
  multi = {};
  // The bench goes with its scene, closing every client and joining every thread.
  eng::Engine::reset();
  int left = otherThreads() - baseline;
  std::printf("frames %ld, threads left %d\n", frames, left);
  return left == 0 ? 0 : 1;
}
