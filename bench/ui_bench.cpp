// The start-up and the panels: the stage scene booted to its first frame headless (catalogues, songs,
// profile), one screen panel loaded from its template and popped in, and a screen opened from the main menu
// through the stage controller.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "core/Game.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "flow/uiMain.h"
#include "screens/menus/uiOffline.h"
#include "ui/GameGUI.h"
#include "ui/uiWidget.h"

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

// The offline screen, which every gated menu button opens while the game plays offline; it destroys itself
// when closed, so each opening loads it anew.
void BM_OpenScreenFromMainMenu(benchmark::State& state) {
  quiet();
  eng::Headless::boot();
  eng::SceneManager::loadScene("SceneStage");
  eng::Headless::step();
  auto main = ui::Main.as<uiMain>();
  main->showMainMenu(false);
  eng::Headless::step();
  for (auto _ : state) {
    main->showOfflineUi();
    state.PauseTiming();
    if (uiOffline::Instance) eng::destroy(&uiOffline::Instance->gameObject());
    eng::Headless::step();
    state.ResumeTiming();
  }
  eng::Headless::boot();
}
BENCHMARK(BM_OpenScreenFromMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
