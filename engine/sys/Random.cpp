/*
 * Draws unit floats from one generator state shared by the whole program, or from a queue of
 * scripted values while it holds any. A scripted draw leaves the generator where it was, and
 * range() takes one value() for each result.
 */
#include "engine/sys/Random.h"

#include <algorithm>
#include <deque>

namespace eng {
namespace {
struct State {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
  std::deque<float> scripted;
  long draws = 0;
};
State& st() {
  static State s;
  return s;
}
uint32_t next() {
  State& s = st();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ (t ^ (t >> 8));
  return s.w;
}
}  // namespace

float Random::value() {
  State& s = st();
  ++s.draws;
  if (!s.scripted.empty()) {
    float v = s.scripted.front();
    s.scripted.pop_front();
    return std::clamp(v, 0.0f, 1.0f);
  }
  // 23 bits over a closed interval, so both ends can come up.
  return static_cast<float>(next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::range(float min, float max) {
  float u = value();
  if (u >= 1.0f) return max;
  if (u <= 0.0f) return min;
  float v = min + (max - min) * u;
  // Ordering the bounds lets min exceed max: range(5, 2) with a draw of 0.5 gives 3.5.
  return std::clamp(v, std::min(min, max), std::max(min, max));
}

void Random::seed(uint32_t seedValue) {
  State& s = st();
  s.x = seedValue ^ 0x6C078965u;
  s.y = s.x * 1812433253u + 1;
  s.z = s.y * 1812433253u + 1;
  s.w = s.z * 1812433253u + 1;
  // With all four words zero, next() would return zero forever.
  if ((s.x | s.y | s.z | s.w) == 0) s.w = 1;
  // Scripted values left over would otherwise be handed out before the seeded sequence.
  s.scripted.clear();
}

void Random::script(std::vector<float> unitDraws) {
  st().scripted.assign(unitDraws.begin(), unitDraws.end());
}
void Random::clearScript() { st().scripted.clear(); }
long Random::drawCount() { return st().draws; }

}  // namespace eng
