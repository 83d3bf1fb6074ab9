// Web traffic: the local account service's committed write rate under concurrent clients, and the game
// client's own cost per request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/LocalServices.h"
#include "bench/Percentile.h"
#include "engine/net/Http.h"
#include "services/wwwRequest.h"

namespace {

struct Bed : LocalServices {
  Bed() { eng::Http::setCaBundle(certs.caCert); }
  std::string newAccount() {
    std::string r = host->accounts().call("create_account/", {{"gameversion", "122"}});
    return r.substr(6, 32);
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(host->accountPort()) + "/" + path;
  }
};

Bed& bed() {
  static Bed b;
  return b;
}

// 32 clients, each on its own kept-alive HTTPS connection and its own account, post "set_cash/" as fast as
// the replies come. Every "ok" is a committed write; at the end each account must hold its client's last value.
void BM_ServiceSetCash32Clients(benchmark::State& state) {
  constexpr int kClients = 32;
  const int perClient = static_cast<int>(state.range(0));
  Bed& b = bed();
  std::vector<std::string> ids;
  for (int i = 0; i < kClients; ++i) ids.push_back(b.newAccount());
  int64_t lost = 0, failed = 0, round = 0;
  for (auto _ : state) {
    ++round;
    std::atomic<int64_t> errors{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        httplib::SSLClient cli("127.0.0.1", b.host->accountPort());
        cli.set_ca_cert_path(b.certs.caCert.c_str());
        cli.enable_server_certificate_verification(true);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        for (int k = 1; k <= perClient; ++k) {
          std::string body = "unid=" + ids[static_cast<size_t>(c)] + "&cash=" + std::to_string(round * 100000 + k);
          auto res = cli.Post("/set_cash/", body, "application/x-www-form-urlencoded");
          if (!res || res->body != "ok") errors++;
        }
      });
    for (auto& t : clients) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    failed += errors;
    for (int c = 0; c < kClients; ++c) {
      std::string login = b.host->accounts().call("login/", {{"unid", ids[static_cast<size_t>(c)]}, {"platform", "a"}});
      std::vector<std::string> f = wwwRequest::split(login);
      if (f.size() < 8 || f[7] != std::to_string(round * 100000 + perClient)) ++lost;
    }
  }
  state.SetItemsProcessed(state.iterations() * kClients * perClient);
  state.counters["lost_writes"] = static_cast<double>(lost);
  state.counters["failed_requests"] = static_cast<double>(failed);
}
BENCHMARK(BM_ServiceSetCash32Clients)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The client's own cost of one request on the main thread: building the request, encoding its fields,
// handing it to curl, driving the transfer (TLS included) and decoding the reply. Batches of 64 requests
// are sent, then the thread sleeps between polls, so the thread CPU time is the client's work alone.
void BM_ClientCostPerRequest(benchmark::State& state) {
  Bed& b = bed();
  std::string unid = b.newAccount();
  constexpr int kBatch = 64;
  int64_t oks = 0;
  double buildUs = 0;
  auto threadUs = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
  };
  for (auto _ : state) {
    int done = 0;
    double t0 = threadUs();
    for (int i = 0; i < kBatch; ++i) {
      auto req = std::make_shared<wwwRequest>(
          b.url("set_cash/"),
          [&](const std::vector<std::string>*) {
            ++done;
            ++oks;
          },
          [&](const std::string&, const std::string&) { ++done; });
      req->addFieldChk("unid", unid);
      req->addFieldChk("cash", std::to_string(i));
      req->run();
    }
    buildUs += threadUs() - t0;
    while (done < kBatch) {
      eng::Http::poll();
      // Polled as a frame loop would, a few milliseconds apart.
      if (done < kBatch) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["ok_share"] = static_cast<double>(oks) / static_cast<double>(state.iterations() * kBatch);
  // Building, encoding and handing over; the rest of the CPU time is curl driving the transfer and decoding.
  state.counters["build_us"] = buildUs / static_cast<double>(state.iterations() * kBatch);
  state.counters["cpu_us_per_request"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClientCostPerRequest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The service alone, without HTTP: one committed "set_cash/" write per call.
void BM_ServiceSetCashInProcess(benchmark::State& state) {
  Bed& b = bed();
  std::string unid = b.newAccount();
  int64_t k = 0;
  for (auto _ : state) {
    std::string r = b.host->accounts().call("set_cash/", {{"unid", unid}, {"cash", std::to_string(++k)}});
    if (r != "ok") state.SkipWithError("write refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceSetCashInProcess);

// An account service whose rate-limit table holds 30,000 live keys: 10,000 recovery probes, each from its
// own client for its own address (three keys each), all within the window.
struct LimitedService {
  std::string dir;
  std::unique_ptr<rdserver::AccountService> svc;
  std::string unid;
  LimitedService() {
    char tmpl[] = "/tmp/riffduel-ratebench-XXXXXX";
    dir = mkdtemp(tmpl);
    svc = std::make_unique<rdserver::AccountService>(dir);
    for (int i = 0; i < 10000; ++i) probe(i);
    unid = svc->call("create_account/", {{"gameversion", "122"}}).substr(6, 32);
  }
  ~LimitedService() {
    svc.reset();
    std::filesystem::remove_all(dir);
  }
  // "sendcode/" for an address nobody has, from a client of its own; i < 10,000 reuses a prefilled pair.
  std::string probe(int i) {
    std::string n = std::to_string(i);
    return svc->call(
        "sendcode/", {{"email", "p" + n + "@example.com"}},
        "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255));
  }
};

// One "sendcode/" probe from a new client beside the 30,000 keys: the rate-limit look-ups and the address's
// query, independent of the table's size.
void BM_SendcodeBeside30000RateKeys(benchmark::State& state) {
  LimitedService s;
  int i = 1 << 20;
  for (auto _ : state) {
    std::string r = s.probe(++i);
    if (r.rfind("err;e03", 0) != 0) state.SkipWithError(r.c_str());
  }
  state.counters["live_keys"] = 30000 + 3.0 * static_cast<double>(state.iterations());
}
BENCHMARK(BM_SendcodeBeside30000RateKeys)->Unit(benchmark::kMicrosecond);

// A normal player's "set_cash/" (each a committed write) beside the 30,000 keys while 16 threads send
// "sendcode/" for the prefilled addresses and clients as fast as the replies come (most of them refused as
// too many). Latencies of the player's writes.
void BM_SetCashBesideSendcodeFlood(benchmark::State& state) {
  constexpr int kFlooders = 16;
  LimitedService s;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> floods{0};
  std::vector<std::thread> flooders;
  for (int t = 0; t < kFlooders; ++t)
    flooders.emplace_back([&, t] {
      for (int i = t; !stop; i = (i + kFlooders) % 10000) {
        s.probe(i);
        floods++;
      }
    });
  std::vector<double> lat;
  int64_t k = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string r = s.svc->call("set_cash/", {{"unid", s.unid}, {"cash", std::to_string(++k)}});
    lat.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (r != "ok") state.SkipWithError("write refused");
  }
  stop = true;
  for (auto& t : flooders) t.join();
  state.counters["p50_ms"] = rdbench::percentile(lat, 0.50);
  state.counters["p99_ms"] = rdbench::percentile(lat, 0.99);
  state.counters["max_ms"] = *std::max_element(lat.begin(), lat.end());
  state.counters["sendcode_per_s"] =
      benchmark::Counter(static_cast<double>(floods.load()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetCashBesideSendcodeFlood)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Building, encoding and decoding without the network: the floor of the client's cost.
void BM_ClientBuildEncodeDecode(benchmark::State& state) {
  eng::HttpResponse reply;
  reply.status = 200;
  reply.body =
      "ok;;1.22;1.22;;;Band123456;200;0;1,1,0|0,1,0;1,1,0;1,1,0;2?1?0|2?1?0;1|0;;2018|9|24|0|0|0;0;0|0|0|0;"
      "0|0|0|0;75|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0;0;;122;market://details?id=riffduel";
  size_t fields = 0;
  for (auto _ : state) {
    wwwRequest req(
        "https://127.0.0.1:48443/login/", [&](const std::vector<std::string>* r) { fields += r->size(); }, nullptr);
    req.addFieldChk("unid", "0123456789abcdef0123456789abcdef");
    req.addFieldChk("platform", "android");
    benchmark::DoNotOptimize(eng::Http::encodeForm(req.Post));
    req.OnData(reply);
  }
  benchmark::DoNotOptimize(fields);
}
BENCHMARK(BM_ClientBuildEncodeDecode);

}  // namespace
