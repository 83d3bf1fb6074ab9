// The song engine: the cost of its frame on the densest chart at Expert, how far its judgement lies from the
// moment of each touch at 60 and at 20 frames a second (against what a frame-judged engine would make of the
// same touches), and the resident memory of the game while a song plays in its window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "core/BackgroundLoader.h"
#include "core/Clock.h"
#include "core/Game.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "engine/sys/Time.h"
#include "flow/uiMain.h"
#include "gameplay/GameCam.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#ifdef RD_HAVE_SDL
#include "engine/backend/sdl/SdlApp.h"
#endif

namespace frame_bench {
extern long allocations;  // counted by the replacement in frame_bench.cpp
}

namespace {

// The game's profile of a bench run stays in a folder of its own.
struct DataDir {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("riffduel-songbench-" + std::to_string(getpid()))).string();
  DataDir() {
    std::filesystem::create_directories(dir);
    eng::Paths::setUserDataDir(dir);
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

bool storePack(int n) {
  BackgroundLoader names;
  std::string url = names.bundle_paths[static_cast<size_t>(n - 1)];
  // Opened from its file, as the downloader keeps a stored pack.
  auto pack = eng::AssetBundle::open(eng::Paths::generatedDir() + "/packs/" + url.substr(url.rfind('/') + 1));
  Game::setMusicBundle(n, pack);
  return pack != nullptr;
}

// The song whose Expert chart has the most notes per second.
std::shared_ptr<MusicData> densestExpert() {
  std::shared_ptr<MusicData> best;
  double most = 0;
  for (const auto& s : GameSongs::getAllSongs()) {
    s->DifficultyLevel = 4;
    s->init();
    double rate = s->musicTotalTime > 0 ? static_cast<double>(s->Notes.size()) / s->musicTotalTime : 0;
    if (rate > most) {
      most = rate;
      best = s;
    }
  }
  return best;
}

// The stage scene booted headless with a song of it started in practice; false when it did not start.
bool startSong(const std::shared_ptr<MusicData>& song, float dt) {
  eng::Headless::boot();
  if (!eng::SceneManager::loadScene("SceneStage")) return false;
  eng::Headless::step(dt);
  if (!song || (!SongManager::isBuiltInSong(song->Id) && !storePack(song->AssetBundleId))) return false;
  ui::Main->playPractice(song);
  return eng::Headless::stepUntil([] { return Game::songManager->Active; }, dt, 600);
}

// Ten minutes of frames: a song that runs longer has not ended.
constexpr long kMostFrames = 60L * 600;

double songStart() {
  return static_cast<double>(Game::songManager->DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();
}

eng::Vec2 lanePoint(int lane) {
  eng::Vec3 p = Game::Cam->getScreenPosition({Game::songManager->NotePosX[static_cast<size_t>(lane)], 0, 0});
  return {p.x, p.y};
}

// The in-song screen's floating texts, each as the frame's hooks run it.
void forEachText(const uiInGame& screen, const std::function<void(const eng::Ref<uiDynamicText>&)>& fn) {
  for (int g = 0; g <= 4; ++g)
    for (const auto& t : screen.gradeTexts(g).copies()) fn(t);
  for (int k = 0; k < 4; ++k)
    for (const auto& t : screen.streakTexts(k).copies()) fn(t);
}
void stepTexts(const uiInGame& screen) {
  forEachText(screen, [](const eng::Ref<uiDynamicText>& t) {
    if (t && t->gameObject().activeSelf()) t->Update();
  });
}

// The touches of a player who hits every note at its time: each lands between two frames and lifts in the next.
struct Player {
  struct Press {
    int lane;
    double down, up;
  };
  std::vector<Press> presses;
  size_t next = 0;
  std::vector<eng::Touch> live;
  std::vector<std::pair<int, double>> lifting;  // finger, when its press may leave the list
  int fingers = 0;
  explicit Player(const MusicData& song) {
    double t0 = songStart() + Game::songManager->IntroTime;
    for (const auto& n : song.Notes)
      presses.push_back({std::clamp(n->index, 1, 4), t0 + n->hittime, t0 + n->hittime + n->holdtime});
    std::stable_sort(presses.begin(), presses.end(), [](const Press& a, const Press& b) { return a.down < b.down; });
    live.reserve(16);
    lifting.reserve(16);
  }
  // The touch list of the frame that ends at `end`: fingers lifted, then the presses that land before it.
  void frame(double end) {
    for (size_t i = 0; i < lifting.size();) {
      if (lifting[i].second <= end) {
        int f = lifting[i].first;
        live.erase(std::remove_if(live.begin(), live.end(), [f](const eng::Touch& t) { return t.fingerId == f; }),
                   live.end());
        lifting[i] = lifting.back();
        lifting.pop_back();
      } else {
        ++i;
      }
    }
    for (auto& t : live) t.phase = eng::TouchPhase::Stationary;
    for (; next < presses.size() && presses[next].down <= end; ++next) {
      int f = fingers++ % 10;
      if (std::any_of(live.begin(), live.end(), [f](const eng::Touch& t) { return t.fingerId == f; })) continue;
      live.push_back({f, lanePoint(presses[next].lane), eng::TouchPhase::Began, presses[next].down});
      lifting.emplace_back(f, std::max(presses[next].up, end) + 1e-6);
    }
  }
};

// Time, audio and touches move on to the frame that ends at clock + dt, as the engine's own steps have them
// before the controller's hook.
void nextFrame(double& clock, float dt, eng::NullAudioDevice& device, Player& player) {
  clock += dt;
  eng::Time::beginFrame(dt);
  device.advance(dt);
  player.frame(clock);
  eng::Input::setTouches(player.live);
}

void BM_SongPulseDensestExpert(benchmark::State& state) {
  DataDir data;
  eng::Log::setSink([](std::string_view) {});
  const float dt = 1.0f / 60;
  GameSongs::init();
  auto song = densestExpert();
  if (!startSong(song, dt)) {
    state.SkipWithError("the song did not start");
    return;
  }
  auto& device = dynamic_cast<eng::NullAudioDevice&>(eng::Audio::device());
  Player player(*song);
  SongManager& e = *Game::songManager;
  double clock = eng::Headless::clock();
  long allocs = 0;
  double worst = 0;
  long frames = 0;
  double sum = 0;
  // Frames as the engine runs them, with only the song engine's step timed. The one iteration is the whole
  // song, however many frames it lasts; its time is the mean frame's.
  for (auto _ : state) {
    while (e.Active && frames < kMostFrames) {
      nextFrame(clock, dt, device, player);
      long before = frame_bench::allocations;
      auto t0 = std::chrono::steady_clock::now();
      e.pulse();
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      allocs += frame_bench::allocations - before;
      worst = std::max(worst, took);
      sum += took;
      ++frames;
      // The screen's texts go on as in the game, untimed: else they would never make way for the next.
      if (e.Active && uiInGame::Instance) stepTexts(*uiInGame::Instance);
    }
    state.SetIterationTime(sum / static_cast<double>(std::max(1L, frames)));
  }
  if (e.Active) state.SkipWithError("the song did not end");
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["song"] = song->Id;
  state.counters["notes"] = static_cast<double>(song->Notes.size());
  state.counters["worst_frame_ms"] = worst * 1000;
  state.counters["allocs/frame"] = static_cast<double>(allocs) / std::max(1L, frames);
  eng::Log::setSink(nullptr);
  eng::Headless::boot();
}
BENCHMARK(BM_SongPulseDensestExpert)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The same frames as a duel against a band of the roster, with the in-song screen's own work in each: the
// timers (its half-second sampler, the band's hold ticks), the engine's pulse with the screen's scoring of
// every report, the screen's frame (completion bar, time left) and its floating texts, which come from pools.
void BM_InGameFrameDensestExpert(benchmark::State& state) {
  DataDir data;
  eng::Log::setSink([](std::string_view) {});
  const float dt = 1.0f / 60;
  GameSongs::init();
  auto song = densestExpert();
  eng::Headless::boot();
  if (!eng::SceneManager::loadScene("SceneStage") || !song ||
      (!SongManager::isBuiltInSong(song->Id) && !storePack(song->AssetBundleId))) {
    state.SkipWithError("the song did not start");
    return;
  }
  eng::Headless::step(dt);
  ui::Main->play(song, Opponents::AllOpponents.at(40));
  if (!eng::Headless::stepUntil([] { return Game::songManager->Active; }, dt, 600) || !uiInGame::Instance) {
    state.SkipWithError("the song did not start");
    return;
  }
  auto& device = dynamic_cast<eng::NullAudioDevice&>(eng::Audio::device());
  Player player(*song);
  SongManager& e = *Game::songManager;
  uiInGame& screen = *uiInGame::Instance;
  size_t copies = 0;
  forEachText(screen, [&](const eng::Ref<uiDynamicText>&) { ++copies; });
  double clock = eng::Headless::clock();
  long allocs = 0, framesAllocating = 0, frames = 0;
  double worst = 0, sum = 0;
  std::vector<double> times;
  times.reserve(20000);
  // The one iteration is the whole song, however many frames it lasts; its time is the mean frame's.
  for (auto _ : state) {
    while (e.Active && frames < kMostFrames) {
      nextFrame(clock, dt, device, player);
      long before = frame_bench::allocations;
      auto t0 = std::chrono::steady_clock::now();
      Clock::pulse();
      e.pulse();
      screen.Update();
      stepTexts(screen);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      long made = frame_bench::allocations - before;
      allocs += made;
      if (made > 0) ++framesAllocating;
      worst = std::max(worst, took);
      sum += took;
      times.push_back(took);
      ++frames;
    }
    state.SetIterationTime(sum / static_cast<double>(std::max(1L, frames)));
  }
  if (e.Active) state.SkipWithError("the song did not end");
  state.counters["frames"] = static_cast<double>(frames);
  size_t after = 0;
  forEachText(screen, [&](const eng::Ref<uiDynamicText>&) { ++after; });
  std::sort(times.begin(), times.end());
  state.counters["song"] = song->Id;
  state.counters["notes"] = static_cast<double>(song->Notes.size());
  state.counters["hits"] = screen.totalSuccessCount;
  state.counters["mean_frame_ms"] = sum / std::max(1L, frames) * 1000;
  state.counters["p99_frame_ms"] = times.empty() ? 0 : times[times.size() * 99 / 100] * 1000;
  state.counters["p999_frame_ms"] = times.empty() ? 0 : times[times.size() * 999 / 1000] * 1000;
  state.counters["worst_frame_ms"] = worst * 1000;
  state.counters["allocs/frame"] = static_cast<double>(allocs) / std::max(1L, frames);
  state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
  state.counters["text_copies_added"] = static_cast<double>(after - copies);
  eng::Log::setSink(nullptr);
  eng::Headless::boot();
}
BENCHMARK(BM_InGameFrameDensestExpert)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// How far each judged time lies from the song time of its touch, for this engine and for one that judges at
// the frame (the song time when the frame that sees the touch begins).
struct ErrorTally : InGameReports {
  double start = 0, worst = 0, worstFrameJudged = 0;
  int hits = 0;
  void successNote(float t, NoteData&) override {
    ++hits;
    if (!eng::Input::dispatching()) return;
    double touch = eng::Input::dispatchTimestamp() - start;
    worst = std::max(worst, std::fabs(t - touch));
    worstFrameJudged = std::max(worstFrameJudged, std::fabs((eng::Headless::clock() - start) - touch));
  }
};

void judgementError(benchmark::State& state, float fps) {
  DataDir data;
  eng::Log::setSink([](std::string_view) {});
  const float dt = 1.0f / fps;
  GameSongs::init();
  auto song = densestExpert();
  ErrorTally tally;
  for (auto _ : state) {
    if (!startSong(song, dt)) {
      state.SkipWithError("the song did not start");
      break;
    }
    tally = {};
    tally.start = songStart();
    Game::songManager->Observer = &tally;
    Player player(*song);
    std::vector<int> down;  // fingers the headless driver holds
    while (Game::songManager->Active && eng::Headless::clock() < player.presses.back().up + 1) {
      player.frame(eng::Headless::clock() + dt);
      // Handed to the headless driver as a backend would: lifts, then touches stamped between the frames.
      for (size_t i = 0; i < down.size();) {
        int f = down[i];
        if (std::none_of(player.live.begin(), player.live.end(),
                         [f](const eng::Touch& t) { return t.fingerId == f; })) {
          eng::Headless::touchUp(f);
          down[i] = down.back();
          down.pop_back();
        } else {
          ++i;
        }
      }
      for (const auto& t : player.live)
        if (t.phase == eng::TouchPhase::Began) {
          eng::Headless::touchDown(t.fingerId, t.position, t.timestamp);
          down.push_back(t.fingerId);
        }
      eng::Headless::step(dt);
    }
    Game::songManager->Observer = nullptr;
  }
  state.counters["fps"] = fps;
  state.counters["notes"] = static_cast<double>(song ? song->Notes.size() : 0);
  state.counters["hits"] = tally.hits;
  state.counters["judge_error_ms_max"] = tally.worst * 1000;
  state.counters["frame_judged_error_ms_max"] = tally.worstFrameJudged * 1000;
  eng::Log::setSink(nullptr);
  eng::Headless::boot();
}
void BM_JudgementError60fps(benchmark::State& state) { judgementError(state, 60); }
void BM_JudgementError20fps(benchmark::State& state) { judgementError(state, 20); }
BENCHMARK(BM_JudgementError60fps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JudgementError20fps)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef RD_HAVE_SDL
// Resident memory (MiB) of this process now ("VmRSS") or at its peak ("VmHWM").
double memoryMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + std::string(key).size() + 1, nullptr) / 1024.0;
  return 0;
}

// The game in its window (a virtual display will do; the sound on SDL's silent driver unless one is named): the main
// menu's resident memory, then the highest while a song plays, for a built-in song and for a song of a music pack (its
// pack opened from its file, as the downloader keeps it).
void residentMemory(benchmark::State& state, int songId) {
  DataDir data;
  eng::Log::setSink([](std::string_view) {});
  if (!eng::SdlApp::displayAvailable()) {
    state.SkipWithError("needs a display: run it under xvfb-run");
    return;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  double menu = 0, song = 0;
  for (auto _ : state) {
    eng::SdlOptions opt;
    opt.title = "RiffDuel memory bench";
    opt.maxFrames = 60 * 40;
    long frame = 0;
    eng::SdlApp::run(opt, [&] {
      eng::Engine::reset();
      eng::SceneManager::loadScene("SceneStage");
      eng::Engine::addFrameStep(
          eng::Engine::AfterHooks, 100,
          [&] {
            ++frame;
            if (frame == 120) {
              menu = memoryMiB("VmRSS");
              auto s = GameSongs::getMusicData(songId);
              s->DifficultyLevel = 4;
              if (!SongManager::isBuiltInSong(songId)) storePack(s->AssetBundleId);
              ui::Main->playPractice(s);
            }
            if (frame > 120) song = std::max(song, memoryMiB("VmRSS"));
            if (frame > 120 + 60 * 30) eng::SdlApp::stop();
          },
          "bench.memory");
    });
    eng::Engine::removeFrameStep("bench.memory");
  }
  state.counters["menu_rss_MiB"] = menu;
  state.counters["song_rss_MiB_max"] = song;
  eng::Log::setSink(nullptr);
  eng::Engine::reset();
}
void BM_ResidentMemoryBuiltInSong(benchmark::State& state) { residentMemory(state, 4); }
void BM_ResidentMemoryPackSong(benchmark::State& state) { residentMemory(state, 3); }
BENCHMARK(BM_ResidentMemoryBuiltInSong)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ResidentMemoryPackSong)->Iterations(1)->Unit(benchmark::kSecond);
#endif

}  // namespace
