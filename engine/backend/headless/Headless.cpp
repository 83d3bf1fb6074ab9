#include "engine/backend/headless/Headless.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
struct State {
  std::vector<Touch> touches;
  std::vector<int> lifted;
  double clock = 0;
  Vec2 mousePos;
  bool mouseHeld = false;
  std::vector<std::pair<char, int>> keyFingers;  // bound keys held down, and their finger ids
};
State& st() {
  static State s;
  return s;
}
}  // namespace

void Headless::boot(int width, int height) {
  Engine::reset();
  st() = State{};
  Screen::setSize(width, height);
  Time::useSteppedRealTime(true);
  Input::setTouches({});
  Input::setMouse({}, false, 0);
}

void Headless::step(float dt, int frames) {
  for (int i = 0; i < frames; ++i) {
    State& s = st();
    s.clock += dt;
    Input::setTouches(s.touches);
    Input::setMouse(s.mousePos, s.mouseHeld, s.clock);
    // A touch is reported Began once, then Stationary or Moved.
    for (auto& t : s.touches)
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    Engine::frame(dt);
  }
}

bool Headless::stepUntil(const std::function<bool()>& done, float dt, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    step(dt);
    if (done()) return true;
  }
  return false;
}

double Headless::clock() { return st().clock; }

void Headless::touchDown(int fingerId, Vec2 pos) { touchDown(fingerId, pos, st().clock); }

void Headless::touchDown(int fingerId, Vec2 pos, double timestamp) {
  touchUp(fingerId);
  st().touches.push_back({fingerId, pos, TouchPhase::Began, timestamp});
}

void Headless::touchMove(int fingerId, Vec2 pos) { touchMove(fingerId, pos, st().clock); }

void Headless::touchMove(int fingerId, Vec2 pos, double timestamp) {
  for (auto& t : st().touches)
    if (t.fingerId == fingerId) {
      t.position = pos;
      t.phase = TouchPhase::Moved;
      t.timestamp = timestamp;
    }
}

void Headless::keyDown(char key) { keyDown(key, st().clock); }

void Headless::keyDown(char key, double timestamp) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  auto& held = st().keyFingers;
  if (std::any_of(held.begin(), held.end(), [&](const auto& k) { return k.first == key; })) return;
  auto where = KeyTouches::positionOf(key);
  if (!where) return;
  int id = 0;
  auto taken = [&](int f) {
    return std::any_of(st().touches.begin(), st().touches.end(), [&](const Touch& t) { return t.fingerId == f; });
  };
  while (taken(id)) ++id;
  held.emplace_back(key, id);
  touchDown(id, *where, timestamp);
}

void Headless::keyUp(char key) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  auto& held = st().keyFingers;
  auto it = std::find_if(held.begin(), held.end(), [&](const auto& k) { return k.first == key; });
  if (it == held.end()) return;
  touchUp(it->second);
  held.erase(it);
}

void Headless::touchUp(int fingerId) {
  auto& v = st().touches;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Touch& t) { return t.fingerId == fingerId; }), v.end());
}

void Headless::mouse(Vec2 pos, bool held) {
  st().mousePos = pos;
  st().mouseHeld = held;
}

bool Headless::pressButton(std::string_view path) {
  Ref<Object> o = findObject(path);
  if (!o) return false;
  Ref<Button> b = o->getComponent<Button>();
  return b && b->click();
}

std::string Headless::label(std::string_view path) {
  Ref<Object> o = findObject(path);
  if (!o) return "";
  Ref<TextBase> t = o->getComponent<TextBase>();
  return t ? t->text : "";
}

bool Headless::exists(std::string_view path) { return static_cast<bool>(findObject(path)); }

}  // namespace eng
