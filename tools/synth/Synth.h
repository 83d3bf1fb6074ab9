#pragma once
#include <cstdint>
#include <vector>

// Small sound-making kit for the game's generated audio: one mono track and the voices drawn into it.
namespace synth {

constexpr int kRate = 22050;

// A fixed-seed generator, so every build makes the same files.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : s_(seed ? seed : 1) {}
  float next() {  // uniform in [-1, 1)
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t s_;
};

class Track {
 public:
  explicit Track(double seconds);
  std::vector<float> samples;
  int64_t at(double seconds) const;

  // Adds a ready-made sound at a time (what falls past the end is cut off).
  void mix(const std::vector<float>& sound, double seconds, float gain = 1);
  // A sine with an attack, a hold and an exponential decay.
  void tone(double seconds, double freq, double hold, double decay, float gain);
  // Scales the whole track so that its loudest sample is `peak`.
  void normalise(float peak = 0.9f);
};

// Ready-made sounds (mono, kRate).
std::vector<float> kick();
std::vector<float> hat(uint32_t seed);
std::vector<float> stick();
std::vector<float> click();
// A plucked string (Karplus-Strong) of `seconds`.
std::vector<float> pluck(double freq, double seconds, uint32_t seed);
// A crowd: band-limited noise with a slow envelope and voices gliding in it; `boo` is low and moaning.
std::vector<float> crowd(double seconds, bool boo, uint32_t seed);
std::vector<float> buzz();

}  // namespace synth
