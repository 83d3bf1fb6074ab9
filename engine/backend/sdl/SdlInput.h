#pragma once
#include <SDL.h>

#include <cstdint>

namespace eng {

// SDL's touch and mouse events turned into the engine's touch slots. Fingers take the lowest free slot;
// on the desktop the left mouse button is the finger of slot 0. Every touch carries the timestamp of its
// own event, moved from SDL's millisecond clock onto the engine's real-time clock.
class SdlInput {
 public:
  static constexpr int kSlots = 10;

  // Forgets every finger and the mouse.
  static void reset();
  // Takes one event; returns false when it is not an input event handled here.
  static bool handle(const SDL_Event& e);
  // The window lost the keyboard and pointer: every finger and the mouse button are let go (Canceled), since
  // their lifts may never arrive.
  static void cancelAll();
  // Writes the state gathered since the last call into Input (called once per frame, before the hooks),
  // then moves fingers on: Began and Moved become Stationary, Ended slots become free.
  static void publish();

  // The engine-clock time of an SDL event timestamp, given the SDL clock and the engine clock read now.
  static double toEngineTime(uint32_t eventMs, uint32_t sdlNowMs, double engineNow);
  // The window size events are scaled to (pixels); follows the window.
  static void setWindowSize(int w, int h);
  // Output pixels per window point (above 1 on a high-density display).
  static void setPixelScale(float s);
};

}  // namespace eng
