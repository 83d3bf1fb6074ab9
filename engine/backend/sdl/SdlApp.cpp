#include "engine/backend/sdl/SdlApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlDraw.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlLabelCheck.h"
#include "engine/backend/sdl/SdlScreenLog.h"
#include "engine/backend/sdl/SdlTour.h"
#include "engine/backend/sdl/SdlTyping.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"

namespace eng {
namespace {
// Frame pacing when the game sets no target: the usual display rate rather than a busy loop.
constexpr int kDefaultFrameRate = 60;
bool gStop = false;
std::string gShotRequest;

bool savePng(SDL_Renderer* r, int w, int h, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

struct Sdl {
  bool video = false, ttf = false, img = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Sdl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (img) IMG_Quit();
    if (ttf) TTF_Quit();
    if (video) SDL_Quit();
  }
};
}  // namespace

void SdlApp::stop() { gStop = true; }
void SdlApp::requestScreenshot(const std::string& path) { gShotRequest = path; }

bool SdlApp::displayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;  // asked for explicitly (x11, wayland, offscreen, ...)
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

int SdlApp::run(const SdlOptions& opt, const std::function<void()>& boot) {
  Sdl sdl;
  gStop = false;
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, not also a mouse
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::write(std::string("SDL video unavailable: ") + SDL_GetError());
    return 1;
  }
  sdl.video = true;
  sdl.ttf = TTF_Init() == 0;
  if (!sdl.ttf) Log::write(std::string("SDL_ttf unavailable: ") + TTF_GetError());
  sdl.img = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  sdl.window = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width,
                                opt.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl.window) {
    Log::write(std::string("window failed: ") + SDL_GetError());
    return 1;
  }
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) {
    Log::write(std::string("renderer failed: ") + SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
  auto graphics = std::make_unique<SdlGraphics>(sdl.renderer);
  // Labels are laid out with the fonts they are drawn with.
  FontMetrics::install(graphics.get());
  struct Uninstall {
    ~Uninstall() { FontMetrics::install(nullptr); }
  } uninstall;

  auto syncSize = [&] {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl.window, &ww, &wh);
    Screen::setSize(w, h);
    SdlInput::setWindowSize(ww, wh);
    SdlInput::setPixelScale(ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f);
  };

  Time::useSteppedRealTime(false);
  // Sound on the real device; without one the game runs on the silent null device.
  std::string audioError;
  if (auto device = SdlAudioDevice::open(&audioError)) {
    Audio::setDevice(std::move(device));
  } else {
    Log::write("audio: " + audioError);
  }
  Application::setDesktopPreview(true);
  if (!opt.tourFile.empty()) {
    std::string why;
    if (!SdlTour::load(opt.tourFile, opt.tourShots, &why)) {
      Log::write("tour: " + why);
      return 1;
    }
  }
  syncSize();
  SdlInput::reset();
  SdlTyping::reset();
  boot();

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto nextFrame = last;
  long frames = 0;
  bool shot = false;
  while (!Application::quitRequested() && !gStop) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) Application::quit();
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        syncSize();
      if (!SdlInput::handle(e)) SdlTyping::handle(e);
    }
    SdlInput::publish();
    SdlTyping::followPresses();

    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    Engine::frame(dt);

    int w = Screen::width(), h = Screen::height();
    auto drawFrame = [&](bool letters) {
      SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
      SDL_RenderClear(sdl.renderer);
      drawStage(*graphics, w, h);
      drawGui(*graphics, w, h, letters);
      if (letters) drawCaret(*graphics, w, h);
    };
    drawFrame(true);
    ++frames;
    if (opt.logScreen) SdlScreenLog::check();
    if (!shot && !opt.screenshotPath.empty() && frames >= opt.screenshotFrames) {
      shot = true;
      gShotRequest = opt.screenshotPath;
    }
    if (!gShotRequest.empty()) {
      bool ok = savePng(sdl.renderer, w, h, gShotRequest);
      Log::write(ok ? "screenshot: " + gShotRequest : "screenshot failed: " + std::string(SDL_GetError()));
      gShotRequest.clear();
    }
    if (SdlTour::active()) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(sdl.window, &ww, &wh);
      float scale = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
      auto shoot = [&](const std::string& path) {
        bool ok = savePng(sdl.renderer, w, h, path);
        Log::write(ok ? "screenshot: " + path : "screenshot failed: " + std::string(SDL_GetError()));
        return ok;
      };
      auto inspect = [&] { return SdlLabelCheck::run(*graphics, w, h, drawFrame); };
      if (!SdlTour::step(Time::realtimeSinceStartup(), h, scale, shoot, inspect)) break;
    }
    graphics->endFrame();
    SDL_RenderPresent(sdl.renderer);
    if (opt.maxFrames >= 0 && frames >= opt.maxFrames) break;

    int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : kDefaultFrameRate;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto after = Clock::now();
    if (nextFrame > after) {
      std::this_thread::sleep_until(nextFrame);
    } else if (after - nextFrame > std::chrono::milliseconds(100)) {
      nextFrame = after;  // far behind (a long load): start pacing afresh instead of rushing to catch up
    }
  }
  Audio::setDevice(nullptr);  // closes the SDL device before SDL goes
  return SdlTour::failed() ? 3 : 0;
}

}  // namespace eng
