// What the battle service holds for a finished duel whose sides each sent a large batch (a full request of
// notes): the heap in use after the duels minus before, per duel, while their tournament is kept.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <optional>
#include <string>
#include <vector>

#include "server/online/OnlinePlay.h"
#include "services/wwwRequest.h"

namespace {

using Reply = std::vector<std::string>;
const std::string kItems = "1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1";

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

Reply call(rdserver::OnlinePlay& play, const std::string& path, const rdserver::OnlinePlay::Form& f) {
  return wwwRequest::split(play.call(path, f));
}

// One duel to its end, each side sending `batch` once; false when a call is refused.
bool playDuel(rdserver::OnlinePlay& play, int n, const std::string& batch) {
  const std::string unid[2] = {"a" + std::to_string(n), "b" + std::to_string(n)};
  Reply reg[2];
  for (int i = 0; i < 2; ++i) {
    reg[i] = call(play, "register/",
                  {{"unid", unid[i]},
                   {"bandname", "b"},
                   {"fame", "1"},
                   {"song", "7"},
                   {"tloc", "1"},
                   {"tsize", "2"},
                   {"tdiff", "2"},
                   {"mscore", "80"},
                   {"items", kItems}});
    if (reg[i].size() != 4) return false;
  }
  const std::string& tid = reg[0][2];
  for (int i = 0; i < 2; ++i) {
    const std::string tix = std::to_string(i);
    Reply j = call(play, "join-battle/",
                   {{"unid", unid[i]},
                    {"tid", tid},
                    {"tix", tix},
                    {"hitp", "80"},
                    {"tap1", "1"},
                    {"tap2", "1"},
                    {"tap3", "1"},
                    {"tap4", "1"}});
    if (j.size() != 6) return false;
    Reply s = call(play, "bstatus/",
                   {{"tix", tix},
                    {"tid", tid},
                    {"idx", j[1]},
                    {"unid", unid[i]},
                    {"token", reg[i][3]},
                    {"batch", "1"},
                    {"notes", batch}});
    if (s.size() != 7) return false;
  }
  for (int i = 0; i < 2; ++i) {
    Reply r = call(play, "tstatus/", {{"tix", std::to_string(i)}, {"tid", tid}, {"round", "1"}, {"token", reg[i][3]}});
    if (r.size() != 2 || (i == 1 && r[1].back() == ',')) return false;  // decided once both have ended
  }
  return true;
}

// range(0): the duels played to their end.
void BM_BattleMemoryPerFinishedDuel(benchmark::State& state) {
  const int duels = static_cast<int>(state.range(0));
  // Just under 64 KiB of records, as a side may send in one request.
  std::string batch;
  while (batch.size() + 11 <= 64 * 1000) batch += "1000,1,1,0:";
  double perDuel = 0;
  for (auto _ : state) {
    rdserver::OnlineRules rules;
    rules.startDelaySeconds = 0;
    rules.bandTitle = [](const std::string& unid) -> std::optional<std::string> { return "T" + unid; };
    rdserver::OnlinePlay play(rules);
    malloc_trim(0);
    const size_t before = heapInUse();
    for (int n = 0; n < duels; ++n)
      if (!playDuel(play, n, batch)) {
        state.SkipWithError("a duel failed");
        return;
      }
    const size_t after = heapInUse();
    perDuel = static_cast<double>(after > before ? after - before : 0) / duels;
    if (play.tournamentsHeld() != static_cast<size_t>(duels)) state.SkipWithError("a duel was not kept");
  }
  state.counters["batch_bytes"] = static_cast<double>(batch.size());
  state.counters["bytes_held_per_duel"] = perDuel;
}
BENCHMARK(BM_BattleMemoryPerFinishedDuel)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
