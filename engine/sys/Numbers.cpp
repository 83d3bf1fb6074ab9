/*
 * Turns numbers into text and back with to_chars and from_chars, which ignore the locale. Both
 * significant-digit formats share one routine that lets to_chars round, then lays out the digits
 * itself; the parsers share one template.
 */
#include "engine/sys/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng::num {

float roundHalfEven(float v) { return std::nearbyint(v); }
// The rounded value must fit an int, as the cast is undefined otherwise.
int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

namespace {
std::string significant(double v, int digits, bool exponentForm) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Also catches negative zero, which would otherwise print as "-0".
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  // d.ddddde±XX: the digits without the point, and the exponent. No heap work but the result: beats are
  // written by the thousand.
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  bool neg = sci.front() == '-';
  if (neg) sci.remove_prefix(1);
  size_t epos = sci.find('e');
  int exp = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over.
  std::from_chars(sci.data() + epos + (sci[epos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  char digitBuf[64];
  size_t n = 0;
  for (char c : sci.substr(0, epos))
    if (c != '.') digitBuf[n++] = c;
  while (n > 1 && digitBuf[n - 1] == '0') --n;
  std::string_view ds(digitBuf, n);
  std::string out;
  if (neg) out += '-';
  // The exponent is taken after rounding: 9999999.6 with 7 digits has become 1.000000e+07, so it
  // prints as "1E+07".
  if (exponentForm && (exp <= -5 || exp >= digits)) {
    out += ds.front();
    if (n > 1) {
      out += '.';
      out += ds.substr(1);
    }
    char e[16];
    int len = std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out.append(e, static_cast<size_t>(len));
  } else if (exp < 0) {
    out += "0.";
    // 0.00125 has digits "125" and exponent -3, so two zeros go before them.
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += ds;
  } else {
    // The exponent gives the length of the whole part: 1250 has digits "125" and length 4, so one
    // zero is added, while 12.5 has length 2 and is split after "12".
    size_t intLen = static_cast<size_t>(exp) + 1;
    if (n <= intLen) {
      out += ds;
      out.append(intLen - n, '0');
    } else {
      out += ds.substr(0, intLen);
      out += '.';
      out += ds.substr(intLen);
    }
  }
  return out;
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
  // from_chars rejects a leading plus, so one is skipped here; a lone "+" then fails as an empty
  // number.
  if (*b == '+') ++b;
  T v{};
  auto res = std::from_chars(b, e, v);
  // Catches overflow through ec and trailing text through ptr: "12a" stops at the "a" and gives
  // nothing.
  if (res.ec != std::errc() || res.ptr != e) return std::nullopt;
  return v;
}
}  // namespace

std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }
std::optional<long long> parseLong(std::string_view s) { return parseWhole<long long>(s); }
// As from_chars does, the floating-point parsers also accept "inf" and "nan", so a result need not
// be finite.
std::optional<float> parseFloat(std::string_view s) { return parseWhole<float>(s); }
std::optional<double> parseDouble(std::string_view s) { return parseWhole<double>(s); }

}  // namespace eng::num
