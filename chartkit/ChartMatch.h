#pragma once
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "engine/sys/Numbers.h"

// Reading the numbers that sheets state, and matching computed values against them.
namespace chartmatch {

// What an unreadable beat reads as: far below every beat, so it matches none.
inline constexpr float kNone = -1e9f;

inline float beatOf(const std::string& t) { return eng::num::parseFloat(t).value_or(kNone); }
inline int intOf(const std::string& t) { return eng::num::parseInt(t).value_or(-1); }
// A value as messages and the data write it: seven significant digits.
inline std::string text(double v) { return eng::num::formatGeneral(v, 7); }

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

// Whether two values read the same at so many significant digits.
inline bool readAlike(double value, double stated, int digits) {
  return eng::num::formatGeneral(value, digits) == eng::num::formatGeneral(stated, digits);
}
// A computed value matches a stated number when both read the same at the stated digits, rounded once.
inline bool matchesDirectly(double value, const std::string& stated) {
  auto s = eng::num::parseDouble(stated);
  return s && readAlike(value, *s, digitsOf(stated));
}
// The same, the stated number read as a beat (in single precision), as the generator reads it.
inline bool matchesAsBeat(double value, const std::string& stated) {
  return readAlike(value, beatOf(stated), digitsOf(stated));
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

// "24" or "24+4": the row counts of an item.
inline std::set<int> rowGroup(const std::string& t) {
  std::set<int> out;
  std::stringstream ss(t);
  for (std::string p; std::getline(ss, p, '+');) out.insert(intOf(p));
  return out;
}
// "4-24": a stretch of beats (a lone beat: from and to alike; a leading "-" is a sign).
inline std::pair<float, float> rangeOf(const std::string& t) {
  auto d = t.find('-', 1);
  if (d == std::string::npos) return {beatOf(t), beatOf(t)};
  return {beatOf(t.substr(0, d)), beatOf(t.substr(d + 1))};
}

}  // namespace chartmatch
