#pragma once
#include <cstdint>
#include <vector>

namespace eng {

// The one random source of the game. Tests seed it, or script the unit draws it hands out.
class Random {
 public:
  // A float drawn uniformly between min and max, both included (max comes up on a unit draw of exactly 1).
  static float range(float min, float max);
  // A float drawn uniformly between 0 and 1, both included.
  static float value();
  static void seed(uint32_t s);
  // The next draws use these unit values (each within 0..1) before going back to the generator.
  static void script(std::vector<float> unitDraws);
  static void clearScript();
  static long drawCount();
};

}  // namespace eng
