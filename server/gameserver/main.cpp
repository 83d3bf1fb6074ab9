// riffduel-gameserver: the local test game server that the test bench (tools/testbench) loads.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "server/gameserver/GameServer.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: riffduel-gameserver [--host H] [--port N] [--key K] [--update-hz F] [--kill-every S]\n"
               "                           [--drop-every S] [--deaths-for S] [--kill-grace S] [--seed N] [--for S]\n"
               "                           [--stats]\n"
               "  --port N        0 picks a free port; the port is printed as \"game server: HOST:PORT\"\n"
               "  --kill-every S  kill a random player every S seconds (world updates carry the kill)\n"
               "  --drop-every S  close a random player's connection every S seconds\n"
               "  --deaths-for S  kill and drop only in the first S seconds\n"
               "  --for S         stop after S seconds (else on SIGINT or SIGTERM)\n"
               "  --stats         print one line a second\n");
}

// Accepts a value only if strtod consumes the whole text and the result is at least 0: "2.5"
// passes, while "", "12x", "-1" and "nan" fail. out is written even when the answer is false.
bool number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0;
}

void line(const char* tag, const rdserver::GameServerStats& s) {
  std::printf(
      "%s open %llu players %llu accepted %llu joins %llu kills %llu drops %llu refused %llu slow %llu "
      "timed out %llu evicted %llu turned away %llu queued %llu syncs %llu positions %llu messages in %llu out %llu\n",
      tag, (unsigned long long)s.open, (unsigned long long)s.players, (unsigned long long)s.accepted,
      (unsigned long long)s.joins, (unsigned long long)s.kills, (unsigned long long)s.drops,
      (unsigned long long)s.refused, (unsigned long long)s.slow, (unsigned long long)s.timedOut,
      (unsigned long long)s.evicted, (unsigned long long)s.turnedAway, (unsigned long long)s.queued,
      (unsigned long long)s.syncs, (unsigned long long)s.positions, (unsigned long long)s.messagesIn,
      (unsigned long long)s.messagesOut);
  // Output to a pipe is buffered in blocks, so without the flush a program reading these lines
  // would get them late.
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  rdserver::GameServerConfig cfg;
  double runFor = 0;
  bool stats = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Options without a value come first, because the code below takes the next argument as a
    // value.
    if (a == "--stats") {
      stats = true;
      continue;
    }
    if (a == "--help") {
      usage();
      return 0;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    std::string v = argv[++i];
    double d = 0;
    // The value is parsed before the option is known; --host and --key ignore the result and use
    // the text.
    bool isNum = number(v, d);
    if (a == "--host")
      cfg.host = v;
    else if (a == "--key")
      cfg.joinKey = v;
    else if (a == "--port" && isNum && d <= 65535)
      cfg.port = static_cast<int>(d);
    else if (a == "--update-hz" && isNum)
      cfg.updateHz = d;
    else if (a == "--kill-every" && isNum)
      cfg.killEvery = d;
    else if (a == "--drop-every" && isNum)
      cfg.dropEvery = d;
    else if (a == "--deaths-for" && isNum)
      cfg.deathsFor = d;
    else if (a == "--kill-grace" && isNum)
      cfg.killGrace = d;
    else if (a == "--seed" && isNum)
      cfg.seed = static_cast<uint32_t>(d);
    else if (a == "--for" && isNum)
      runFor = d;
    else {
      // Reached by an unknown option and by a number that failed its check, as with --port 70000.
      usage();
      return 2;
    }
  }
  // Threads inherit the signal mask, so SIGINT and SIGTERM stay pending until the loop below
  // collects them, instead of ending the process before the summary.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before the server's thread starts
  // A descriptor for every connection the server takes, where the hard limit allows.
  rlimit files{};
  rlim_t want = static_cast<rlim_t>(cfg.maxConnections) + 64;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < want) {
    // Lifts the soft limit only as far as needed: for a want of 4064, a hard limit of 4096 gives
    // 4064 and one of 2048 gives 2048. If it can't be raised, the server starts with the limit it
    // has.
    files.rlim_cur = std::min(want, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  rdserver::GameServer server(cfg);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "riffduel-gameserver: %s\n", e.what());
    return 1;
  }
  // The port comes from the server after start(), since with --port 0 the configuration still says
  // 0.
  std::printf("game server: %s:%d\n", cfg.host.c_str(), server.port());
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  for (int second = 1;; ++second) {
    // Wakes once a second for the stats line and the time limit, or at once for a stop signal.
    auto due = start + std::chrono::seconds(second);
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - std::chrono::steady_clock::now());
    // A deadline already past is clamped to 0, which makes the wait a mere poll. 0.4 s left
    // becomes 0 seconds and 400000000 nanoseconds.
    timespec ts{static_cast<time_t>(std::max<long long>(0, left.count()) / 1000000000),
                static_cast<long>(std::max<long long>(0, left.count()) % 1000000000)};
    // A signal returns its positive number; a timeout returns -1 and goes on to the tick.
    if (sigtimedwait(&stopSignals, nullptr, &ts) > 0) break;
    if (stats) line(("t=" + std::to_string(second) + "s").c_str(), server.stats());
    // Checked on whole seconds only, so --for 2.5 stops at second 3.
    if (runFor > 0 && second >= runFor) break;
  }
  server.stop();
  line("summary:", server.stats());
  return 0;
}
