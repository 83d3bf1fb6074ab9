#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ui/Contrast.h"

using namespace eng;

namespace {

TEST(Contrast, RatiosAreThoseOfWcag) {
  struct Case {
    uint32_t a, b;
    float ratio;
  } cases[] = {
      {0xFF000000, 0xFFFFFFFF, 21.0f},  // black on white
      {0xFFFFFFFF, 0xFFFFFFFF, 1.0f},   // one colour
      {0xFF767676, 0xFFFFFFFF, 4.54f},  // the lightest grey that passes on white
      {0xFFF2F2F2, 0xFF1C1F2E, 14.6f},  // the palette's text on its card
      {0xFF9AA0B4, 0xFFFFFFFF, 2.62f},  // muted grey on white: the band screen's fault
  };
  for (const auto& c : cases) EXPECT_NEAR(Contrast::ratio(c.a, c.b), c.ratio, 0.05f) << std::hex << c.a;
  EXPECT_EQ(Contrast::needed(22, false), 4.5f);
  EXPECT_EQ(Contrast::needed(24, false), 3.0f);
  EXPECT_EQ(Contrast::needed(19, true), 3.0f);
}

TEST(Contrast, LettersAreMeasuredWhereTheyCoverThePicture) {
  // Four pixels: two covered by letters, one at an edge, one bare. The letters are white; the picture behind
  // is dark but bright under one of them.
  std::vector<uint32_t> behind{0xFF101010, 0xFFE0E0E0, 0xFF101010, 0xFF101010};
  std::vector<uint32_t> shown{0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF101010};
  std::vector<uint8_t> coverage{255, 255, 100, 0};
  EXPECT_NEAR(Contrast::ofLetters(shown, behind, coverage), Contrast::ratio(0xFFFFFFFF, 0xFFE0E0E0), 0.01f);
  EXPECT_EQ(Contrast::ofLetters(shown, behind, {0, 0, 0, 0}), 0.0f);
}

}  // namespace
