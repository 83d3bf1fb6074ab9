#pragma once

namespace eng {

// For scripts driving the real window: whenever the set of shown panels changes, writes one debug-log
// line "screen: <canvas>/<panel>, ..." and one line per clickable button, "button: <path> <x> <y>",
// with the button's centre in window coordinates (origin top left), where a click lands on it.
class SdlScreenLog {
 public:
  static void check();
  static void reset();
};

}  // namespace eng
