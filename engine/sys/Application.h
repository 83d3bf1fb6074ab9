#pragma once
#include <string>

namespace eng {

class Application {
 public:
  // True inside the desktop build, where the mouse stands in for a finger (slot 0).
  static bool isDesktopPreview();
  static void setDesktopPreview(bool on);
  static std::string identifier();  // the app's own id
  static std::string version();     // "1.22"
  static void quit();
  static bool quitRequested();
};

// The screen in pixels (origin bottom left, y up, as input positions are reported).
class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int w, int h);
};

}  // namespace eng
