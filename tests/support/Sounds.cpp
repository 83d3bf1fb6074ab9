/*
 * Gives audio tests the source of an instantiated template and a measure of how strongly one
 * frequency sounds in part of a clip.
 */
#include "tests/support/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"

namespace rdtest {

eng::Ref<eng::AudioSource> soundOf(const std::string& templatePath) {
  auto t = eng::Resources::load(templatePath);
  if (!t) return {};
  auto obj = eng::Resources::instantiate(*t);
  return obj ? obj->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>{};
}

double power(const eng::AudioClip& c, double from, double seconds, double freq) {
  auto a = static_cast<int64_t>(from * c.sampleRate), n = static_cast<int64_t>(seconds * c.sampleRate);
  double k = 2 * std::cos(2 * M_PI * freq / c.sampleRate), s1 = 0, s2 = 0;
  // A stretch reaching outside the clip is cut to the frames it has.
  for (int64_t i = std::max<int64_t>(a, 0); i < std::min<int64_t>(a + n, c.frames()); ++i) {
    double s0 = c.sample(static_cast<size_t>(i)) + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Not divided by the length, so only stretches of equal length and sample rate compare directly.
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

}  // namespace rdtest
