// The start-up and the panels: the stage scene booted to its first frame headless (catalogues, songs,
// profile), and one screen panel loaded from its template and popped in.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "core/GameGUI.h"
#include "core/uiWidget.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"

namespace {

void quiet() {
  static bool done = [] {
    eng::Log::setSink([](std::string_view) {});
    auto dir = std::filesystem::temp_directory_path() / ("riffduel-uibench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    eng::Paths::setUserDataDir(dir.string());
    return true;
  }();
  (void)done;
}

void BM_StageBootToFirstFrame(benchmark::State& state) {
  quiet();
  for (auto _ : state) {
    eng::Headless::boot();
    eng::SceneManager::loadScene("SceneStage");
    eng::Headless::step();
  }
  eng::Headless::boot();
}
BENCHMARK(BM_StageBootToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LoadAndPopInPanel(benchmark::State& state) {
  quiet();
  eng::Headless::boot();
  eng::SceneManager::loadScene("SceneStage");
  eng::Headless::step();
  for (auto _ : state) {
    auto p = GameGUI::load("uiLoading");
    p->popIn();
    state.PauseTiming();
    eng::destroy(&p->gameObject());
    eng::Headless::step();
    state.ResumeTiming();
  }
  eng::Headless::boot();
}
BENCHMARK(BM_LoadAndPopInPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
