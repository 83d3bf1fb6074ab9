#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class EaseMotion;

// Per-frame tweens, stepped right after the timers, and the easing formulas they are shaped by.
struct Easing {
  // (elapsed time, start value, change, duration) -> eased value. A plain function, as every formula below
  // is: a thousand tweens call theirs each frame.
  using EaseFormula = float (*)(float t, float b, float c, float d);
  // The value of this step; done is true on the last call only.
  using EaseCallback = std::function<void(float val, bool done)>;
  using Motion = std::shared_ptr<EaseMotion>;

  // Every tween not yet removed, in start order.
  static inline std::vector<Motion> Motions;

  static void boot();
  static void clear();
  static Motion motion(EaseFormula ease, EaseCallback cb, float val1, float val2, float delay, float elasticdelta,
                       bool usescaledtime);
  // Steps the tweens present when the pulse began, in order; then drops the head if it has finished.
  static void pulse();
  // Back to the state of a fresh process.
  static void reset();

  static float linear(float t, float b, float c, float d);
  static float quadIn(float t, float b, float c, float d);
  static float quadOut(float t, float b, float c, float d);
  static float quadInOut(float t, float b, float c, float d);
  static float cubicIn(float t, float b, float c, float d);
  static float cubicOut(float t, float b, float c, float d);
  static float cubicInOut(float t, float b, float c, float d);
  static float quartIn(float t, float b, float c, float d);
  static float quartOut(float t, float b, float c, float d);
  static float quartInOut(float t, float b, float c, float d);
  static float quintIn(float t, float b, float c, float d);
  static float quintOut(float t, float b, float c, float d);
  static float quintInOut(float t, float b, float c, float d);
  static float sineIn(float t, float b, float c, float d);
  static float sineOut(float t, float b, float c, float d);
  static float sineInOut(float t, float b, float c, float d);
  static float expIn(float t, float b, float c, float d);
  static float expOut(float t, float b, float c, float d);
  static float expInOut(float t, float b, float c, float d);
  static float radialIn(float t, float b, float c, float d);
  static float radialOut(float t, float b, float c, float d);
  static float radialInOut(float t, float b, float c, float d);
};

// One tween from Val1 to Val2 over Delay seconds. A positive eDelta overshoots Val2 by that much and settles
// back; a negative one first swings away from the target by its size (a wind-up).
class EaseMotion {
 public:
  Easing::EaseCallback Callback;
  Easing::EaseFormula Ease;
  float CurrentTime = 0;
  float Delay = 0;
  float Val1 = 0;
  float Val2 = 0;
  float Delta = 0;  // the change handed to the formula, widened by the elastic swing
  float Val = 0;
  float eDelta = 0;
  bool Active = true;
  bool UseScaledTime = false;

  EaseMotion(Easing::EaseCallback cb, Easing::EaseFormula ease, float val1, float val2, float delay, float edelta,
             bool usescaledtime);
  virtual ~EaseMotion() = default;

  virtual void setVal(float) {}
  void pulse();
  // The same with the frame times given (the service reads them once per frame).
  void pulse(float scaledDt, float unscaledDt) {
    CurrentTime += UseScaledTime ? scaledDt : unscaledDt;
    if (CurrentTime >= Delay) {
      Active = false;
      CurrentTime = Delay;
    }
    // A tween without duration jumps to its end: the formulas would divide by zero.
    float v = Delay > 0 ? Ease(CurrentTime, Val1, Delta, Delay) : Val1 + Delta;
    if (eDelta > 0 && v > Val2 + eDelta) v = 2 * (Val2 + eDelta) - v;
    if (eDelta < 0) v = std::fabs(v - Val1) < std::fabs(eDelta) ? 2 * Val1 - v : v - 2 * eDelta;
    Val = v;
    if (Callback) Callback(v, !Active);
  }
  // No further call, not even a last one.
  void cancel() { Active = false; }
};
