// Frame cost of the timers and tweens, and the cost of making a panel from its template.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "core/Clock.h"
#include "core/Easing.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Paths.h"
#include "engine/sys/Time.h"

// Counts heap allocations of the bench program. Weak, so another counting replacement elsewhere in the
// program takes over instead of clashing; the benches check that the count still moves before trusting it.
namespace frame_bench {
// Only grows, since frees do not lower it. The difference between two readings is the number of
// allocations made in between.
long allocations = 0;
}
__attribute__((weak)) void* operator new(std::size_t n) {
  ++frame_bench::allocations;
  // A request for zero bytes becomes one byte, because malloc(0) may return null and that would be
  // taken for a lack of memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both forms of delete release with free, to match the malloc above; the compiler may call either
// the plain or the sized one.
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Makes one allocation and looks for a change in the counter. DoNotOptimize keeps the compiler
// from removing the new and delete pair, which would look like a counter that is not in use.
bool countingWorks() {
  long before = frame_bench::allocations;
  int* probe = new int(1);
  benchmark::DoNotOptimize(probe);
  delete probe;
  return frame_bench::allocations != before;
}

// Live timers that never fall due and tweens that run for the whole bench: a pulse that fires nothing.
void arm(int timers, int tweens) {
  eng::Headless::boot();
  Clock::boot();
  Easing::boot();
  // The two flags vary independently, so all four combinations occur: i = 0 gives true and true, 1
  // false and false, 2 true and false, 3 false and true.
  for (int i = 0; i < timers; ++i) Clock::evt([] {}, 1e9f, i % 2 == 0, i % 3 == 0);
  // Odd tweens get 0.25 as their next to last argument and even ones 0, so both cases are in the
  // mix. The callback hands its value to DoNotOptimize so that its work is kept.
  for (int i = 0; i < tweens; ++i)
    Easing::motion(
        Easing::quadInOut, [](float v, bool) { benchmark::DoNotOptimize(v); }, 0, 1, 1e9f, i % 2 ? 0.25f : 0.0f, false);
}

void framePulse(benchmark::State& state, int timers, int tweens) {
  arm(timers, tweens);
  // After SkipWithError the loop below runs no pass, so no time is reported with a meaningless
  // allocation count.
  if (!countingWorks()) state.SkipWithError("allocation counter not in use");
  // Read after arming, so the allocations made while adding timers and tweens do not count towards
  // the frames.
  long before = frame_bench::allocations;
  for (auto _ : state) {
    eng::Time::beginFrame(1.0f / 60.0f);
    Clock::pulse();
    Easing::pulse();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(frame_bench::allocations - before) / state.iterations());
  eng::Headless::boot();
}

void BM_ClockPulse1000Timers(benchmark::State& state) { framePulse(state, 1000, 0); }
void BM_EasingPulse1000Tweens(benchmark::State& state) { framePulse(state, 0, 1000); }
void BM_FramePulse500TimersAnd500Tweens(benchmark::State& state) { framePulse(state, 500, 500); }
void BM_FramePulse1000TimersAnd1000Tweens(benchmark::State& state) { framePulse(state, 1000, 1000); }
BENCHMARK(BM_ClockPulse1000Timers);
BENCHMARK(BM_EasingPulse1000Tweens);
BENCHMARK(BM_FramePulse500TimersAnd500Tweens);
BENCHMARK(BM_FramePulse1000TimersAnd1000Tweens);

// A panel of 100 objects: a root, 9 groups and 10 widgets in each (an image, a label, some buttons).
std::string panelTemplate() {
  std::string widgets;
  for (int w = 0; w < 10; ++w) {
    // Of the ten widgets, 0, 3, 6 and 9 are plain images, 1, 4 and 7 are labels, and 2, 5 and 8
    // carry an image and a button.
    std::string comp = w % 3 == 0   ? R"({"type": "Image", "fields": {"color": [1, 0.5, 0.5, 1]}})"
                       : w % 3 == 1 ? R"({"type": "Text", "fields": {"text": "txtLabel", "fontSize": 28}})"
                                    : R"({"type": "Image"}, {"type": "Button"})";
    // The comma goes before every widget but the first, which keeps the array valid JSON. Widgets
    // are 40 apart and 36 high: widget 3 is at 120.
    widgets += std::string(w ? "," : "") + R"({"name": "w)" + std::to_string(w) + R"(", "rect": {"anchored": [0, )" +
               std::to_string(w * 40) + R"(], "size": [200, 36]}, "components": [)" + comp + "]}";
  }
  std::string groups;
  for (int g = 0; g < 9; ++g)
    groups += std::string(g ? "," : "") + R"({"name": "panel)" + std::to_string(g) +
              R"(", "rect": {"size": [400, 400]}, "children": [)" + widgets + "]}";
  return R"({"name": "uiBench", "rect": {"size": [1136, 640]}, "components": [{"type": "Image"}], "children": [)" +
         groups + "]}";
}

void BM_InstantiatePanelOf100Objects(benchmark::State& state) {
  eng::Headless::boot();
  // The process id keeps two runs at the same time from sharing a folder, which matters because
  // the whole folder is deleted at the end.
  auto dir = std::filesystem::temp_directory_path() / ("riffduel-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "GUI");
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the template is loaded.
  std::ofstream(dir / "GUI" / "uiBench.json") << panelTemplate();
  std::string oldAssets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir.string());
  eng::Resources::clearCache();
  auto t = eng::Resources::load("GUI/uiBench");
  // Does not return, so that the clean-up at the end still runs. That is why the later uses of t
  // are guarded.
  if (!t) state.SkipWithError("template did not load");
  // A std::function because the lambda calls itself by name. Each object counts as one plus the
  // counts of its children.
  std::function<int(const eng::Object&)> count = [&](const eng::Object& o) {
    int n = 1;
    for (const auto& c : o.children()) n += count(*c);
    return n;
  };
  if (t) {
    eng::Ref<eng::Object> probe = eng::Resources::instantiate(*t);
    state.counters["objects"] = count(*probe);
    eng::destroy(probe);
  }
  for (auto _ : state) {
    if (!t) break;
    eng::Ref<eng::Object> panel = eng::Resources::instantiate(*t);
    benchmark::DoNotOptimize(panel.get());
    // Only the making of the panel is timed. Destroying and purging happen with the clock stopped,
    // on every pass, so that old panels do not pile up behind the later ones.
    state.PauseTiming();
    eng::destroy(panel);
    eng::World::purge();
    state.ResumeTiming();
  }
  // Puts the assets directory back and drops the cached template before its folder goes, so later
  // benchmarks do not work with this one's files.
  eng::Paths::setAssetsDir(oldAssets);
  eng::Resources::clearCache();
  std::filesystem::remove_all(dir);
  eng::Headless::boot();
}
BENCHMARK(BM_InstantiatePanelOf100Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
