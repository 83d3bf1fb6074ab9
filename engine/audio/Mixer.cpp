#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/sys/Time.h"

namespace eng {
namespace {

// Mixes clip frames (sample of frame i, channel c: `at(i, c)`) from clip frame `p` over device frames [start, d1)
// into `o`, moving `p` on; true when a non-looping voice has rendered its last frame.
template <class At>
bool mixFrames(Voice& v, At at, int64_t frames, double& p, bool whole, float* o, int64_t start, int64_t d1,
               int channels, int cc) {
  double len = static_cast<double>(frames);
  const float vol = v.volume;
  for (int64_t d = start; d < d1; ++d, o += channels) {
    float l, r;
    int64_t i0 = static_cast<int64_t>(p);
    float l0 = at(i0, 0), r0 = at(i0, cc - 1);
    if (whole) {
      l = l0;
      r = r0;
    } else {
      float f = static_cast<float>(p - static_cast<double>(i0));
      int64_t i1 = i0 + 1;
      bool past = i1 >= frames;
      if (past) i1 = v.loop ? 0 : i0;
      float l1 = past && !v.loop ? 0.0f : at(i1, 0);
      float r1 = past && !v.loop ? 0.0f : at(i1, cc - 1);
      l = l0 + (l1 - l0) * f;
      r = r0 + (r1 - r0) * f;
    }
    if (channels == 2) {
      o[0] += l * vol;
      o[1] += r * vol;
    } else {
      o[0] += (cc == 2 ? (l + r) * 0.5f : l) * vol;
    }
    p += v.step;
    if (p >= len) {
      if (!v.loop) return true;
      p -= len;
    }
  }
  return false;
}

// A streamed clip mixes as a clip in memory does, from windows of its frames read as they are reached. A window
// ends where a loop starts again; a frame outside it (the loop's first, across its end) is read by itself.
bool mixStreamed(Voice& v, const WavStream& s, int64_t frames, double& p, bool whole, float* o, int64_t start,
                 int64_t d1, int channels, int cc) {
  constexpr int64_t kWindow = 2048;  // clip frames
  int16_t window[kWindow * 2];
  const double len = static_cast<double>(frames);
  for (int64_t d = start; d < d1;) {
    // Device frames this window serves: their clip frames and the one after them fit in it.
    int64_t n = std::min<int64_t>(d1 - d, std::max<int64_t>(1, static_cast<int64_t>((kWindow - 2) / v.step)));
    if (v.loop) n = std::min<int64_t>(n, std::max<int64_t>(1, static_cast<int64_t>(std::ceil((len - p) / v.step))));
    const int64_t base = static_cast<int64_t>(p);
    const int64_t count = std::min<int64_t>(kWindow, frames - base);
    s.read(base, count, window);
    auto at = [&](int64_t i, int c) {
      if (i >= base && i < base + count) return window[(i - base) * cc + c] * AudioClip::kScale16;
      int16_t one[2] = {};
      s.read(i, 1, one);
      return one[c] * AudioClip::kScale16;
    };
    if (mixFrames(v, at, frames, p, whole, o, d, d + n, channels, cc)) return true;
    o += n * channels;
    d += n;
  }
  return false;
}

// Mixes one voice over device frames [d0, d1); true when a non-looping voice has rendered its last frame.
bool renderVoice(Voice& v, float* out, int64_t d0, int64_t d1, int channels) {
  if (v.state != Voice::Playing || !v.clip) return true;
  const AudioClip& c = *v.clip;
  int64_t frames = c.frames();
  if (frames <= 0) return true;
  int64_t start = std::max(d0, v.startFrame);
  if (start >= d1) return false;
  double len = static_cast<double>(frames);
  double p = v.startPos + static_cast<double>(start - v.startFrame) * v.step;
  if (v.loop) {
    p = std::fmod(p, len);
  } else if (p >= len) {
    return true;
  }
  if (!out) {
    if (v.loop) return false;
    return v.startPos + static_cast<double>(d1 - v.startFrame) * v.step >= len;
  }
  float* o = out + (start - d0) * channels;
  const bool whole = v.step == 1.0 && p == std::floor(p);
  const int cc = c.channels;
  if (c.stream) return mixStreamed(v, *c.stream, frames, p, whole, o, start, d1, channels, cc);
  // A 16-bit sample times a power of two is exact: both kinds mix the same sound.
  if (!c.samples16.empty()) {
    const int16_t* s = c.samples16.data();
    return mixFrames(
        v, [s, cc](int64_t i, int ch) { return s[i * cc + ch] * AudioClip::kScale16; }, frames, p, whole, o, start, d1,
        channels, cc);
  }
  const float* s = c.samples.data();
  return mixFrames(
      v, [s, cc](int64_t i, int ch) { return s[i * cc + ch]; }, frames, p, whole, o, start, d1, channels, cc);
}

}  // namespace

void Mixer::configure(int sampleRate, int scheduleMargin) {
  std::lock_guard lock(mutex_);
  rate_ = sampleRate > 0 ? sampleRate : 44100;
  margin_ = std::max(0, scheduleMargin);
}

void Mixer::reset() {
  std::lock_guard lock(mutex_);
  for (auto& v : active_) {
    v->state = Voice::Stopped;
    v->active = false;
  }
  active_.clear();
  rendered_ = 0;
  latchedFrame_ = -1;
  latchedBase_ = 0;
  latchedTime_ = -1;
  clock_.reset(rate_);
}

void Mixer::render(float* out, int frames, int channels, double heardFrame, double at) {
  std::lock_guard lock(mutex_);
  if (frames < 0) frames = 0;
  if (out) std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
  int64_t d0 = rendered_, d1 = rendered_ + frames;
  for (size_t i = 0; i < active_.size();) {
    if (renderVoice(*active_[i], out, d0, d1, channels)) {
      active_[i]->active = false;
      active_.erase(active_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  rendered_ = d1;
  clock_.report(heardFrame, at);
}

int64_t Mixer::framesRendered() const {
  std::lock_guard lock(mutex_);
  return rendered_;
}

int Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(active_.size());
}

// Starts scheduled in one engine frame count from one base, so their offsets are exact even when the device
// mixes between two calls; the margin keeps the base ahead of what the device may already be mixing. A start
// that the mix has already passed moves to the next frame mixed: a sound never loses its head.
int64_t Mixer::startFrameLocked(double delaySeconds, double now, double* startTime) {
  long frame = Time::frameCount();
  if (frame != latchedFrame_) {
    latchedFrame_ = frame;
    latchedBase_ = rendered_ + margin_;
    latchedTime_ = now;
  }
  double delay = std::isfinite(delaySeconds) ? std::max(0.0, delaySeconds) : 0.0;
  // The latched frame was not mixed yet at the latch, so the start cannot be heard before latch + delay.
  if (startTime) *startTime = latchedTime_ >= 0 ? latchedTime_ + delay : -1;
  return std::max<int64_t>(latchedBase_ + std::llround(delay * rate_), rendered_);
}

void Mixer::activateLocked(const std::shared_ptr<Voice>& v) {
  if (v->active) return;
  v->active = true;
  active_.push_back(v);
}

void Mixer::play(const std::shared_ptr<Voice>& v, std::shared_ptr<const AudioClip> clip, double delaySeconds,
                 double now) {
  std::lock_guard lock(mutex_);
  if (!clip) {
    v->state = Voice::Stopped;
    return;
  }
  v->startFrame = startFrameLocked(delaySeconds, now, &v->startTime);
  v->startPos = 0;
  v->startTimePos = 0;
  v->step = clip->sampleRate > 0 ? static_cast<double>(clip->sampleRate) / rate_ : 1.0;
  v->clip = std::move(clip);
  v->delayLeft = 0;
  v->state = Voice::Playing;
  activateLocked(v);
}

void Mixer::stop(const std::shared_ptr<Voice>& v) {
  std::lock_guard lock(mutex_);
  v->state = Voice::Stopped;
  v->startPos = 0;
}

void Mixer::pause(const std::shared_ptr<Voice>& v, double now) {
  std::lock_guard lock(mutex_);
  if (v->state != Voice::Playing) return;
  double h = heardLocked(now, true);
  VoiceHeard at = boundedLocked(*v, h, now);
  if (!at.playing) return;  // already over
  double left = static_cast<double>(v->startFrame) - h;
  v->delayLeft = left > 0 ? std::llround(left) : 0;
  // Resume from what was heard, not from what was mixed ahead of it.
  v->startPos = at.pos;
  v->state = Voice::Paused;
}

void Mixer::unpause(const std::shared_ptr<Voice>& v, double now) {
  std::lock_guard lock(mutex_);
  if (v->state != Voice::Paused) return;
  v->startFrame = startFrameLocked(static_cast<double>(v->delayLeft) / rate_, now, &v->startTime);
  v->startTimePos = v->startPos;
  v->delayLeft = 0;
  v->state = Voice::Playing;
  activateLocked(v);
}

void Mixer::setParams(const std::shared_ptr<Voice>& v, float volume, bool loop) {
  std::lock_guard lock(mutex_);
  v->volume = volume;
  if (v->loop == loop) return;
  if (v->state == Voice::Playing && v->clip && v->clip->frames() > 0) {
    if (loop && !v->active) return;  // the clip has been mixed to its end: it stays over
    // Carry on from where the mix is, on the new rule: a loop turned off ends at the end of this round.
    if (rendered_ > v->startFrame) {
      double len = static_cast<double>(v->clip->frames());
      double p = v->startPos + static_cast<double>(rendered_ - v->startFrame) * v->step;
      v->startPos = v->loop ? std::fmod(p, len) : p;
      v->startFrame = rendered_;
    }
  }
  v->loop = loop;
}

VoiceHeard Mixer::heardAtFrame(const Voice& v, double frame) {
  if (v.state == Voice::Stopped || !v.clip) return {};
  if (v.state == Voice::Paused) return {false, v.startPos};
  if (frame < static_cast<double>(v.startFrame)) return {true, v.startPos};
  double len = static_cast<double>(v.clip->frames());
  double p = v.startPos + (frame - static_cast<double>(v.startFrame)) * v.step;
  if (v.loop) return {true, len > 0 ? std::fmod(p, len) : 0};
  if (p >= len) return {false, len};
  return {true, p};
}

// Nobody hears a frame that has not been mixed: when the device stalls, the clock waits at the mix's end.
double Mixer::heardLocked(double t, bool isNow) {
  double cap = static_cast<double>(rendered_);
  return isNow ? clock_.heardNow(t, cap) : std::min(clock_.heardAt(t), cap);
}

double Mixer::heardFrame(double t, bool isNow) {
  std::lock_guard lock(mutex_);
  return heardLocked(t, isNow);
}

VoiceHeard Mixer::heard(const Voice& v, double t, bool isNow) {
  std::lock_guard lock(mutex_);
  return boundedLocked(v, heardLocked(t, isNow), t);
}

// The heard frame is a model of the device; whatever it says, a listener cannot have heard more of a voice
// than the time since its start allows.
VoiceHeard Mixer::boundedLocked(const Voice& v, double frame, double t) const {
  VoiceHeard h = heardAtFrame(v, frame);
  if (!h.playing || v.loop || v.state != Voice::Playing || v.startTime < 0) return h;
  double most = v.startTimePos + std::max(0.0, t - v.startTime) * rate_ * v.step;
  h.pos = std::min(h.pos, most);
  return h;
}

}  // namespace eng
