// Chart data: converting real step charts, and reading the densest note set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "charts/NoteSets.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "gameplay/ParseSmFile.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The folder of step charts: RD_STEPCHARTS when set, else the shared data folder beside the clone (one level
// further up from a worktree).
std::string stepChartDir() {
  if (const char* d = std::getenv("RD_STEPCHARTS")) return d;
  for (const char* rel : {"/../../shared/data/stepcharts", "/../../../shared/data/stepcharts"}) {
    std::string p = eng::Paths::assetsDir() + rel;
    if (std::filesystem::exists(p)) return p;
  }
  return "";
}

std::string stepChart(const char* name) {
  std::string dir = stepChartDir();
  return dir.empty() ? "" : readAll(dir + "/" + name);
}

// The hardest dance-single chart of ALPACORE: 590 taps and 12 holds in 79 measures.
void BM_ConvertRealStepChart(benchmark::State& state) {
  eng::Log::setSink([](std::string_view) {});
  auto blocks = ParseSmFile::danceSingleBlocks(stepChart("ALPACORE.sm"));
  if (blocks.size() < 4) {
    state.SkipWithError("no step charts beside the source tree");
    return;
  }
  const std::string& block = blocks[3];
  for (auto _ : state) benchmark::DoNotOptimize(ParseSmFile::convert(block));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
  eng::Log::setSink(nullptr);
}
BENCHMARK(BM_ConvertRealStepChart)->Unit(benchmark::kMicrosecond);

// Every step-chart file of the folder, each whole text as sm2chart converts it without --single.
void BM_ConvertStepChartFiles(benchmark::State& state) {
  std::vector<std::string> texts;
  std::string dir = stepChartDir();
  if (!dir.empty())
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".sm") texts.push_back(readAll(e.path().string()));
  if (texts.empty()) {
    state.SkipWithError("no step charts (set RD_STEPCHARTS to a folder of .sm files)");
    return;
  }
  eng::Log::setSink([](std::string_view) {});
  int64_t bytes = 0;
  for (const auto& t : texts) bytes += static_cast<int64_t>(t.size());
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(ParseSmFile::convert(t));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["files"] = static_cast<double>(texts.size());
  eng::Log::setSink(nullptr);
}
BENCHMARK(BM_ConvertStepChartFiles)->Unit(benchmark::kMillisecond);

// The densest note set of songs 0 to 4: song 2's notesSet2, 910 calls.
void BM_ParseDensestNoteSet(benchmark::State& state) {
  std::string text = readAll(eng::Paths::assetsDir() + "/charts/Music003/notesSet2.txt");
  std::vector<ChartCall> calls;
  std::string error;
  for (auto _ : state) {
    NoteSets::parse(text, calls, error);
    benchmark::DoNotOptimize(calls.data());
  }
  state.counters["calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_ParseDensestNoteSet)->Unit(benchmark::kMicrosecond);

}  // namespace
