/*
 * Holds the latest touches and mouse as one static snapshot, written by the setters and read by
 * the queries, beside a table from letters to functions that give a screen position. Touches do
 * not age here: they stay until setTouches replaces them.
 */
#include "engine/input/Input.h"

#include <array>
#include <cctype>

#include "engine/scene/World.h"

namespace eng {
namespace {
struct State {
  std::vector<Touch> touches;
  Vec2 mouse;
  bool left = false;
  double mouseTs = 0;
  bool dispatching = false;
  double dispatchTs = 0;
};
State& st() {
  static State s;
  return s;
}
}  // namespace

const std::vector<Touch>& Input::touches() { return st().touches; }
int Input::touchCount() { return static_cast<int>(st().touches.size()); }
Vec2 Input::mousePosition() { return st().mouse; }
bool Input::mouseButton(int button) { return button == 0 && st().left; }
double Input::mouseTimestamp() { return st().mouseTs; }
void Input::setTouches(std::vector<Touch> t) { st().touches = std::move(t); }
void Input::setMouse(Vec2 pos, bool leftHeld, double timestamp) {
  st().mouse = pos;
  st().left = leftHeld;
  st().mouseTs = timestamp;
}

// Keeps the outer values so that scopes nest: with one at 1.0 s and another at 1.2 s inside it,
// leaving the inner brings back 1.0.
Input::EventScope::EventScope(double timestamp) : prevActive_(st().dispatching), prev_(st().dispatchTs) {
  st().dispatching = true;
  st().dispatchTs = timestamp;
}
Input::EventScope::~EventScope() {
  st().dispatching = prevActive_;
  st().dispatchTs = prev_;
}
bool Input::dispatching() { return st().dispatching; }
double Input::dispatchTimestamp() { return st().dispatchTs; }

namespace {
std::array<KeyTouches::Where, 26>& keys() {
  static auto* k = new std::array<KeyTouches::Where, 26>;  // outlives every binder, even at exit
  return *k;
}
// Upper and lower case share a slot ('F' and 'f' give 5); anything but a letter gives -1, which
// bind ignores.
int keyIndex(char key) {
  int c = std::tolower(static_cast<unsigned char>(key));
  return c >= 'a' && c <= 'z' ? c - 'a' : -1;
}
// Registers the reset hook during static initialisation; the comma gives the constant its value.
const bool kHooked = (Engine::onReset([] { KeyTouches::clear(); }, "input.keys"), true);
}  // namespace

void KeyTouches::bind(char key, Where where) {
  if (int i = keyIndex(key); i >= 0) keys()[static_cast<size_t>(i)] = std::move(where);
}
void KeyTouches::unbind(char key) { bind(key, nullptr); }
void KeyTouches::clear() {
  for (auto& k : keys()) k = nullptr;
}
bool KeyTouches::bound(char key) {
  int i = keyIndex(key);
  return i >= 0 && keys()[static_cast<size_t>(i)] != nullptr;
}
std::optional<Vec2> KeyTouches::positionOf(char key) {
  // Must come first: it rules out index -1 and an empty function, whose call would throw.
  if (!bound(key)) return std::nullopt;
  return keys()[static_cast<size_t>(keyIndex(key))]();
}

}  // namespace eng
