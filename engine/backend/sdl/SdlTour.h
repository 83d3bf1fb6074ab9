#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// A scripted walk through the game's screens in the real window, for the screenshot gallery. A tour is a
// JSON file of steps, run in order:
//   { "steps": [ { "wait": "Canvas GUI/uiWelcomeNewPlayer", "settle": 0.8, "shot": "uiWelcomeNewPlayer",
//                  "tap": "Canvas GUI/uiWelcomeNewPlayer/btnNewPlayer", "timeout": 40 }, ... ] }
// Each step waits until the object at "wait" is active, then `settle` seconds more (motions end), writes
// "<shots>/<shot>.png" when it names one, and taps the button at "tap" with the mouse at the centre of the
// button on screen, as a player clicks it (the events go through SDL's queue). A step that is not met
// within its time-out fails the tour, unless it is "optional": true (a screen that may or may not come),
// which skips it. At each picture the labels found untidy or hard to read are added to "<shots>/untidy.txt"
// as "<shot> | <label path> | <why>" lines.
class SdlTour {
 public:
  // False with `error` set when the file cannot be read.
  static bool load(const std::string& file, const std::string& shotsDir, std::string* error);
  static bool active();
  // Called once per frame after the frame is drawn; `shoot` writes a PNG of that frame and `inspect` lists
  // its untidy labels ("<path> | <why>"). True while the tour goes on; false once it has ended (see failed()).
  // `outputH` is the drawn height in pixels, `pixelScale` pixels per window point.
  static bool step(double now, int outputH, float pixelScale, const std::function<bool(const std::string&)>& shoot,
                   const std::function<std::vector<std::string>()>& inspect = nullptr);
  static bool failed();
  static const std::string& failure();
};

}  // namespace eng
