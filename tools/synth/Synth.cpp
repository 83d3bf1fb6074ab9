/*
 * Makes mono sound as float samples at kRate. A Track is a buffer of fixed length that mix and
 * tone add into, and the free functions return short sample vectors that can be handed to mix.
 * Sums are not limited while sounds pile up, so normalise belongs after the last one. Noise is
 * seeded from an argument or a constant, so the same call gives the same samples.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {
constexpr double kTau = 6.283185307179586;
// A negative length counts as none, and a part of a sample is dropped: 0.035 s is 771.75 samples,
// so 771.
size_t frames(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate); }
}  // namespace

Track::Track(double seconds) : samples(frames(seconds), 0.0f) {}

// Signed on purpose: a time before the track gives a negative index, which mix and tone need to
// skip the right number of samples.
int64_t Track::at(double seconds) const { return static_cast<int64_t>(std::llround(seconds * kRate)); }

// A sound may begin before the track: at -0.1 s its first 2205 samples are skipped and the rest
// lands from sample 0.
void Track::mix(const std::vector<float>& sound, double seconds, float gain) {
  int64_t start = at(seconds);
  for (size_t i = 0; i < sound.size(); ++i) {
    int64_t j = start + static_cast<int64_t>(i);
    if (j < 0) continue;
    if (j >= static_cast<int64_t>(samples.size())) break;
    samples[static_cast<size_t>(j)] += sound[i] * gain;
  }
}

void Track::tone(double seconds, double freq, double hold, double decay, float gain) {
  int64_t start = at(seconds);
  // The fall is cut after four decay constants, when about 2% of the level is left.
  auto n = static_cast<int64_t>(frames(hold + decay * 4));
  // The ramp takes 88 samples, so that the tone does not start with a click. It is tested before
  // the hold, so a shorter hold still gets the whole ramp.
  auto attack = static_cast<int64_t>(0.004 * kRate);
  auto holdEnd = static_cast<int64_t>(hold * kRate);
  // Sines by rotation and the decay by a constant factor: a song has thousands of notes.
  double c1 = std::cos(kTau * freq / kRate), s1 = std::sin(kTau * freq / kRate);
  // Double-angle formulas give the octave's rotation from the first one without more trigonometry.
  double c2 = c1 * c1 - s1 * s1, s2 = 2 * s1 * c1;
  double x1 = 1, y1 = 0, x2 = 1, y2 = 0;
  double fall = std::exp(-1.0 / (decay * kRate)), env = 1;
  int64_t end = std::min<int64_t>(start + n, static_cast<int64_t>(samples.size()));
  for (int64_t j = std::max<int64_t>(start, 0); j < end; ++j) {
    int64_t i = j - start;
    double a = i < attack ? static_cast<double>(i) / attack : i < holdEnd ? 1.0 : (env *= fall);
    // A touch of the octave makes it a note rather than a test tone.
    samples[static_cast<size_t>(j)] += static_cast<float>((y1 + 0.3 * y2) * a * gain);
    // Both new coordinates come from the old pair, so neither may be stored before both are worked
    // out.
    double nx1 = x1 * c1 - y1 * s1, ny1 = x1 * s1 + y1 * c1;
    double nx2 = x2 * c2 - y2 * s2, ny2 = x2 * s2 + y2 * c2;
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  }
}

void Track::normalise(float peak) {
  float m = 0;
  for (float s : samples) m = std::max(m, std::fabs(s));
  // A silent or empty track has no peak to divide by and stays as it is.
  if (m <= 0) return;
  float k = peak / m;
  for (float& s : samples) s *= k;
}

std::vector<float> kick() {
  std::vector<float> s(frames(0.18));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 50 + 90 * std::exp(-t / 0.03);  // the pitch drops as in a drum
    // The phase is summed step by step because the pitch changes, from 140 Hz at the start towards
    // 50 Hz.
    phase += kTau * f / kRate;
    s[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.06));
  }
  return s;
}

std::vector<float> hat(uint32_t seed) {
  Noise n(seed);
  std::vector<float> s(frames(0.05));
  float prev = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float x = n.next();
    float hi = x - prev;  // first difference: only the hiss is left
    prev = x;
    s[i] = static_cast<float>(hi * 0.5 * std::exp(-t / 0.012));
  }
  return s;
}

std::vector<float> stick() {
  Noise n(7);
  std::vector<float> s(frames(0.09));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double body = std::sin(kTau * 1850 * t) + 0.6 * std::sin(kTau * 2730 * t);
    s[i] = static_cast<float>((body * 0.7 + n.next() * 0.3 * std::exp(-t / 0.004)) * std::exp(-t / 0.018));
  }
  return s;
}

std::vector<float> click() {
  Noise n(3);
  std::vector<float> s(frames(0.035));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>((std::sin(kTau * 2400 * t) * 0.8 + n.next() * 0.2) * std::exp(-t / 0.006));
  }
  return s;
}

std::vector<float> buzz() {
  std::vector<float> s(frames(0.25));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Two saws 6.5 Hz apart beat against each other, which makes the sound rough.
    double saw = 2 * std::fmod(t * 110, 1.0) - 1 + (2 * std::fmod(t * 116.5, 1.0) - 1);
    s[i] = static_cast<float>(saw * 0.35 * std::exp(-t / 0.08));
  }
  return s;
}

std::vector<float> pluck(double freq, double seconds, uint32_t seed) {
  Noise n(seed);
  // The ring holds one wave, 50 samples at 440 Hz, and at least two so that there is a neighbour
  // to average with.
  size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / freq));
  std::vector<float> ring(period);
  for (float& r : ring) r = n.next();
  std::vector<float> s(frames(seconds));
  size_t k = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t next = (k + 1) % period;
    float v = ring[k];
    // The two weights sum to 0.996, a little under 1, so even a constant offset in the ring dies
    // away.
    ring[k] = 0.498f * (ring[k] + ring[next]);  // averaging damps the string, highs first
    s[i] = v;
    k = next;
  }
  return s;
}

std::vector<float> crowd(double seconds, bool boo, uint32_t seed) {
  Noise n(seed);
  std::vector<float> s(frames(seconds));
  // Low-passed noise: the murmur of many people.
  float lp = 0, lp2 = 0;
  // A smaller step follows the noise more slowly, which leaves the booing deeper than the cheer.
  const float a = boo ? 0.05f : 0.15f;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    lp += a * (n.next() - lp);
    lp2 += a * (lp - lp2);
    double env = std::min(1.0, t / 0.4) * std::min(1.0, (seconds - t) / 0.8);
    s[i] = static_cast<float>(lp2 * 3.0 * env);
  }
  // Single voices: whoops gliding up for a cheer, moans falling for booing.
  for (int v = 0; v < 14; ++v) {
    // A voice lasts at most 1.1 s, so starting 1.2 s before the end or earlier lets it finish: in
    // 4 s the last start is 2.8 and the last end 3.9.
    double start = (n.next() * 0.5 + 0.5) * (seconds - 1.2);
    double len = 0.5 + (n.next() * 0.5 + 0.5) * 0.6;
    double f0 = boo ? 150 + 40 * n.next() : 500 + 200 * n.next();
    double glide = boo ? -0.25 : 0.6;
    double phase = 0;
    size_t from = frames(start), count = frames(len);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      // Over its length a cheer voice rises to 1.6 times its first pitch (500 to 800 Hz) and a
      // booing one falls to 0.75 (150 to 112.5 Hz), with a 2% vibrato.
      double f = f0 * (1 + glide * t / len) * (1 + 0.02 * std::sin(kTau * 5.5 * t));
      phase += kTau * f / kRate;
      // Half a sine wave, zero at both ends, so voices come and go without a click.
      double env = std::sin(3.14159265 * t / len);
      double voice = std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
      s[from + i] += static_cast<float>(voice * env * 0.12);
    }
  }
  return s;
}

}  // namespace synth
