#include "engine/backend/sdl/SdlApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlDraw.h"
#include "engine/backend/sdl/SdlDrawList.h"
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
std::string gRenderer;

bool savePng(SDL_Renderer* r, int w, int h, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// With RIFFDUEL_DRAW_STATS set, a line a second on what drawing cost: frames drawn, the damage they were drawn
// in, the pixels their operations covered, and the time a frame took from its start to its present.
struct DrawStats {
  using Clock = std::chrono::steady_clock;
  bool on = std::getenv("RIFFDUEL_DRAW_STATS") != nullptr;
  int frames = 0, drawn = 0, whole = 0, based = 0;
  long rects = 0, area = 0, pixels = 0, ops = 0;
  double workMs = 0, longestMs = 0;
  Clock::time_point since = Clock::now();
  void add(bool wasDrawn, const FrameDrawer& d, size_t opCount, Clock::time_point began) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    workMs += ms;
    longestMs = std::max(longestMs, ms);
    ++frames;
    ops += static_cast<long>(opCount);
    if (wasDrawn) {
      ++drawn;
      whole += d.lastDamage().whole;
      based += d.lastBase() > 0;
      rects += static_cast<long>(d.lastDamage().rects.size());
      area += d.lastDamage().whole ? static_cast<long>(Screen::width()) * Screen::height() : d.lastDamage().area();
      pixels += d.lastPixels();
    }
    if (frames < 60) return;
    int n = std::max(drawn, 1);
    char line[320];
    std::snprintf(line, sizeof line,
                  "draw: %d/%d frames drawn in %.0f ms (%d whole, %d over the kept base), %ld ops, %ld rects, %ld px "
                  "damaged, %ld px drawn a frame; %.1f ms a frame from start to present, longest %.1f",
                  drawn, frames, std::chrono::duration<double, std::milli>(Clock::now() - since).count(), whole, based,
                  ops / frames, rects / n, area / n, pixels / n, workMs / frames, longestMs);
    Log::write(line);
    *this = DrawStats();
  }
};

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
const std::string& SdlApp::rendererName() { return gRenderer; }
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
  // Few draw calls: SDL batches them unless a renderer is asked for by name, when it would not by default.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The software renderer draws into the window's own surface (shared memory with the X server), not into one
  // that SDL copies through a GL texture every frame, which alone costs about a core.
  auto softwareSurface = [] { SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT); };
  const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (wanted && SDL_strcasecmp(wanted, "software") == 0) softwareSurface();
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl.renderer) {
    softwareSurface();
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl.renderer) {
    Log::write(std::string("renderer failed: ") + SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info;
  gRenderer = SDL_GetRendererInfo(sdl.renderer, &info) == 0 ? info.name : "";
  Log::write("renderer: " + gRenderer);
  SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
  auto graphics = std::make_unique<SdlGraphics>(sdl.renderer);
  FrameDrawer drawer(sdl.renderer);
  drawer.setKeepsPixels(keepsPixelsThroughPresent(sdl.renderer));
  DrawList frame;
  DrawStats stats;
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
      // What the window shows is no longer known to be the last frame: the next one is drawn whole.
      if ((e.type == SDL_WINDOWEVENT &&
           (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
          e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
        drawer.forget();
      if (!SdlInput::handle(e)) SdlTyping::handle(e);
    }
    SdlInput::publish();
    SdlTyping::followPresses();

    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Input, sound, timers and motions step every frame; only the drawing waits for something to change.
    Engine::frame(dt);

    int w = Screen::width(), h = Screen::height();
    recordFrame(*graphics, frame, w, h);
    bool drawn = drawer.draw(frame);
    ++frames;
    if (opt.logScreen) SdlScreenLog::check();
    if (!shot && !opt.screenshotPath.empty() && frames >= opt.screenshotFrames) {
      shot = true;
      gShotRequest = opt.screenshotPath;
    }
    auto shoot = [&](const std::string& path) {
      drawer.makeWhole();
      bool ok = savePng(sdl.renderer, w, h, path);
      Log::write(ok ? "screenshot: " + path : "screenshot failed: " + std::string(SDL_GetError()));
      return ok;
    };
    if (!gShotRequest.empty()) {
      shoot(gShotRequest);
      gShotRequest.clear();
    }
    if (SdlTour::active()) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(sdl.window, &ww, &wh);
      float scale = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
      // The label check draws whole frames of its own past the drawer, which then draws its next one whole.
      auto inspect = [&] {
        auto out = SdlLabelCheck::run(*graphics, w, h, [&](bool letters) { drawFrameWhole(*graphics, w, h, letters); });
        drawer.forget();
        return out;
      };
      if (!SdlTour::step(Time::realtimeSinceStartup(), h, scale, shoot, inspect)) break;
    }
    graphics->endFrame();
    if (drawn) {
      SDL_RenderPresent(sdl.renderer);
      drawer.presented();
    }
    if (stats.on) stats.add(drawn, drawer, frame.ops().size(), now);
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
