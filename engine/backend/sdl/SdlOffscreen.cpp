/*
 * Draws engine frames into a memory surface through SDL's software renderer, and feeds made-up
 * input through SDL's real event queue. A frame is recorded into a draw list, which the frame
 * drawer compares with the one before to repaint only what changed; forgetting that earlier frame
 * forces a full repaint. On the input side, events are queued with chosen timestamps and take
 * effect only when the queue is pumped, which hands them to touch handling first and to typing
 * second.
 */
#include "engine/backend/sdl/SdlOffscreen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "engine/backend/sdl/SdlDraw.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlLabelCheck.h"
#include "engine/backend/sdl/SdlTyping.h"
#include "engine/render/Camera.h"
#include "engine/sys/Application.h"

namespace eng {

struct SdlOffscreen::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlGraphics> graphics;
  std::unique_ptr<FrameDrawer> drawer;
  DrawList frame;
  bool ttf = false;
};

// Each step needs the one before it: no surface means no renderer, and no renderer leaves graphics
// and drawer null. The other methods rely on ok() or a null check for that case.
SdlOffscreen::SdlOffscreen(int w, int h) : impl_(std::make_unique<Impl>()) {
  Screen::setSize(w, h);
  impl_->ttf = TTF_Init() == 0;
  IMG_Init(IMG_INIT_PNG);
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (impl_->renderer) {
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    impl_->graphics = std::make_unique<SdlGraphics>(impl_->renderer);
    impl_->drawer = std::make_unique<FrameDrawer>(impl_->renderer);
    FontMetrics::install(impl_->graphics.get());
  }
}

// Teardown runs from user to used: drawer and graphics hold the renderer, and the renderer draws
// on the surface. FontMetrics has a raw pointer to the graphics, so it is cleared before they are
// destroyed.
SdlOffscreen::~SdlOffscreen() {
  impl_->drawer.reset();
  if (impl_->graphics) FontMetrics::install(nullptr);
  impl_->graphics.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
  if (impl_->ttf) TTF_Quit();
}

bool SdlOffscreen::ok() const { return impl_->renderer != nullptr; }

void SdlOffscreen::draw() {
  if (!ok()) return;
  impl_->drawer->forget();
  drawChanges();
}

// Drawn whole past the frame drawer, which then draws its next frame whole.
void SdlOffscreen::drawFrame(bool letters) {
  // Does not check ok() itself; labelCheck does so before passing this on as its callback.
  drawFrameWhole(*impl_->graphics, impl_->surface->w, impl_->surface->h, letters);
  impl_->drawer->forget();
}

long SdlOffscreen::drawChanges() {
  if (!ok()) return 0;
  recordFrame(*impl_->graphics, impl_->frame, impl_->surface->w, impl_->surface->h);
  bool drawn = impl_->drawer->draw(impl_->frame);
  impl_->drawer->presented();
  impl_->graphics->endFrame();
  // SDL may batch render commands, so without the flush the surface could still lack this frame
  // when pixel() or savePng() reads it.
  SDL_RenderFlush(impl_->renderer);
  return drawn ? impl_->drawer->lastPixels() : 0;
}

size_t SdlOffscreen::drawnFromBase() const { return impl_->drawer ? impl_->drawer->lastBase() : 0; }

std::vector<std::string> SdlOffscreen::labelCheck() {
  if (!ok()) return {"(frame) | no renderer"};
  auto out = SdlLabelCheck::run(*impl_->graphics, impl_->surface->w, impl_->surface->h,
                                [this](bool letters) { drawFrame(letters); });
  SDL_RenderFlush(impl_->renderer);
  return out;
}

size_t SdlOffscreen::buildStage() {
  if (!ok()) return 0;
  for (Camera* cam : Camera::allCameras()) collectStage(*impl_->graphics, *cam, impl_->surface->w, impl_->surface->h);
  return collectedVertices();
}

Color SdlOffscreen::pixel(int x, int y) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 1};
  // The pitch counts bytes and a pixel takes four, so a row 400 bytes long holds 100 pixels and
  // (3, 2) is at index 203.
  Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool SdlOffscreen::savePng(const std::string& path) const {
  return impl_->surface && IMG_SavePNG(impl_->surface, path.c_str()) == 0;
}

bool SdlEvents::init() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  // Must come before SDL_Init, which picks the driver. An empty variable counts as unset.
  if (!d || !*d) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // reset() keeps the old window size and scale, so both are set again after it. A scale of 1
  // makes mouse points equal screen pixels.
  SdlInput::reset();
  SdlInput::setWindowSize(Screen::width(), Screen::height());
  SdlInput::setPixelScale(1);
  return true;
}

void SdlEvents::quit() { SDL_Quit(); }

uint32_t SdlEvents::ticks() { return SDL_GetTicks(); }

double SdlEvents::toEngineTime(uint32_t eventMs, uint32_t sdlNowMs, double engineNow) {
  return SdlInput::toEngineTime(eventMs, sdlNowMs, engineNow);
}

void SdlEvents::queueFinger(Kind k, int64_t fingerId, float nx, float ny, uint32_t sdlMs) {
  SDL_Event e{};
  e.type = k == Down ? SDL_FINGERDOWN : k == Move ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.timestamp = sdlMs;
  // SdlInput drops touches that carry SDL_MOUSE_TOUCHID as copies of mouse events; 1 is taken as a
  // real touch device.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = fingerId;
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  e.tfinger.pressure = k == Up ? 0.0f : 1.0f;
  // Adding straight to the queue keeps the given timestamp (SDL_PushEvent would stamp it anew).
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Motion and button events are different members of one union, so only the member matching the
// type is filled. A `which` of 0 marks a real mouse; SDL_TOUCH_MOUSEID would be skipped as a copy
// of a touch.
void SdlEvents::queueMouse(Kind k, int x, int y, uint32_t sdlMs) {
  SDL_Event e{};
  if (k == Move) {
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = sdlMs;
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = k == Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = sdlMs;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = k == Down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Publishes once, after the queue is empty. A finger that lands and lifts within one pump is
// therefore reported as Began now and as Ended by the next pump, so a test of a quick tap needs
// two.
void SdlEvents::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!SdlInput::handle(e)) SdlTyping::handle(e);
  SdlInput::publish();
  SdlTyping::followPresses();
}

void SdlEvents::queueText(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.timestamp = SDL_GetTicks();
  // Text beyond the event's fixed buffer is cut off, so longer text has to be queued in pieces.
  SDL_strlcpy(e.text.text, utf8.c_str(), sizeof(e.text.text));
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlEvents::queueKey(Key k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = SDL_PRESSED;
  // None of these is a letter, so SdlInput::handle declines them and pump passes them on to
  // SdlTyping.
  e.key.keysym.sym = k == Backspace ? SDLK_BACKSPACE : k == Return ? SDLK_RETURN : SDLK_ESCAPE;
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlEvents::queueLetter(char letter, bool down, uint32_t sdlMs, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = sdlMs;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  // SDL's letter keycodes equal lower-case ASCII ('a' is 97, as is SDLK_a), so the letter must be
  // lower case to count as a key finger.
  e.key.keysym.sym = static_cast<SDL_Keycode>(letter);
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlEvents::queueFocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The null check matters: with no field focused, a null f would otherwise compare equal and report
// typing.
bool SdlEvents::typingInto(const InputField* f) { return f && SdlTyping::focused() == f; }

}  // namespace eng
