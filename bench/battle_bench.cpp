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
#include <mutex>
#include <thread>
#include <vector>

#include "server/Certs.h"
#include "server/ServiceHost.h"
#include "services/wwwRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Side {
  std::string unid, tid, tix, idx;
  int sent = 0;  // batches acknowledged
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void BM_BattleService200Duels(benchmark::State& state) {
  constexpr int kBattles = 200, kThreads = 16;
  constexpr auto kEvery = std::chrono::milliseconds(100);
  const int batches = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/riffduel-battlebench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  rdserver::CertFiles certs = rdserver::makeCertificates(dir + "/certs");
  rdserver::ServiceConfig cfg;
  cfg.dataDir = dir + "/data";
  cfg.certFile = certs.serverCert;
  cfg.keyFile = certs.serverKey;
  cfg.accountPort = 0;
  cfg.packPort = -1;
  cfg.matchmakingPort = 0;
  cfg.battlePort = 0;
  cfg.online.startDelaySeconds = 0;
  rdserver::ServiceHost host(cfg);
  host.start();

  // Pairs registered one after the other meet each other; both join their battle.
  std::vector<Side> sides(2 * kBattles);
  auto& online = host.online();
  const std::string items = "1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1";
  for (size_t i = 0; i < sides.size(); ++i) {
    Side& s = sides[i];
    s.unid = wwwRequest::split(host.accounts().call("create_account/", {{"gameversion", "122"}}))[4];
    auto r = wwwRequest::split(online.call("register/", {{"unid", s.unid},
                                                         {"bandname", "b"},
                                                         {"fame", "1"},
                                                         {"song", "7"},
                                                         {"tloc", "1"},
                                                         {"tsize", "2"},
                                                         {"tdiff", "2"},
                                                         {"mscore", "80"},
                                                         {"items", items}}));
    s.tid = r[2];
    auto st = wwwRequest::split(online.call("status/", {{"unid", s.unid}, {"tix", r[1]}, {"tid", r[2]}}));
    s.tix = st.size() > 5 ? st[5] : "";
  }
  for (Side& s : sides) {
    auto j = wwwRequest::split(online.call("join-battle/", {{"unid", s.unid},
                                                            {"tid", s.tid},
                                                            {"tix", s.tix},
                                                            {"hitp", "80"},
                                                            {"tap1", "1"},
                                                            {"tap2", "1"},
                                                            {"tap3", "1"},
                                                            {"tap4", "1"}}));
    s.idx = j.size() > 1 ? j[1] : "";
  }

  std::vector<double> rtt;
  std::mutex rttMu;
  std::atomic<int64_t> lost{0}, wrong{0}, late{0};
  for (auto _ : state) {
    auto begin = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        httplib::SSLClient cli("127.0.0.1", host.battlePort());
        cli.set_ca_cert_path(certs.caCert.c_str());
        cli.enable_server_certificate_verification(true);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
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
            std::string body =
                "tix=" + s.tix + "&tid=" + s.tid + "&idx=" + s.idx + "&unid=" + s.unid + "&notes=" + note;
            auto t0 = Clock::now();
            auto res = cli.Post("/bstatus/", body, "application/x-www-form-urlencoded");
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
  host.stop();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BattleService200Duels)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
