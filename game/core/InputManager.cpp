/*
 * Polls touches and the mouse once per frame and turns the changes in each slot into callbacks.
 * pulse() runs analyzeTouch for every slot, which compares the current press with the state kept
 * from the last frame and sends its events through raise(). That state lives in arrays indexed by
 * slot, so fingers do not affect one another.
 */
#include "core/InputManager.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/sys/Application.h"
#include "engine/sys/Time.h"
#include "engine/ui/UISystem.h"

namespace {
constexpr float kGuiWidth = 1136;
constexpr float kTapLimit = 0.5f;     // a fixed limit, not TimeForHold
constexpr float kHoldStillness = 10;  // pixels of frame movement a hold tolerates
}  // namespace

// The screen size is read only here, and screenToGUI keeps using it. A width of 2272 gives a scale
// of 0.5; a width of zero falls back to 1 instead of dividing by zero.
InputManager::InputManager()
    : UseMouse(eng::Application::isDesktopPreview()),
      ScaleFactor(eng::Screen::width() > 0 ? kGuiWidth / static_cast<float>(eng::Screen::width()) : 1),
      ScreenMX(static_cast<float>(eng::Screen::width()) / 2),
      ScreenMY(static_cast<float>(eng::Screen::height()) / 2) {}

void InputManager::pulse() {
  for (int i = 0; i < Slots; ++i) analyzeTouch(i);
}

void InputManager::analyzeTouch(int index) {
  if (index < 0 || index >= Slots) return;
  bool mouseSlot = UseMouse && index == 0;
  bool mousePress = mouseSlot && eng::Input::mouseButton(0);

  bool found = false;
  eng::Vec2 fingerPos;
  double fingerStamp = 0;
  for (const eng::Touch& t : eng::Input::touches()) {
    if (t.fingerId != index) continue;
    found = true;
    fingerPos = t.position;
    fingerStamp = t.timestamp;
  }

  eng::Vec2 pos = LastInputPos[index];
  if (mouseSlot) {
    pos = eng::Input::mousePosition();
    lastStamp_[index] = eng::Input::mouseTimestamp();
  } else if (found) {
    pos = fingerPos;
    lastStamp_[index] = fingerStamp;
  } else {
    // A lifted finger leaves no touch behind: its release is dated by this frame's input.
    lastStamp_[index] = std::max(lastStamp_[index], eng::Input::mouseTimestamp());
  }
  double stamp = lastStamp_[index];

  bool wasDown = InputDown[index];
  // A new press counts as no movement, since the slot's last position belongs to an earlier press.
  eng::Vec2 moved = wasDown ? pos - LastInputPos[index] : eng::Vec2{};
  LastInputPos[index] = pos;
  float movement = moved.magnitude();
  bool pressed = mousePress || found;

  if (wasDown) {
    if (pressed) {
      TimeDown[index] += eng::Time::deltaTime();
    } else {
      InputDown[index] = false;
      raise(UpCallback, index, pos, stamp);
      // Up comes before tap. Only the movement of the release frame is tested, not the distance
      // from DownPos.
      if (TimeDown[index] < kTapLimit && movement < 1) raise(TapCallback, index, pos, stamp);
    }
  } else if (pressed) {
    InputDown[index] = true;
    TimeDown[index] = 0;
    DownMoved[index] = false;
    HoldFired[index] = false;
    DownPos[index] = pos;
    raise(DownCallback, index, pos, stamp);
  }

  // TimeDown keeps its value after a release, so the pressed test is needed to stop move and hold
  // events then.
  if (TimeDown[index] < TimeForScroll || !pressed) return;
  // Fires once per press. A 3 pixel drift at 0.2 s sets DownMoved below and so rules out a hold at
  // 0.5 s, while the same drift in the very frame the hold falls due is tolerated.
  if (!DownMoved[index] && !HoldFired[index] && movement < kHoldStillness && TimeDown[index] >= TimeForHold) {
    HoldFired[index] = true;
    raise(HoldCallback, index, pos, stamp);
  }
  if (movement > 0) {
    DownMoved[index] = true;
    raise(MoveCallback, index, pos, stamp);
  }
}

void InputManager::raise(const EvtCallback& cb, int index, eng::Vec2 pos, double timestamp) const {
  if (!cb) return;
  // Code that reads "now" while the event is handled (the song clock) sees when the input happened.
  eng::Input::EventScope scope(timestamp);
  cb(index, pos, screenToGUI(pos));
}

// No up event is raised; a finger still down counts as a new press on the next pulse.
void InputManager::reset() {
  TimeDown = {};
  InputDown = {};
  LastInputPos = {};
  HoldFired = {};
  DownMoved = {};
}

// The origin moves to the screen centre and both axes share the width's scale: on a 2272 wide
// screen, x = 1704 becomes (1704 - 1136) * 0.5 = 284.
eng::Vec2 InputManager::screenToGUI(eng::Vec2 pos) const {
  return {(pos.x - ScreenMX) * ScaleFactor, (pos.y - ScreenMY) * ScaleFactor};
}

bool InputManager::posOverGUI(eng::Vec2 inputpos) { return !eng::UISystem::raycastAll(inputpos).empty(); }
