#include "engine/sys/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng::num {

float roundHalfEven(float v) { return std::nearbyint(v); }
int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

namespace {
std::string significant(double v, int digits, bool exponentForm) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string sci(buf, res.ptr);
  // Split mantissa and exponent of d.ddddde±XX.
  auto epos = sci.find('e');
  int exp = std::atoi(sci.c_str() + epos + 1);
  std::string mant = sci.substr(0, epos);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digitsOnly;
  for (char c : mant)
    if (c != '.') digitsOnly += c;
  while (digitsOnly.size() > 1 && digitsOnly.back() == '0') digitsOnly.pop_back();
  std::string out;
  if (exponentForm && (exp <= -5 || exp >= digits)) {
    out = digitsOnly.substr(0, 1);
    if (digitsOnly.size() > 1) out += "." + digitsOnly.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += e;
  } else if (exp < 0) {
    out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digitsOnly;
  } else {
    size_t intLen = static_cast<size_t>(exp) + 1;
    if (digitsOnly.size() <= intLen) {
      out = digitsOnly + std::string(intLen - digitsOnly.size(), '0');
    } else {
      out = digitsOnly.substr(0, intLen) + "." + digitsOnly.substr(intLen);
    }
  }
  return neg ? "-" + out : out;
}
}  // namespace

std::string formatGeneral(double v, int digits) { return significant(v, digits, true); }
std::string formatPlain(double v, int digits) { return significant(v, digits, false); }

std::string formatFixed(double v, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

std::string formatInt(long long v) { return std::to_string(v); }

namespace {
template <class T>
std::optional<T> parseWhole(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (*b == '+') ++b;
  T v{};
  auto res = std::from_chars(b, e, v);
  if (res.ec != std::errc() || res.ptr != e) return std::nullopt;
  return v;
}
}  // namespace

std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }
std::optional<long long> parseLong(std::string_view s) { return parseWhole<long long>(s); }
std::optional<float> parseFloat(std::string_view s) { return parseWhole<float>(s); }
std::optional<double> parseDouble(std::string_view s) { return parseWhole<double>(s); }

}  // namespace eng::num
