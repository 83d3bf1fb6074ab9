#pragma once
#include <cmath>
#include <string>

#include "engine/sys/Numbers.h"

namespace chartmatch {

// Significant digits that a number text gives.
inline int digitsOf(const std::string& t) {
  int n = 0;
  bool lead = true;
  for (char c : t) {
    if (c < '0' || c > '9') continue;
    if (lead && c == '0') continue;
    lead = false;
    ++n;
  }
  return n < 1 ? 1 : n;
}

// A computed value matches a stated number when both read the same at the stated digits, rounded directly or
// (as a time read off its seven-digit form and rounded half up, 223.9025 for "223.903") in two steps.
inline bool matchesStated(double value, const std::string& stated) {
  auto s = eng::num::parseDouble(stated);
  if (!s) return false;
  int d = digitsOf(stated);
  std::string want = eng::num::formatGeneral(*s, d);
  if (eng::num::formatGeneral(value, d) == want) return true;
  double seven = eng::num::parseDouble(eng::num::formatGeneral(value, 7)).value_or(value);
  if (seven == 0) return false;
  double scale = std::pow(10.0, d - 1 - static_cast<int>(std::floor(std::log10(std::fabs(seven)))));
  double halfUp = std::copysign(std::floor(std::fabs(seven) * scale + 0.5 + 1e-9), seven) / scale;
  return eng::num::formatGeneral(halfUp, d) == want;
}

}  // namespace chartmatch
