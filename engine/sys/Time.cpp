/*
 * Keeps one set of clocks that beginFrame() moves on and the getters read. Scaled and unscaled
 * time are summed as doubles and narrowed to float when read. Real time is either the sum of the
 * frame steps or the steady clock.
 */
#include "engine/sys/Time.h"

#include <chrono>
#include <cmath>

namespace eng {
namespace {
struct State {
  float dt = 0, udt = 0;
  double time = 0, utime = 0;
  float scale = 1;
  int target = -1;
  long frames = 0;
  bool stepped = true;
  double steppedReal = 0;
  float lastRealRead = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
State& st() {
  static State s;
  return s;
}
}  // namespace

float Time::deltaTime() { return st().dt; }
float Time::unscaledDeltaTime() { return st().udt; }
float Time::time() { return static_cast<float>(st().time); }
float Time::unscaledTime() { return static_cast<float>(st().utime); }
float Time::timeScale() { return st().scale; }
void Time::setTimeScale(float s) { st().scale = s; }
int Time::targetFrameRate() { return st().target; }
void Time::setTargetFrameRate(int fps) { st().target = fps; }
long Time::frameCount() { return st().frames; }

float Time::realtimeSinceStartup() {
  State& s = st();
  double now = s.stepped
                   ? s.steppedReal
                   : std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
  float v = static_cast<float>(now);
  // Two reads within one stepped frame see the same sum, so the later one returns the next float
  // above the earlier.
  if (!(v > s.lastRealRead)) v = std::nextafter(s.lastRealRead, 1e30f);
  s.lastRealRead = v;
  return v;
}

void Time::beginFrame(float unscaledDt) {
  State& s = st();
  if (unscaledDt < 0) unscaledDt = 0;
  s.udt = unscaledDt;
  // A new time scale counts from the next frame on: 0.02 s at scale 0.5 gives 0.01.
  s.dt = unscaledDt * s.scale;
  s.time += s.dt;
  s.utime += s.udt;
  s.steppedReal += unscaledDt;
  ++s.frames;
}

void Time::useSteppedRealTime(bool stepped) { st().stepped = stepped; }

void Time::reset() {
  bool stepped = st().stepped;
  // A fresh State also takes a new start from the steady clock.
  st() = State{};
  st().stepped = stepped;
}

}  // namespace eng
