#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "tests/support/Fixtures.h"

namespace audiotest {

// A device the test drives by hand: its clock is set by the test, and each buffer it pulls is kept.
// The listener hears a buffer `latency` frames after the end of its mixing (0: at once).
class ManualDevice : public eng::AudioDevice {
 public:
  ManualDevice(int rate, int margin, int latency) : rate_(rate), margin_(margin), latency_(latency) {}
  int sampleRate() const override { return rate_; }
  int scheduleMargin() const override { return margin_; }
  double now() const override { return *clock_; }
  void reset() override {}

  // Mixes one buffer at moment `at`, reporting the heard frame as end of mix minus the latency.
  void pull(int frames, double at) {
    std::vector<float> buf(frames);
    eng::Mixer& m = eng::Audio::mixer();
    double heard = static_cast<double>(m.framesRendered() + frames - latency_);
    m.render(buf.data(), frames, 1, heard, at);
    out.insert(out.end(), buf.begin(), buf.end());
  }
  // The first output frame with a sample above the threshold, or -1.
  long firstSound(long from = 0, float threshold = 1e-4f) const {
    for (size_t i = static_cast<size_t>(from); i < out.size(); ++i)
      if (std::fabs(out[i]) > threshold) return static_cast<long>(i);
    return -1;
  }

  std::shared_ptr<double> clock_ = std::make_shared<double>(0);
  std::vector<float> out;

 private:
  int rate_, margin_, latency_;
};

// A constant clip: every sample `level`, so its first frame is easy to find in the output.
inline std::shared_ptr<eng::AudioClip> dcClip(double seconds, int rate = 44100, float level = 0.5f) {
  return eng::AudioClip::fromSamples(std::vector<float>(static_cast<size_t>(std::llround(seconds * rate)), level), rate,
                                     1, "dc");
}
// A ramp: sample i is i / frames, so an output sample tells which clip frame it came from.
inline std::shared_ptr<eng::AudioClip> rampClip(int frames, int rate = 44100) {
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / frames;
  return eng::AudioClip::fromSamples(std::move(s), rate, 1, "ramp");
}

// A fresh headless engine on the null device, with a source on an object of the scene.
class AudioTest : public rdtest::EngineTest {
 protected:
  void TearDown() override {
    eng::Audio::setDevice(nullptr);
    rdtest::EngineTest::TearDown();
  }
  eng::Ref<eng::AudioSource> makeSource(std::shared_ptr<eng::AudioClip> clip, bool loop = false) {
    auto obj = eng::Object::create("sound");
    auto src = obj->addComponent<eng::AudioSource>();
    src->clip = std::move(clip);
    src->loop = loop;
    return src;
  }
};

}  // namespace audiotest
