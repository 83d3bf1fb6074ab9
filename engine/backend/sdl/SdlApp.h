#pragma once
#include <functional>
#include <string>

namespace eng {

// What the desktop run is asked to do beyond playing.
struct SdlOptions {
  int width = 1136, height = 639;  // the window's first size in pixels
  std::string title = "RiffDuel";
  std::string screenshotPath;  // a PNG of the window, written once screenshotFrames have run
  int screenshotFrames = 120;
  int maxFrames = -1;      // stop after this many frames (-1: run until the window closes)
  bool logScreen = false;  // log the shown panels and their buttons whenever they change
  std::string tourFile;    // a scripted walk through the screens (SdlTour), ending the run when it ends
  std::string tourShots;   // where the tour writes its pictures
};

// The desktop backend: an SDL window with the stage and the canvases drawn into it, SDL touch and mouse
// events fed to Input, frames paced to the target frame rate.
class SdlApp {
 public:
  // True when SDL can open a window here (a display is reachable).
  static bool displayAvailable();
  // Opens the window, runs `boot` once the engine is ready for scenes, then runs frames until the window
  // closes, Application::quit() is called or maxFrames have run. Returns the process exit code.
  static int run(const SdlOptions& options, const std::function<void()>& boot);
  // Writes a PNG of the window once the frame in progress is drawn.
  static void requestScreenshot(const std::string& path);
  // Ends the running loop after the frame in progress.
  static void stop();
  // The renderer SDL gave the window of the last run ("opengl", "software", ...).
  static const std::string& rendererName();
};

}  // namespace eng
