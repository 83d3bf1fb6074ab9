#pragma once
#include <cstdint>
#include <vector>

namespace eng {

// Text contrast as WCAG 2.1 measures it, on rendered pixels (ARGB words; alpha is ignored).
struct Contrast {
  // The relative luminance of a colour: its sRGB channels made linear, weighted by the eye's sensitivity.
  static float luminance(uint32_t argb);
  // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
  static float ratio(uint32_t a, uint32_t b);
  // What a label needs: 4.5:1, or 3:1 for large text (24 px and more, or 18.66 px and more in bold).
  static float needed(float sizePx, bool bold);

  // The contrast of letters on a rendered picture. `shown` is the picture, `behind` the same picture drawn
  // without the letters, `coverage` how much of each pixel the letters cover (0..255); all of one size.
  // Over the pixels the letters cover (nearly) fully, the ratio of shown to behind, the tenth of them that
  // stand on the worst ground: letters partly over a bright spot count. 0 when the letters cover no pixel.
  static float ofLetters(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& behind,
                         const std::vector<uint8_t>& coverage);
};

}  // namespace eng
