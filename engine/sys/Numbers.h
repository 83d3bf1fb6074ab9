#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng::num {

// Rounding to a whole number sends an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float roundHalfEven(float v);
int roundToInt(float v);

// Decimal texts, independent of the machine's locale.
// General format with `digits` significant digits, as a C#-style "G7": shortest form, no trailing zeros,
// exponent form ("1E+07", "1E-05") when the exponent is -5 or below, or at least `digits`.
std::string formatGeneral(double v, int digits = 7);
// The same digits, always written out in full: 12345678 -> "12345680", 0.00000025 -> "0.00000025".
std::string formatPlain(double v, int digits = 7);
// A fixed number of decimals ("0.0" -> formatFixed(v, 1)), halves away from zero as printf does.
std::string formatFixed(double v, int decimals);
std::string formatInt(long long v);

// Whole-text parsers: the entire text must be the number (no spaces, no trailing characters).
std::optional<int> parseInt(std::string_view s);
std::optional<long long> parseLong(std::string_view s);
std::optional<float> parseFloat(std::string_view s);
std::optional<double> parseDouble(std::string_view s);

}  // namespace eng::num
