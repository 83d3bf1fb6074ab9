#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Game.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Prefs.h"
#include "engine/sys/Time.h"
#include "gameplay/SongManager.h"
#include "stage/uiLoadingScene.h"
#ifdef RD_HAVE_SDL
#include "engine/backend/sdl/SdlApp.h"
#endif

namespace {
const char* kUsage =
    "usage: riffduel [--online] [--headless] [--frames N] [--screenshot FILE.png] [--screenshot-after N]\n"
    "                [--log-screen] [--tour FILE DIR]\n"
    "  --online            start the stage of online play: duels and tournaments against other players\n"
    "  --headless          run without a window (the default when no display is reachable)\n"
    "  --frames N          stop after N frames (headless: 120 unless given)\n"
    "  --screenshot FILE   write a PNG of the window after --screenshot-after frames (default 120)\n"
    "  --log-screen        log the shown panels and the window position of their buttons when they change\n"
    "  --tour FILE DIR     walk through the screens as FILE says, writing its pictures to DIR, then stop\n";

bool parseCount(const char* s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!end || *end || v < 0 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}

// The first scene of the game, once its template exists.
constexpr const char* kFirstScene = "SceneLoad";
bool startFirstScene() {
  // Screens, fonts and the driver's textures leave free pages between the blocks still in use, and glibc gives
  // back only the top of its heap by itself: once a second the free pages anywhere in it go back to the system.
  // A trim takes a few milliseconds, so none runs while a song plays, where every frame counts.
  eng::Engine::addFrameStep(
      eng::Engine::AfterHooks, 1000,
      [] {
        if (eng::Time::frameCount() % 60 != 59) return;
        if (Game::songManager && Game::songManager->Active) return;
        malloc_trim(0);
      },
      "app.trim");
  if (!eng::Resources::exists(std::string("Scenes/") + kFirstScene)) return false;
  eng::SceneManager::loadSceneAsync(kFirstScene);
  return true;
}

// Saves that a held or full store kept waiting get one more try as the game closes, so that a store let go
// meanwhile still receives them.
int lastSave(int status) {
  if (eng::Prefs::pending()) eng::Prefs::flush();
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  // Textures and songs come and go in blocks of megabytes. With glibc's threshold fixed, each lives in a
  // mapping of its own and is given back when freed, instead of the heap growing by the gaps between them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  bool headless = false, logScreen = false;
  int frames = -1, shotAfter = 120;
  std::string shot, tour, tourShots;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (a == "--online") {
      uiLoadingScene::StageScene = "SceneStageMultiplayer";
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--log-screen") {
      logScreen = true;
    } else if (a == "--frames" && hasValue && parseCount(argv[i + 1], frames)) {
      ++i;
    } else if (a == "--screenshot-after" && hasValue && parseCount(argv[i + 1], shotAfter)) {
      ++i;
    } else if (a == "--tour" && i + 2 < argc) {
      tour = argv[++i];
      tourShots = argv[++i];
    } else if (a == "--screenshot" && hasValue) {
      shot = argv[++i];
    } else {
      std::fprintf(stderr, "riffduel: unknown or incomplete option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  bool haveScene = eng::Resources::exists(std::string("Scenes/") + kFirstScene);
#ifdef RD_HAVE_SDL
  if (!headless && haveScene && eng::SdlApp::displayAvailable()) {
    eng::SdlOptions opt;
    opt.maxFrames = frames;
    opt.screenshotPath = shot;
    opt.screenshotFrames = shotAfter;
    opt.logScreen = logScreen;
    opt.tourFile = tour;
    opt.tourShots = tourShots;
    return lastSave(eng::SdlApp::run(opt, [] {
      eng::Engine::reset();
      startFirstScene();
    }));
  }
#endif
  if (!haveScene)
    std::printf("riffduel: the loading scene does not exist yet; booting the engine headless for %d frames\n",
                frames < 0 ? 120 : frames);
  eng::Headless::boot();
  startFirstScene();
  eng::Headless::step(1.0f / 60.0f, frames < 0 ? 120 : frames);
  return lastSave(0);
}
