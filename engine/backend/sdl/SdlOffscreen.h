#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/Vec.h"

namespace eng {

class InputField;

// Drawing without a window: SDL's software renderer on a memory surface, exactly what a frame of the window
// draws (stage, canvases, caret). For benchmarks and for tests that look at the pixels.
class SdlOffscreen {
 public:
  SdlOffscreen(int w, int h);  // also sets the screen size
  ~SdlOffscreen();
  SdlOffscreen(const SdlOffscreen&) = delete;
  SdlOffscreen& operator=(const SdlOffscreen&) = delete;

  bool ok() const;
  // The whole frame.
  void draw();
  // The frame as the window draws it: only where it differs from the one drawn before. Returns the pixels
  // its operations covered (0 when nothing changed).
  long drawChanges();
  // How many of the last frame's first operations came from the part of the frame drawn once and kept.
  size_t drawnFromBase() const;
  // Only the CPU share of drawing the stage: the triangles of every camera are built but not rasterised.
  // Returns how many vertices the last camera built.
  size_t buildStage();
  Color pixel(int x, int y) const;  // origin top left; black outside
  // The untidy and hard-to-read labels of the frame, as the gallery lists them (SdlLabelCheck); it lays
  // labels out with the fonts it draws with while it lives.
  std::vector<std::string> labelCheck();
  bool savePng(const std::string& path) const;

 private:
  void drawFrame(bool letters);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// SDL's event queue as the window's loop reads it, for tests that feed input as the system would.
class SdlEvents {
 public:
  enum Kind { Down, Move, Up };
  static bool init();  // SDL events and video on the driver SDL_VIDEODRIVER names (dummy when unset)
  static void quit();
  static uint32_t ticks();  // SDL's millisecond clock
  // The engine-clock time of an SDL event timestamp, given SDL's clock and the engine's clock read now.
  static double toEngineTime(uint32_t eventMs, uint32_t sdlNowMs, double engineNow);
  // Queues an event stamped with `sdlMs`; finger positions are 0..1 across the window, mouse in points.
  static void queueFinger(Kind k, int64_t fingerId, float nx, float ny, uint32_t sdlMs);
  static void queueMouse(Kind k, int x, int y, uint32_t sdlMs);
  // Typing: a text as SDL's text input delivers it, and the editing keys.
  enum Key { Backspace, Return, Escape };
  static void queueText(const std::string& utf8);
  static void queueKey(Key k);
  // A letter key going down (or up), stamped with `sdlMs`; `repeat` marks the keyboard's auto-repeat.
  static void queueLetter(char letter, bool down, uint32_t sdlMs, bool repeat = false);
  static bool typingInto(const InputField* f);  // the field has the keyboard
  static void queueFocusLost();                 // the window loses the keyboard and pointer
  // Reads the queue into the touch slots and publishes them to Input, as one frame of the loop does.
  static void pump();
};

}  // namespace eng
