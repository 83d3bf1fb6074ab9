/*
 * Turns floats into display text, rounds them to a number of decimals and picks random indices.
 */
#include "core/Numbers.h"

#include <cmath>

#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"

namespace {
std::string padded(long long v, bool pad) {
  std::string s = std::to_string(v);
  if (pad && s.size() < 3) s.insert(0, 3 - s.size(), '0');
  return s;
}
}  // namespace

// 1005000 splits into 1, 5 and 0, and padding the later groups gives 1,005,000. For a negative
// value both floors are below zero, so no group is split off.
std::string Numbers::format(float val) {
  // Rounded first, so a fraction that rounds up carries into the next group (999.6 -> 1,000).
  val = eng::num::roundHalfEven(val);
  std::string text;
  float m = std::floor(val / 1000000);
  if (m > 0) {
    text += padded(static_cast<long long>(m), false) + ",";
    val -= m * 1000000;
  }
  float k = std::floor(val / 1000);
  if (m > 0 || k > 0) {
    text += padded(static_cast<long long>(k), !text.empty()) + ",";
    val -= k * 1000;
  }
  text += padded(static_cast<long long>(eng::num::roundHalfEven(val)), !text.empty());
  return text;
}

int Numbers::randomIndex(int count) {
  if (count < 1) count = 1;
  // For a count of 3 the upper bound is 2.99, so the floor is at most 2. With a very large count,
  // float precision can round the bound back up to count, which the next line catches.
  int i = static_cast<int>(std::floor(eng::Random::range(0, static_cast<float>(count) - 0.01f)));
  return i >= count ? 0 : i;
}

float Numbers::roundDecimals(float val, int decimals) {
  float f = std::pow(10.0f, static_cast<float>(decimals));
  return eng::num::roundHalfEven(val * f) / f;
}

std::string Numbers::formatSeconds(float seconds) {
  float minutes = std::floor(seconds / 60);
  long long rest = static_cast<long long>(eng::num::roundHalfEven(seconds - minutes * 60));
  long long mins = static_cast<long long>(minutes);
  // 59.7 seconds rounds to 60, which must carry into the minutes: 1:00, not 0:60.
  if (rest == 60) return std::to_string(mins + 1) + ":00";
  return std::to_string(mins) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}
