// Chart data: converting a real step chart, and reading the densest note set.
#include <benchmark/benchmark.h>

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

// The shared data folder lies beside the clone (one level further up from a worktree).
std::string stepChart(const char* name) {
  for (const char* rel : {"/../../shared/data/stepcharts/", "/../../../shared/data/stepcharts/"}) {
    std::string p = eng::Paths::assetsDir() + rel + name;
    if (std::filesystem::exists(p)) return readAll(p);
  }
  return "";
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
