#pragma once
#include <functional>
#include <string>
#include <vector>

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

  // Opens a web address with the desktop's opener. Only an "https:" address without blanks or control
  // characters is opened; anything else is refused (false) and nothing is started.
  static bool openURL(const std::string& url);
  static bool isOpenableURL(const std::string& url);
  // Starts a program with an argument list (no shell); true when it started. Replaceable for tests.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
  static void setLauncher(Launcher launcher);  // empty: the real one
};

// The screen in pixels (origin bottom left, y up, as input positions are reported).
class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int w, int h);
};

}  // namespace eng
