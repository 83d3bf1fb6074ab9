#pragma once
#include <functional>

namespace eng {

// Frame timing. The engine loop calls beginFrame once per frame; everything else only reads.
class Time {
 public:
  static float deltaTime();          // scaled frame time
  static float unscaledDeltaTime();  // frame time before the time scale
  static float time();               // scaled game time at the start of this frame
  static float unscaledTime();
  // Real time since start-up. Every read is strictly later than the read before, so a frame rate measured
  // from two reads is never infinite.
  static float realtimeSinceStartup();
  static float timeScale();
  static void setTimeScale(float s);
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static long frameCount();

  // Engine side.
  static void beginFrame(float unscaledDt);
  // Where real time comes from: the monotonic clock (desktop) or the stepped clock (headless).
  static void useSteppedRealTime(bool stepped);
  static void reset();
};

}  // namespace eng
