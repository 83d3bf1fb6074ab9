#include "engine/backend/sdl/SdlInput.h"

#include <array>
#include <vector>

#include "engine/input/Input.h"
#include "engine/sys/Application.h"
#include "engine/sys/Time.h"

namespace eng {
namespace {
struct Slot {
  bool used = false;
  bool mouse = false;  // driven by the left mouse button
  char key = 0;        // driven by a key bound as a finger
  SDL_FingerID finger = 0;
  Vec2 pos;
  TouchPhase phase = TouchPhase::Began;
  double timestamp = 0;
  bool liftAfterReport = false;  // lifted in the frame it landed: report Began now, Ended next frame
  int cool = 0;                  // frames a freed slot stays empty, so its release is seen before a new press
  double liftTimestamp = 0;
  Vec2 liftPos;
};

struct State {
  std::array<Slot, SdlInput::kSlots> slots;
  Vec2 mousePos;
  bool mouseHeld = false;
  bool mousePressUnreported = false;
  bool mouseReleasedAfterReport = false;  // a click inside one frame still shows as held once
  double mouseTs = 0;
  int w = 1136, h = 639;  // window size in points
  float pixelScale = 1;   // output pixels per point
};
State& st() {
  static State s;
  return s;
}

double eventTime(uint32_t eventMs) {
  return SdlInput::toEngineTime(eventMs, SDL_GetTicks(), static_cast<double>(Time::realtimeSinceStartup()));
}

// Window pixels (origin top left) to screen pixels (origin bottom left, y up).
Vec2 fromWindow(float x, float y) { return {x * st().pixelScale, (static_cast<float>(st().h) - y) * st().pixelScale}; }

Slot* slotOfFinger(SDL_FingerID id) {
  for (auto& s : st().slots)
    if (s.used && !s.mouse && s.key == 0 && s.finger == id) return &s;
  return nullptr;
}
// The finger of a key that is still down (a finger already lifted may be waiting to report its end).
Slot* slotOfKey(char key) {
  for (auto& s : st().slots)
    if (s.used && s.key == key && !s.liftAfterReport && s.phase != TouchPhase::Ended && s.phase != TouchPhase::Canceled)
      return &s;
  return nullptr;
}
Slot* freeSlot(size_t from = 0) {
  for (size_t i = from; i < st().slots.size(); ++i)
    if (!st().slots[i].used && st().slots[i].cool == 0) return &st().slots[i];
  return nullptr;
}
// The letter of a key event, or 0 for a key that is not a letter.
char letterOf(SDL_Keycode k) { return k >= SDLK_a && k <= SDLK_z ? static_cast<char>(k) : 0; }
Slot* mouseSlot() {
  Slot& s = st().slots[0];
  return s.used && s.mouse ? &s : nullptr;
}

void down(Slot& s, Vec2 pos, double ts) {
  s.used = true;
  s.pos = pos;
  s.phase = TouchPhase::Began;
  s.timestamp = ts;
  s.liftAfterReport = false;
}
void move(Slot& s, Vec2 pos, double ts) {
  if (s.liftAfterReport) return;
  s.pos = pos;
  if (s.phase != TouchPhase::Began) s.phase = TouchPhase::Moved;
  s.timestamp = ts;
}
void up(Slot& s, Vec2 pos, double ts) {
  if (s.phase == TouchPhase::Began) {
    s.liftAfterReport = true;
    s.liftTimestamp = ts;
    s.liftPos = pos;
    return;
  }
  s.pos = pos;
  s.phase = TouchPhase::Ended;
  s.timestamp = ts;
}
}  // namespace

double SdlInput::toEngineTime(uint32_t eventMs, uint32_t sdlNowMs, double engineNow) {
  // Unsigned difference survives the 49-day wrap of SDL's clock; an event stamped after "now" is now.
  auto age = static_cast<int32_t>(sdlNowMs - eventMs);
  if (age < 0) age = 0;
  double t = engineNow - age / 1000.0;
  return t < 0 ? 0 : t;
}

void SdlInput::setWindowSize(int w, int h) {
  st().w = w > 0 ? w : 1;
  st().h = h > 0 ? h : 1;
}

void SdlInput::setPixelScale(float s) { st().pixelScale = s > 0 ? s : 1; }

void SdlInput::reset() {
  int w = st().w, h = st().h;
  float k = st().pixelScale;
  st() = State{};
  st().w = w;
  st().h = h;
  st().pixelScale = k;
}

bool SdlInput::handle(const SDL_Event& e) {
  State& s = st();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll();
      return false;  // the window's other listeners see it too
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // SDL's copy of a mouse event
      double ts = eventTime(e.tfinger.timestamp);
      Vec2 pos = fromWindow(e.tfinger.x * static_cast<float>(s.w), e.tfinger.y * static_cast<float>(s.h));
      Slot* slot = slotOfFinger(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (slot) return true;  // already down: SDL repeats nothing, so this is a stale duplicate
        slot = freeSlot();
        if (!slot) return true;  // more fingers than slots: the extra ones are not tracked
        slot->mouse = false;
        slot->key = 0;
        slot->finger = e.tfinger.fingerId;
        down(*slot, pos, ts);
      } else if (slot) {
        (e.type == SDL_FINGERMOTION ? move : up)(*slot, pos, ts);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      uint32_t which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
      if (which == SDL_TOUCH_MOUSEID) return true;  // SDL's copy of a touch event
      uint32_t stamp = e.type == SDL_MOUSEMOTION ? e.motion.timestamp : e.button.timestamp;
      double ts = eventTime(stamp);
      Vec2 pos = e.type == SDL_MOUSEMOTION ? fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))
                                           : fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      s.mousePos = pos;
      s.mouseTs = ts;
      bool left = e.type != SDL_MOUSEMOTION && e.button.button == SDL_BUTTON_LEFT;
      Slot* ms = mouseSlot();
      if (e.type == SDL_MOUSEBUTTONDOWN && left) {
        s.mouseHeld = true;
        s.mousePressUnreported = true;
        s.mouseReleasedAfterReport = false;
        Slot& zero = s.slots[0];
        if (Application::isDesktopPreview() && (!zero.used || zero.mouse)) {
          zero.mouse = true;
          down(zero, pos, ts);
        }
      } else if (e.type == SDL_MOUSEBUTTONUP && left) {
        s.mouseHeld = false;
        s.mouseReleasedAfterReport = s.mousePressUnreported;
        if (ms) up(*ms, pos, ts);
      } else if (e.type == SDL_MOUSEMOTION && ms) {
        move(*ms, pos, ts);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      char key = letterOf(e.key.keysym.sym);
      if (!key || !KeyTouches::bound(key)) return false;  // typing and other keys go on to their listeners
      double ts = eventTime(e.key.timestamp);
      Slot* slot = slotOfKey(key);
      if (e.type == SDL_KEYDOWN) {
        if (slot || e.key.repeat) return true;  // held: the auto-repeat is not a new finger
        auto where = KeyTouches::positionOf(key);
        // On the desktop slot 0 follows the mouse wherever a finger of it is.
        slot = freeSlot(Application::isDesktopPreview() ? 1 : 0);
        if (!slot || !where) return true;
        slot->mouse = false;
        slot->key = key;
        down(*slot, *where, ts);
      } else if (slot) {
        up(*slot, slot->pos, ts);
      }
      return true;
    }
    default:
      return false;
  }
}

void SdlInput::cancelAll() {
  State& s = st();
  double ts = static_cast<double>(Time::realtimeSinceStartup());
  for (auto& c : s.slots)
    if (c.used) {
      c.phase = TouchPhase::Canceled;
      c.timestamp = ts;
      c.liftAfterReport = false;
    }
  s.mouseHeld = false;
  s.mousePressUnreported = false;
  s.mouseReleasedAfterReport = false;
}

void SdlInput::publish() {
  State& s = st();
  std::vector<Touch> out;
  for (size_t i = 0; i < s.slots.size(); ++i) {
    const Slot& c = s.slots[i];
    if (c.used) out.push_back({static_cast<int>(i), c.pos, c.phase, c.timestamp});
  }
  Input::setTouches(std::move(out));
  Input::setMouse(s.mousePos, s.mouseHeld || s.mouseReleasedAfterReport, s.mouseTs);
  s.mouseReleasedAfterReport = false;
  s.mousePressUnreported = false;
  for (auto& c : s.slots) {
    if (!c.used) {
      if (c.cool > 0) --c.cool;
      continue;
    }
    if (c.phase == TouchPhase::Ended || c.phase == TouchPhase::Canceled) {
      // Absent for one frame before it takes a new finger: the tracker sees a slot's release only in a
      // frame without it.
      c = Slot{};
      c.cool = 1;
    } else if (c.liftAfterReport) {
      c.phase = TouchPhase::Ended;
      c.timestamp = c.liftTimestamp;
      c.pos = c.liftPos;
      c.liftAfterReport = false;
    } else {
      c.phase = TouchPhase::Stationary;
    }
  }
}

}  // namespace eng
