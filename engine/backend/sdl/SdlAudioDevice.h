#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

// The mixer on an SDL audio device: float stereo, 48 kHz asked for, buffers of 512 frames. The device
// plays one buffer while the next is mixed, so the listener hears a frame two buffers after its mix ends.
// Its clock is the engine's real-time clock (Time::realtimeSinceStartup, read in double and from any
// thread), the clock the desktop input stamps its events with.
class SdlAudioDevice : public AudioDevice {
 public:
  // Opens the default output (SDL_AUDIODRIVER chooses the driver); empty with `error` set when it cannot.
  static std::unique_ptr<SdlAudioDevice> open(std::string* error = nullptr, int wantRate = 48000, int wantFrames = 512);
  ~SdlAudioDevice() override;

  int sampleRate() const override { return rate_; }
  int scheduleMargin() const override { return frames_; }
  double now() const override { return steadySeconds() + offset_.load(std::memory_order_relaxed); }
  void start() override;
  // Follows the engine clock when it starts again (an engine reset).
  void frameStep() override;
  int bufferFrames() const { return frames_; }
  int latencyFrames() const { return 2 * frames_; }

 private:
  SdlAudioDevice() = default;
  static void callback(void* self, unsigned char* stream, int len);
  static double steadySeconds();
  unsigned id_ = 0;
  int rate_ = 48000;
  int frames_ = 512;
  int channels_ = 2;
  std::atomic<double> offset_{0};  // engine real time minus steady-clock seconds
};

}  // namespace eng
