#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/sys/Vec.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as the backend reports it. Positions are screen pixels, origin bottom left, y up.
struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
  double timestamp = 0;  // seconds on the engine's monotonic clock when the backend saw the event
};

// The state of touches and mouse for the current frame; written by the backend before the frame's hooks.
class Input {
 public:
  static const std::vector<Touch>& touches();
  static int touchCount();
  static Vec2 mousePosition();
  static bool mouseButton(int button);  // held this frame
  static double mouseTimestamp();

  // Backend side.
  static void setTouches(std::vector<Touch> t);
  static void setMouse(Vec2 pos, bool leftHeld, double timestamp);

  // While an input event is dispatched, code that reads "now" (the audio clock) sees the event's timestamp.
  class EventScope {
   public:
    explicit EventScope(double timestamp);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    bool prevActive_;
    double prev_;
  };
  // The timestamp of the event being dispatched, if any.
  static bool dispatching();
  static double dispatchTimestamp();
};

// Keys that act as fingers. A desktop has no touch screen and its mouse is one finger, so chords need more:
// while a key is bound, the backend turns its press into a finger put down at the key's screen position and
// its release into that finger lifted, each carrying the key event's own timestamp. Keys are lower-case
// letters.
class KeyTouches {
 public:
  using Where = std::function<Vec2()>;  // the screen position of the key's finger, asked at each press
  static void bind(char key, Where where);
  static void unbind(char key);
  static void clear();
  static bool bound(char key);
  static std::optional<Vec2> positionOf(char key);
};

}  // namespace eng
