/*
 * Keeps a list of running tweens and steps them once per frame, each turning its elapsed time into
 * a value through an easing formula and handing that value to its callback. motion() appends to
 * Motions, pulse() walks the list, and boot(), clear() and reset() all empty it. A callback may
 * start tweens or empty the list during the walk, so pulseState records that a walk is running and
 * how far it may still go.
 */
#include "core/Easing.h"

#include <cmath>

#include "engine/scene/World.h"
#include "engine/sys/Time.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;

// The pulse in progress; a boot or clear from a callback ends it (there is nothing left to step). The tweens
// it drops are kept until the pulse ends, so a stepping tween is never freed mid-call.
struct PulseState {
  bool running = false;
  long limit = 0;
  std::vector<Easing::Motion> retired;
};
PulseState pulseState;

// The comma expression registers the hook during static initialisation and yields true; the
// constant exists only to make that call happen.
const bool kHooked = (eng::Engine::onReset([] { Easing::reset(); }, "game.easing"), true);
}  // namespace

EaseMotion::EaseMotion(Easing::EaseCallback cb, Easing::EaseFormula ease, float val1, float val2, float delay,
                       float edelta, bool usescaledtime)
    : Callback(std::move(cb)),
      Ease(std::move(ease)),
      Delay(delay),
      Val1(val1),
      Val2(val2),
      Delta(val2 - val1),
      Val(val1),
      eDelta(edelta),
      UseScaledTime(usescaledtime) {
  // Going from 0 to 10 with an elastic delta of 2, Delta becomes 14. The formula then ends at 14,
  // and EaseMotion::pulse mirrors what lies above 12, so the last value is 2 * 12 - 14 = 10.
  if (edelta != 0) Delta = Delta > 0 ? Delta + 2 * std::fabs(edelta) : Delta - 2 * std::fabs(edelta);
}

void EaseMotion::pulse() { pulse(eng::Time::deltaTime(), eng::Time::unscaledDeltaTime()); }

void Easing::boot() {
  if (pulseState.running) {
    // The loop in pulse() reads limit again before each step, so zero stops it once the current
    // callback returns. Tweens which that callback starts afterwards stay in Motions for the next
    // frame.
    pulseState.limit = 0;
    for (auto& m : Motions) pulseState.retired.push_back(std::move(m));
  }
  Motions.clear();
}

void Easing::clear() { boot(); }

void Easing::reset() { boot(); }

Easing::Motion Easing::motion(EaseFormula ease, EaseCallback cb, float val1, float val2, float delay,
                              float elasticdelta, bool usescaledtime) {
  auto m = std::make_shared<EaseMotion>(std::move(cb), std::move(ease), val1, val2, delay, elasticdelta, usescaledtime);
  Motions.push_back(m);
  return m;
}

void Easing::pulse() {
  // One pulse per frame: a pulse asked for from inside a callback does nothing.
  if (Motions.empty() || pulseState.running) return;
  PulseState& p = pulseState;
  p.running = true;
  struct Done {
    // Runs however pulse() is left, even by a throwing callback; otherwise running would stay true
    // and later pulses would return at once.
    ~Done() {
      pulseState.running = false;
      pulseState.retired.clear();
    }
  } done;
  const float dt = eng::Time::deltaTime(), udt = eng::Time::unscaledDeltaTime();
  p.limit = static_cast<long>(Motions.size());
  for (long i = 0; i < p.limit; ++i) {
    // Looked up by index because a callback that starts a tween can reallocate Motions; the tween
    // itself does not move.
    EaseMotion* m = Motions[i].get();
    if (m->Active) m->pulse(dt, udt);
  }
  // Erasing after the walk keeps its indices valid. At most one tween goes per pulse, so three
  // finished ones at the head take three pulses, and one behind a running head waits, skipped
  // through Active.
  if (!Motions.empty() && !Motions.front()->Active) Motions.erase(Motions.begin());
}

// The classic easing equations in their (t, b, c, d) form, in single precision.

float Easing::linear(float t, float b, float c, float d) { return c * t / d + b; }

float Easing::quadIn(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u + b;
}
float Easing::quadOut(float t, float b, float c, float d) {
  float u = t / d;
  return -c * u * (u - 2) + b;
}
// The halves meet at c / 2 when p is 1. With b = 0, c = 10, d = 2 and t = 1.5, p is 1.5 and q is
// 0.5, giving -5 * (-0.75 - 1) = 8.75.
float Easing::quadInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return c / 2 * p * p + b;
  float q = p - 1;
  return -c / 2 * (q * (q - 2) - 1) + b;
}

float Easing::cubicIn(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u + b;
}
float Easing::cubicOut(float t, float b, float c, float d) {
  float v = t / d - 1;
  return c * (v * v * v + 1) + b;
}
// Here q runs from -1 to 0, so the second half starts at c / 2 * (-1 + 2), exactly where the first
// one ends.
float Easing::cubicInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return c / 2 * p * p * p + b;
  float q = p - 2;
  return c / 2 * (q * q * q + 2) + b;
}

float Easing::quartIn(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u * u + b;
}
// An even power loses the sign of v, hence the negated c; the odd powers in cubicOut and quintOut
// need no such flip.
float Easing::quartOut(float t, float b, float c, float d) {
  float v = t / d - 1;
  return -c * (v * v * v * v - 1) + b;
}
float Easing::quartInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return c / 2 * p * p * p * p + b;
  float q = p - 2;
  return -c / 2 * (q * q * q * q - 2) + b;
}

float Easing::quintIn(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u * u * u + b;
}
float Easing::quintOut(float t, float b, float c, float d) {
  float v = t / d - 1;
  return c * (v * v * v * v * v + 1) + b;
}
float Easing::quintInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return c / 2 * p * p * p * p * p + b;
  float q = p - 2;
  return c / 2 * (q * q * q * q * q + 2) + b;
}

float Easing::sineIn(float t, float b, float c, float d) { return -c * std::cos(t / d * kHalfPi) + c + b; }
float Easing::sineOut(float t, float b, float c, float d) { return c * std::sin(t / d * kHalfPi) + b; }
float Easing::sineInOut(float t, float b, float c, float d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }

// At t = 0 this gives b + c / 1024, not b, because the power never reaches zero; expOut likewise
// ends c / 1024 short of b + c.
float Easing::expIn(float t, float b, float c, float d) { return c * std::pow(2.0f, 10 * (t / d - 1)) + b; }
float Easing::expOut(float t, float b, float c, float d) { return c * (1 - std::pow(2.0f, -10 * (t / d))) + b; }
float Easing::expInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return c / 2 * std::pow(2.0f, 10 * (p - 1)) + b;
  return c / 2 * (2 - std::pow(2.0f, -10 * (p - 1))) + b;
}

// t must not exceed d, or the root of a negative number gives NaN; EaseMotion::pulse caps
// CurrentTime at Delay before calling.
float Easing::radialIn(float t, float b, float c, float d) {
  float u = t / d;
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}
float Easing::radialOut(float t, float b, float c, float d) {
  float v = t / d - 1;
  return c * std::sqrt(1 - v * v) + b;
}
float Easing::radialInOut(float t, float b, float c, float d) {
  float p = t / (d / 2);
  if (p < 1) return -c / 2 * (std::sqrt(1 - p * p) - 1) + b;
  float q = p - 2;
  return c / 2 * (std::sqrt(1 - q * q) + 1) + b;
}
