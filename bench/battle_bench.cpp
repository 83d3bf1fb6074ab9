// The matchmaking and battle services under history and a crowd. BM_OnlineCallCost: the cost of a duel's calls
// (two registrations, a status, two joins, a batch from each side, both ends) in-process, on a fresh service and
// beside 20,000 finished duels (kept for their keep time) or 16,000 bands waiting apart: the history must not
// show in the cost. BM_OnlinePollers300: 300 players in 150 battles each relaying a batch once a second over
// HTTPS beside 20,000 finished duels, the round trip measured.
//
// The battle service under a crowd: 200 duels at once on loopback, each side relaying a batch of notes every
// 0.1 s. Every reply must carry the running scores that the batches sent so far add up to (a lost or doubled
// batch shows), and the round trip of each relay is measured.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bench/LocalServices.h"
#include "server/online/OnlinePlay.h"
#include "services/wwwRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Side {
  std::string unid, tid, tix, idx, token;
  int sent = 0;  // batches acknowledged
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

using Form = rdserver::OnlinePlay::Form;
const std::string kItems = "1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1";

Form registration(const std::string& unid, int tloc, int song = 7) {
  return {{"unid", unid},
          {"bandname", "b"},
          {"fame", "1"},
          {"song", std::to_string(song)},
          {"tloc", std::to_string(tloc)},
          {"tsize", "2"},
          {"tdiff", "2"},
          {"mscore", "80"},
          {"items", kItems}};
}

std::vector<std::string> join(rdserver::OnlinePlay& play, const std::string& unid, const std::string& tid,
                              const std::string& tix) {
  return wwwRequest::split(play.call("join-battle/", {{"unid", unid},
                                                      {"tid", tid},
                                                      {"tix", tix},
                                                      {"hitp", "80"},
                                                      {"tap1", "1"},
                                                      {"tap2", "1"},
                                                      {"tap3", "1"},
                                                      {"tap4", "1"}}));
}

// The services on free loopback ports with a CA of their own, battles starting at their pairing.
struct OnlineHost : LocalServices {
  OnlineHost()
      : LocalServices([](rdserver::ServiceConfig& cfg) {
          cfg.matchmakingPort = 0;
          cfg.battlePort = 0;
          cfg.online.startDelaySeconds = 0;
        }) {}
  std::string account() {
    return wwwRequest::split(host->accounts().call("create_account/", {{"gameversion", "122"}}))[4];
  }
  // Pairs registered one after the other meet each other; both join their battle.
  void startDuels(std::vector<Side>& sides) {
    auto& online = host->online();
    for (Side& s : sides) {
      auto r = wwwRequest::split(online.call("register/", registration(s.unid, 1)));
      s.tid = r[2];
      s.token = r.size() > 3 ? r[3] : "";
      auto st = wwwRequest::split(online.call("status/", {{"unid", s.unid}, {"tix", r[1]}, {"tid", r[2]}}));
      s.tix = st.size() > 5 ? st[5] : "";
    }
    for (Side& s : sides) {
      auto j = join(online, s.unid, s.tid, s.tix);
      s.idx = j.size() > 1 ? j[1] : "";
    }
  }
  std::unique_ptr<httplib::SSLClient> client() const {
    auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", host->battlePort());
    cli->set_ca_cert_path(certs.caCert.c_str());
    cli->enable_server_certificate_verification(true);
    cli->set_keep_alive(true);
    cli->set_tcp_nodelay(true);
    return cli;
  }
};

void BM_BattleService200Duels(benchmark::State& state) {
  constexpr int kBattles = 200, kThreads = 16;
  constexpr auto kEvery = std::chrono::milliseconds(100);
  const int batches = static_cast<int>(state.range(0));
  OnlineHost bed;
  std::vector<Side> sides(2 * kBattles);
  for (Side& s : sides) s.unid = bed.account();
  bed.startDuels(sides);

  std::vector<double> rtt;
  std::mutex rttMu;
  std::atomic<int64_t> lost{0}, wrong{0}, late{0};
  for (auto _ : state) {
    auto begin = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        auto cli = bed.client();
        std::vector<double> mine;
        // Each thread relays for every 16th side, every 0.1 s; side k's batch n is one PERFECT (15 points)
        // for even k, one Great (10) for odd k.
        for (int n = 1; n <= batches; ++n) {
          auto due = begin + n * kEvery;
          std::this_thread::sleep_until(due);
          for (size_t k = static_cast<size_t>(t); k < sides.size(); k += kThreads) {
            Side& s = sides[k];
            // "<time>,1,<grade>,0:" form-encoded
            std::string note = std::to_string(n * 1000) + "%2C1%2C" + (k % 2 ? "2" : "1") + "%2C0%3A";
            std::string body = "tix=" + s.tix + "&tid=" + s.tid + "&idx=" + s.idx + "&unid=" + s.unid +
                               "&token=" + s.token + "&batch=" + std::to_string(n) + "&notes=" + note;
            auto t0 = Clock::now();
            auto res = cli->Post("/bstatus/", body, "application/x-www-form-urlencoded");
            mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!res || res->status != 200) {
              lost++;
              continue;
            }
            auto f = wwwRequest::split(res->body);
            int own = static_cast<int>(k % 2 ? 10 : 15) * n;
            if (f.size() != 7 || f[0] != "ok" || f[1] != std::to_string(own)) {
              lost++;
              continue;
            }
            ++s.sent;
            // The opponent's running score: whole batches of its own points, never more than it has sent.
            int per = k % 2 ? 15 : 10, opp = std::atoi(f[2].c_str());
            if (opp % per != 0 || opp / per > n + 1) wrong++;
          }
          if (Clock::now() > due + kEvery) late++;
        }
        std::lock_guard<std::mutex> lock(rttMu);
        rtt.insert(rtt.end(), mine.begin(), mine.end());
      });
    for (auto& th : threads) th.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  state.counters["battles"] = kBattles;
  state.counters["relays"] = static_cast<double>(rtt.size());
  state.counters["lost_batches"] = static_cast<double>(lost.load());
  state.counters["wrong_opponent_scores"] = static_cast<double>(wrong.load());
  state.counters["late_rounds"] = static_cast<double>(late.load());
  state.counters["rtt_p50_ms"] = percentile(rtt, 0.50);
  state.counters["rtt_p99_ms"] = percentile(rtt, 0.99);
}
BENCHMARK(BM_BattleService200Duels)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One duel of two accounts to its end, as its clients call; false when a call is refused.
bool playDuel(rdserver::OnlinePlay& play, const std::string& a, const std::string& b) {
  auto ra = wwwRequest::split(play.call("register/", registration(a, 1)));
  auto rb = wwwRequest::split(play.call("register/", registration(b, 1)));
  if (ra.size() != 4 || rb.size() != 4) return false;
  auto st = wwwRequest::split(play.call("status/", {{"unid", a}, {"tix", ra[1]}, {"tid", ra[2]}}));
  if (st.size() != 6 || st[1] != "3") return false;
  const std::string& tid = ra[2];
  const std::pair<const std::string*, const std::vector<std::string>*> sides[2] = {{&a, &ra}, {&b, &rb}};
  for (int i = 0; i < 2; ++i) {
    std::string tix = std::to_string(i);
    auto j = join(play, *sides[i].first, tid, tix);
    if (j.size() != 6) return false;
    auto n = wwwRequest::split(play.call("bstatus/", {{"tix", tix},
                                                      {"tid", tid},
                                                      {"idx", j[1]},
                                                      {"unid", *sides[i].first},
                                                      {"token", (*sides[i].second)[3]},
                                                      {"batch", "1"},
                                                      {"notes", i ? "1000,1,2,0:" : "1000,1,1,0:"}}));
    if (n.size() != 7) return false;
  }
  for (int i = 0; i < 2; ++i) {
    auto r = wwwRequest::split(play.call(
        "tstatus/", {{"tix", std::to_string(i)}, {"tid", tid}, {"round", "1"}, {"token", (*sides[i].second)[3]}}));
    if (r.size() != 2) return false;
  }
  return true;
}

// range(0): the finished duels behind; range(1): the bands waiting alone, each in a tournament of its own (no
// other location than the duels' own).
void BM_OnlineCallCost(benchmark::State& state) {
  rdserver::OnlineRules rules;
  rules.startDelaySeconds = 0;
  rules.bandTitle = [](const std::string& unid) -> std::optional<std::string> { return "T" + unid; };
  rdserver::OnlinePlay play(rules);
  for (int64_t i = 0; i < state.range(0); ++i)
    if (!playDuel(play, "h" + std::to_string(2 * i), "h" + std::to_string(2 * i + 1))) {
      state.SkipWithError("a duel of the history failed");
      return;
    }
  for (int64_t i = 0; i < state.range(1); ++i)
    play.call("register/",
              registration("w" + std::to_string(i), static_cast<int>(2 + i / 50), static_cast<int>(i % 50)));
  const size_t held = play.tournamentsHeld();
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    if (!playDuel(play, "p" + std::to_string(2 * n), "p" + std::to_string(2 * n + 1))) {
      state.SkipWithError("a duel failed");
      return;
    }
  }
  state.counters["tournaments_behind"] = static_cast<double>(held);
  state.counters["calls"] = benchmark::Counter(static_cast<double>(9 * n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OnlineCallCost)
    ->Args({0, 0})
    ->Args({20000, 0})
    ->Args({0, 16000})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_OnlinePollers300(benchmark::State& state) {
  constexpr int kPlayers = 300, kConnections = 24, kHistory = 20000;
  const int seconds = static_cast<int>(state.range(0));
  OnlineHost bed;
  auto& online = bed.host->online();
  std::vector<std::string> unids(kPlayers);
  for (auto& u : unids) u = bed.account();
  // The history: the same accounts play 20,000 duels to their end.
  for (int i = 0; i < kHistory; ++i)
    if (!playDuel(online, unids[(2 * i) % kPlayers], unids[(2 * i + 1) % kPlayers])) {
      state.SkipWithError("a duel of the history failed");
      return;
    }
  // Then 150 battles start, and their 300 players poll.
  std::vector<Side> sides(kPlayers);
  for (int i = 0; i < kPlayers; ++i) sides[static_cast<size_t>(i)].unid = unids[static_cast<size_t>(i)];
  bed.startDuels(sides);
  std::vector<double> rtt;
  std::mutex rttMu;
  std::atomic<int64_t> lost{0};
  for (auto _ : state) {
    auto begin = Clock::now();
    std::vector<std::thread> threads;
    // Each connection carries every 24th player; the players poll once a second, spread over the second.
    for (int t = 0; t < kConnections; ++t)
      threads.emplace_back([&, t] {
        auto cli = bed.client();
        std::vector<double> mine;
        for (int n = 1; n <= seconds; ++n)
          for (size_t k = static_cast<size_t>(t); k < sides.size(); k += kConnections) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(1000 * (n - 1) + 1000 * k / sides.size()));
            Side& s = sides[k];
            std::string body = "tix=" + s.tix + "&tid=" + s.tid + "&idx=" + s.idx + "&unid=" + s.unid +
                               "&token=" + s.token + "&batch=" + std::to_string(n) +
                               "&notes=" + std::to_string(n * 1000) + "%2C1%2C1%2C0%3A";
            auto t0 = Clock::now();
            auto res = cli->Post("/bstatus/", body, "application/x-www-form-urlencoded");
            mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            auto f = res && res->status == 200 ? wwwRequest::split(res->body) : std::vector<std::string>{};
            if (f.size() != 7 || f[1] != std::to_string(15 * n)) lost++;
          }
        std::lock_guard<std::mutex> lock(rttMu);
        rtt.insert(rtt.end(), mine.begin(), mine.end());
      });
    for (auto& th : threads) th.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  state.counters["players"] = kPlayers;
  state.counters["tournaments_behind"] = static_cast<double>(online.tournamentsHeld());
  state.counters["polls"] = static_cast<double>(rtt.size());
  state.counters["failed_polls"] = static_cast<double>(lost.load());
  state.counters["rtt_p50_ms"] = percentile(rtt, 0.50);
  state.counters["rtt_p99_ms"] = percentile(rtt, 0.99);
}
BENCHMARK(BM_OnlinePollers300)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
