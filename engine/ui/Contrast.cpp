#include "engine/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Contrast::luminance(uint32_t argb) {
  auto linear = [](uint32_t c) {
    float v = static_cast<float>(c & 0xFF) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(argb >> 16) + 0.7152f * linear(argb >> 8) + 0.0722f * linear(argb);
}

float Contrast::ratio(uint32_t a, uint32_t b) {
  float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float Contrast::needed(float sizePx, bool bold) { return sizePx >= 24 || (bold && sizePx >= 18.66f) ? 3.0f : 4.5f; }

float Contrast::ofLetters(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& behind,
                          const std::vector<uint8_t>& coverage) {
  size_t n = std::min({shown.size(), behind.size(), coverage.size()});
  uint8_t most = 0;
  for (size_t i = 0; i < n; ++i) most = std::max(most, coverage[i]);
  // The letters' own colour shows where they cover a pixel whole; the thin strokes of small letters may
  // cover none whole, and then the best covered ones stand for them.
  const int full = std::max(128, most * 15 / 16);
  std::vector<float> ratios;
  for (size_t i = 0; i < n; ++i)
    if (coverage[i] >= full) ratios.push_back(ratio(shown[i], behind[i]));
  if (ratios.empty()) return 0;
  auto tenth = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 10);
  std::nth_element(ratios.begin(), tenth, ratios.end());
  return *tenth;
}

}  // namespace eng
