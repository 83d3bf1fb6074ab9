#pragma once
#include <array>
#include <functional>

#include "engine/sys/Vec.h"

// Turns touches (and, in the desktop preview, the mouse on slot 0) into per-finger down, up, move, tap and
// hold events. Ten slots, one per finger id 0 to 9; polled once per frame by its owner.
class InputManager {
 public:
  static constexpr int Slots = 10;
  // (slot, screen position in pixels, position in GUI units)
  using EvtCallback = std::function<void(int index, eng::Vec2 inputpos, eng::Vec2 uiloc)>;
  using SwipeCallback = std::function<void(int index, eng::Vec2 inputoffset, eng::Vec2 uioffset)>;

  std::array<eng::Vec2, Slots> LastInputPos{};
  std::array<bool, Slots> InputDown{};
  std::array<float, Slots> TimeDown{};  // seconds pressed, scaled frame time
  std::array<bool, Slots> HoldFired{};
  std::array<bool, Slots> DownMoved{};
  std::array<eng::Vec2, Slots> DownPos{};
  float TimeForScroll = 0.1f;  // a press must last this long before move and hold events
  float TimeForHold = 0.5f;    // a still press must last this long before its hold event
  bool UseMouse = false;
  EvtCallback TapCallback;
  EvtCallback MoveCallback;
  EvtCallback DownCallback;
  EvtCallback UpCallback;
  EvtCallback HoldCallback;
  SwipeCallback OnSwipeCallback;  // never raised
  float ScaleFactor = 1;
  float ScreenMX = 0;
  float ScreenMY = 0;

  InputManager();

  void pulse();
  void analyzeTouch(int index);
  // Forgets every press (the press positions stay).
  void reset();
  eng::Vec2 screenToGUI(eng::Vec2 pos) const;
  // True when a screen position is over at least one UI element.
  static bool posOverGUI(eng::Vec2 inputpos);

 private:
  void raise(const EvtCallback& cb, int index, eng::Vec2 pos, double timestamp) const;
  std::array<double, Slots> lastStamp_{};  // when each slot's input was last seen
};
