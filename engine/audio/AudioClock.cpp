#include "engine/audio/AudioClock.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr double kResyncSeconds = 0.05;  // a report this far off is a new start, not jitter
constexpr double kFallRate = 0.02;       // share of a backward error taken per report
}  // namespace

void AudioClock::reset(double sampleRate) {
  rate_ = sampleRate;
  started_ = false;
  base_ = baseTime_ = lastNow_ = 0;
}

void AudioClock::report(double heardFrame, double at) {
  if (!started_) {
    started_ = true;
    base_ = heardFrame;
    baseTime_ = at;
    return;
  }
  double predicted = base_ + (at - baseTime_) * rate_;
  double err = heardFrame - predicted;
  if (std::fabs(err) > kResyncSeconds * rate_) {
    base_ = heardFrame;
  } else if (err > 0) {
    base_ = heardFrame;
  } else {
    base_ = predicted + err * kFallRate;
  }
  baseTime_ = at;
}

double AudioClock::heardAt(double t) const {
  if (!started_) return 0;
  return std::max(0.0, base_ + (t - baseTime_) * rate_);
}

double AudioClock::heardNow(double now, double cap) {
  double h = std::max(std::min(heardAt(now), cap), lastNow_);
  lastNow_ = h;
  return h;
}

}  // namespace eng
