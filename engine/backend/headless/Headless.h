#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"

namespace eng {

// What the driver found when it tried what a player would: ok, or why a player could not.
struct UiCheck {
  bool ok = false;
  std::string why;  // empty when ok
  explicit operator bool() const { return ok; }
};

// The headless backend and test driver: a screen of a chosen size, frames stepped with chosen frame times,
// touches and mouse injected at chosen positions, buttons tapped where they are on screen and labels read
// as a player sees them.
class Headless {
 public:
  // A fresh engine: world, time, input and lookups reset; stepped real time; the given screen size.
  static void boot(int width = 1136, int height = 639);
  static void step(float dt = 1.0f / 60.0f, int frames = 1);
  // Steps until `done` is true (checked after each frame) or `maxFrames` have run; true when done.
  static bool stepUntil(const std::function<bool()>& done, float dt = 1.0f / 60.0f, int maxFrames = 100000);
  // Seconds on the stepped clock: the timestamp that injected events carry.
  static double clock();

  // Touches persist from frame to frame until lifted; positions are screen pixels, origin bottom left.
  static void touchDown(int fingerId, Vec2 screenPos);
  static void touchMove(int fingerId, Vec2 screenPos);
  static void touchUp(int fingerId);
  // The same at a chosen moment of the stepped clock (between the last frame and the next): what a finger
  // landing between two frames reports.
  static void touchDown(int fingerId, Vec2 screenPos, double timestamp);
  static void touchMove(int fingerId, Vec2 screenPos, double timestamp);
  // A letter key bound as a finger (KeyTouches) goes down or up; a key that is not bound does nothing.
  // The key's finger takes the lowest finger id that no touch holds.
  static void keyDown(char key);
  static void keyDown(char key, double timestamp);
  static void keyUp(char key);
  static void mouse(Vec2 screenPos, bool leftHeld);

  // Taps the button at an object path ("Canvas GUI/uiMainMenu/btnPlay") as a player does: a finger down at
  // the centre of its rectangle on screen in one frame, up in the next, through the UI raycast. Fails, and
  // says why, when the button is inactive, not interactable, off screen, transparent or covered (naming
  // what the tap would hit instead), or when the tap made no click.
  // A path leads through active objects; where siblings share a name, to the one drawn on top.
  static UiCheck pressButton(std::string_view path);
  static UiCheck pressButton(Object& button);
  // Whether a player could see the object at a path: active in the hierarchy, its centre on screen, some
  // opacity, and nothing drawn over its centre. A label must also show some text.
  static UiCheck visible(std::string_view path);
  static UiCheck visible(Object& object);
  // The text of the label (plain, rich or input field) at an object path; "" when there is none. It says
  // nothing about whether a player could see it: see visible().
  static std::string label(std::string_view path);
  static bool exists(std::string_view path);  // an active object at that path
  // The labels a player reads (some text, some opacity, not behind the dim or the card of a box drawn over
  // them) that are untidy, as "<path> | <why>": letters wider or taller than their label (after it shrank as
  // far as it may), leaving the screen or the card they stand on, under a picture drawn later over part of
  // them, or over the letters of another label.
  static std::vector<std::string> untidyLabels();
};

}  // namespace eng
