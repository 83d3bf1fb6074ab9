/*
 * Plays a scripted list of waits, pictures, taps and typed text against the live window, moving on
 * a little at each call. load parses the script into a fresh State and swaps it in whole; step
 * then works on the current entry, looks its objects up in the scene and pushes made-up SDL
 * events. Progress is kept in one static State: the entry's index, two clock marks and a countdown
 * to the button's release. Once fail has set its flag, step does nothing more until a new load.
 */
#include "engine/backend/sdl/SdlTour.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/sys/Log.h"
#include "engine/ui/RectLayout.h"

namespace eng {
namespace {
struct Step {
  // `type`: text typed once the tap has gone through (a tap on an input field gives it the keyboard).
  std::string wait, shot, tap, type;
  double settle = 0.8, timeout = 40;
  bool optional = false;  // not met within its time-out: skipped, not failed
};
struct State {
  std::vector<Step> steps;
  size_t at = 0;
  std::string dir;
  bool loaded = false, failed = false;
  std::string failure;
  // -1 means not started: `began` is set on a step's first frame, `metAt` on the first frame its
  // wait holds.
  double began = -1, metAt = -1;
  int releaseIn = 0;   // frames until the button is let go
  std::string typing;  // typed once the button is let go
  int x = 0, y = 0;
};
State& st() {
  static State s;
  return s;
}

void mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  if (type == SDL_MOUSEMOTION) {
    e.motion.type = type;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.type = type;
    e.button.timestamp = SDL_GetTicks();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  // Motion and button events both begin with type, timestamp and windowID, so writing through
  // `button` sets the window of either.
  if (SDL_Window* w = SDL_GetMouseFocus()) e.button.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
}

// The keyboard's text events, as SDL cuts them.
void textInput(const std::string& text) {
  constexpr size_t kChunk = sizeof(SDL_TextInputEvent::text) - 1;
  for (size_t at = 0; at < text.size(); at += kChunk) {
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    // copy adds no terminator; the zeroed event and the byte that kChunk leaves free supply it.
    text.copy(e.text.text, kChunk, at);
    if (SDL_Window* w = SDL_GetKeyboardFocus()) e.text.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
  }
}

// The object at a path as a player meets it: of children with one name (a box opened again is a new copy
// beside its hidden old one) the last active one, drawn on top. A bare name is looked up by findObject.
Ref<Object> shown(const std::string& path) {
  size_t slash = path.find('/');
  if (slash == std::string::npos) return findObject(path);
  Ref<Object> at = findObject(path.substr(0, slash));
  for (size_t from = slash + 1; at && from <= path.size();) {
    // find gives npos for the last part, which min cuts to the path's length; `from` then becomes
    // size + 1 and ends the loop. For "A/b" it goes from 2 to 4, past the size of 3.
    size_t end = std::min(path.find('/', from), path.size());
    std::string_view part(path.data() + from, end - from);
    Object* next = nullptr;
    for (const auto& c : at->children())
      if (c->name == part && c->activeInHierarchy()) next = c.get();
    at = next ? next->ref() : Ref<Object>();
    from = end + 1;
  }
  return at;
}

bool fail(const std::string& why) {
  st().failed = true;
  st().failure = why;
  Log::write("tour: " + why);
  return false;
}
}  // namespace

bool SdlTour::load(const std::string& file, const std::string& dir, std::string* error) {
  // Filled apart from the live state, so a script that fails to parse leaves the present tour as
  // it was. A file that cannot be opened ends in the same catch, because parsing its empty stream
  // throws.
  State s;
  std::ifstream in(file);
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    for (const auto& k : j.at("steps")) {
      Step step;
      step.wait = k.value("wait", std::string());
      step.shot = k.value("shot", std::string());
      step.tap = k.value("tap", std::string());
      step.type = k.value("type", std::string());
      step.settle = k.value("settle", 0.8);
      step.timeout = k.value("timeout", 40.0);
      step.optional = k.value("optional", false);
      s.steps.push_back(step);
    }
  } catch (const std::exception& e) {
    if (error) *error = file + ": " + e.what();
    return false;
  }
  s.dir = dir;
  s.loaded = true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  st() = std::move(s);
  return true;
}

bool SdlTour::active() { return st().loaded; }
bool SdlTour::failed() { return st().failed; }
const std::string& SdlTour::failure() { return st().failure; }

bool SdlTour::step(double now, int outputH, float pixelScale, const std::function<bool(const std::string&)>& shoot,
                   const std::function<std::vector<std::string>()>& inspect) {
  State& s = st();
  if (!s.loaded || s.failed) return false;
  // Comes before the end-of-list check, so a tap in the last step still gets its release. Set to
  // 3, the count reaches 0 on the third call after the press, and the next step's clock starts
  // only after that.
  if (s.releaseIn > 0) {
    if (--s.releaseIn == 0) {
      mouse(SDL_MOUSEBUTTONUP, s.x, s.y);
      if (!s.typing.empty()) textInput(s.typing);
      s.typing.clear();
    }
    return true;
  }
  if (s.at >= s.steps.size()) return false;
  const Step& k = s.steps[s.at];
  if (s.began < 0) s.began = now;
  Ref<Object> o = k.wait.empty() ? Ref<Object>() : shown(k.wait);
  // A bare name comes straight from findObject, without the active test that shown makes on
  // children, so it is tested here.
  bool met = k.wait.empty() || (o && o->activeInHierarchy());
  if (!met) {
    // An object that goes away while settling must settle again from the start, while `began`
    // keeps running. The time-out is looked at only while the wait is unmet: with 40 s and a
    // settle of 0.8, an object first seen at 39.9 s still passes at about 40.7.
    s.metAt = -1;
    if (now - s.began > k.timeout) {
      if (!k.optional) return fail("step " + std::to_string(s.at + 1) + ": no " + k.wait);
      ++s.at;
      s.began = -1;
    }
    return true;
  }
  if (s.metAt < 0) s.metAt = now;
  if (now - s.metAt < k.settle) return true;
  if (!k.shot.empty()) {
    std::string file = (std::filesystem::path(s.dir) / (k.shot + ".png")).string();
    if (!shoot(file)) return fail("cannot write " + file);
    if (inspect) {
      // Opened to append, so the lines of earlier pictures stay, as do those of an earlier run
      // into the same directory.
      std::ofstream list(std::filesystem::path(s.dir) / "untidy.txt", std::ios::app);
      for (const auto& line : inspect()) list << k.shot << " | " << line << "\n";
      if (!list) return fail("cannot write " + s.dir + "/untidy.txt");
    }
  }
  if (!k.tap.empty()) {
    Ref<Object> b = shown(k.tap);
    auto c = b ? RectLayout::screenCenter(*b) : std::nullopt;
    // An optional step whose button is missing goes on without the tap, and its text is not typed
    // either.
    if (!c && !k.optional) return fail("step " + std::to_string(s.at + 1) + ": no button " + k.tap);
    if (c) {
      float scale = pixelScale > 0 ? pixelScale : 1;
      s.x = static_cast<int>(c->x / scale);
      // The centre is in pixels with y up, SDL's mouse in window points with y down. At a height
      // of 1600 and a scale of 2, a centre at y 400 becomes (1600 - 400) / 2 = 600.
      s.y = static_cast<int>((static_cast<float>(outputH) - c->y) / scale);
      mouse(SDL_MOUSEMOTION, s.x, s.y);
      mouse(SDL_MOUSEBUTTONDOWN, s.x, s.y);
      s.releaseIn = 3;
      s.typing = k.type;
    }
  }
  ++s.at;
  s.began = s.metAt = -1;
  return true;
}

}  // namespace eng
