#include "engine/input/Input.h"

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

}  // namespace eng
