#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClock.h"

namespace eng {

// One sound a source plays. A playing voice renders clip frame `startPos + (d - startFrame) * step` at
// device frame d >= startFrame; nothing before. Its heard position follows from the same rule at the frame
// the listener hears, so play state and time need nothing from the render side.
struct Voice {
  enum State { Stopped, Playing, Paused };
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  bool loop = false;
  State state = Stopped;
  int64_t startFrame = 0;
  double startPos = 0;    // clip frames
  double step = 1;        // clip frames per device frame
  int64_t delayLeft = 0;  // while paused: device frames that were still to wait before the start
  bool active = false;    // in the render list
  // The moment (monotonic seconds) the start was asked to be heard, and the clip frame it starts from: the
  // heard position never runs ahead of the time since then. Below 0: not known.
  double startTime = -1;
  double startTimePos = 0;
};

// What the listener hears of a voice at a heard frame.
struct VoiceHeard {
  bool playing = false;
  double pos = 0;  // clip frames
};

// Our mixer: the voices, the sample clock (frames rendered so far) and the heard-frame clock. The device
// thread renders; the main thread schedules and reads; one lock guards both sides.
class Mixer {
 public:
  void configure(int sampleRate, int scheduleMargin);
  int sampleRate() const { return rate_; }
  // Stops every voice and starts the sample clock again at 0.
  void reset();

  // Device side: mixes `frames` frames (interleaved, `channels` of 1 or 2) into `out`, which is overwritten;
  // with `out` empty the voices only advance. Then notes that the listener hears `heardFrame` at `at`.
  void render(float* out, int frames, int channels, double heardFrame, double at);
  int64_t framesRendered() const;

  // Main-thread side.
  // `now` is the moment of the call on the monotonic clock (below 0: not known).
  void play(const std::shared_ptr<Voice>& v, std::shared_ptr<const AudioClip> clip, double delaySeconds,
            double now = -1);
  void stop(const std::shared_ptr<Voice>& v);
  void pause(const std::shared_ptr<Voice>& v, double now);
  void unpause(const std::shared_ptr<Voice>& v, double now = -1);
  void setParams(const std::shared_ptr<Voice>& v, float volume, bool loop);
  // Play state and position heard at moment `t`; `isNow` reads go through the never-back clock.
  VoiceHeard heard(const Voice& v, double t, bool isNow);
  double heardFrame(double t, bool isNow);
  int activeVoices() const;

  static VoiceHeard heardAtFrame(const Voice& v, double frame);

 private:
  int64_t startFrameLocked(double delaySeconds, double now, double* startTime);
  double heardLocked(double t, bool isNow);
  VoiceHeard boundedLocked(const Voice& v, double frame, double t) const;
  void activateLocked(const std::shared_ptr<Voice>& v);

  mutable std::mutex mutex_;
  int rate_ = 44100;
  int margin_ = 0;
  int64_t rendered_ = 0;
  long latchedFrame_ = -1;
  int64_t latchedBase_ = 0;
  double latchedTime_ = -1;
  AudioClock clock_;
  std::vector<std::shared_ptr<Voice>> active_;
};

}  // namespace eng
