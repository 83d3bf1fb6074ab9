#pragma once
#include "engine/audio/AudioDevice.h"

namespace eng {

// The device of headless runs: no output, and a clock that is the engine's frame clock (the sum of frame
// times since the reset, the clock headless input timestamps use). Each frame it mixes up to the frame
// heard at the new time, so audio times are exact to the sample.
class NullAudioDevice : public AudioDevice {
 public:
  explicit NullAudioDevice(int sampleRate = 44100) : rate_(sampleRate) {}
  int sampleRate() const override { return rate_; }
  double now() const override { return clock_; }
  void frameStep() override;
  void reset() override;
  // Moves the clock on by `seconds` and mixes up to there (frameStep does this with the frame time).
  void advance(double seconds);

 private:
  int rate_;
  double clock_ = 0;
};

}  // namespace eng
