#include <gtest/gtest.h>

#include <string>

#include "engine/ui/FontMetrics.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace eng;

namespace {
// Letters half an em wide (a bold one a pixel more), lines of 1.25 em with the letters in their bottom em;
// blanks have no ink.
class BlockMetrics : public FontMetrics {
 public:
  int width(const std::string& s, const FontFace& f) override {
    return static_cast<int>(s.size()) * (f.px / 2 + (f.bold ? 1 : 0));
  }
  int lineHeight(const FontFace& f) override { return f.px * 5 / 4; }
  Band inkOf(const std::string& s, const FontFace& f) override {
    if (s.find_first_not_of(' ') == std::string::npos) return {};
    return {lineHeight(f) - f.px, lineHeight(f)};
  }
  std::u32string lacking(const std::string&, const FontFace&) override { return {}; }
};

TextLayout lay(const TextBase& t, float w, float h, float upp = 1) {
  BlockMetrics m;
  return TextLayout::of(t, w, h, upp, m);
}

TEST(TextLayout, WordsWrapAtTheWidthAndLinesStandAsTheAlignmentSays) {
  Text t;
  t.fontSize = 20;  // letters 10 px wide, lines 25 px
  t.text = "PERFECT : 163";
  struct Case {
    int alignment;
    float w, h;
    int lines;
    UIRect ink;
    bool wide, tall;
  } cases[] = {
      {4, 200, 30, 1, {35, 7.5f, 165, 27.5f}, false, false},  // "PERFECT : 163" is 130 wide, centred
      {0, 200, 30, 1, {0, 5, 130, 25}, false, false},         // top left
      {8, 200, 30, 1, {70, 10, 200, 30}, false, false},       // bottom right
      {3, 100, 30, 2, {0, -5, 90, 40}, false, true},          // "PERFECT : " and "163": two lines in one line's room
      {3, 60, 80, 2, {0, 20, 70, 65}, true, false},           // "PERFECT" alone is wider than the label
  };
  for (const auto& c : cases) {
    t.alignment = c.alignment;
    TextLayout l = lay(t, c.w, c.h);
    SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " in " << c.w << "x" << c.h);
    EXPECT_EQ(l.lines, c.lines);
    EXPECT_EQ(l.ink, c.ink);
    EXPECT_EQ(l.wide, c.wide);
    EXPECT_EQ(l.tall, c.tall);
    EXPECT_EQ(l.px, 20);
  }
  // A line break starts a line; the pieces keep their places.
  t.text = "A\nBB";
  t.alignment = 0;
  TextLayout l = lay(t, 200, 60);
  EXPECT_EQ(l.lines, 2);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.pieces[1].text, "BB");
  EXPECT_EQ(l.pieces[1].y, 25);
  EXPECT_EQ(l.pieces[1].lineH, 25);
}

TEST(TextLayout, ALabelWithASmallestSizeShrinksToTheLargestSizeThatFits) {
  Text t;
  t.fontSize = 20;
  t.text = "WWWWWWWWWWWWWWWWWWWWWWWW";  // 24 letters: 240 px at 20
  t.minFontSize = 8;
  TextLayout l = lay(t, 130, 30);
  EXPECT_EQ(l.px, 11);  // letters of 5 px: 120 wide; at 12 px they would be 144
  EXPECT_TRUE(l.fits());
  t.minFontSize = 14;  // not small enough: drawn at its smallest, still too wide
  l = lay(t, 130, 30);
  EXPECT_EQ(l.px, 14);
  EXPECT_TRUE(l.wide);
  t.minFontSize = 0;  // no shrinking
  EXPECT_EQ(lay(t, 130, 30).px, 20);
  // Sizes are canvas units: at two pixels per unit the label is laid out at twice its size.
  t.text = "OK";
  EXPECT_EQ(lay(t, 400, 60, 0.5f).px, 40);
  // The runs of rich text shrink with it.
  RichText r;
  r.fontSize = 20;
  r.minFontSize = 10;
  r.text = "<size=40>AB</size>CDEFGH";  // 2 * 20 + 6 * 10 = 100 at full size
  l = lay(r, 50, 30);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.px, 10);
  EXPECT_EQ(l.pieces[0].face.px, 20);
  EXPECT_EQ(l.pieces[1].face.px, 10);
}

// The fonts read without a window: a wide letter is wider than a narrow one, a line a little over an em.
TEST(FontMetrics, TheFontsAreMeasuredWithoutAWindow) {
  FontMetrics& m = FontMetrics::current();
  FontFace body{28};
  if (m.width("W", body) == 0) GTEST_SKIP() << "no DejaVu fonts here";
  EXPECT_GT(m.width("WWWW", body), 3 * m.width("iiii", body));
  EXPECT_GT(m.width("Bold", {28, true}), m.width("Bold", body));
  EXPECT_NEAR(m.lineHeight(body), 33, 2);
  auto band = m.inkOf("Hg", body);
  EXPECT_GT(band.top, 0);
  EXPECT_LE(band.bottom, m.lineHeight(body));
  EXPECT_NEAR(band.bottom - band.top, 28, 3);  // capitals to descenders: about an em
  auto low = m.inkOf("ace", body);
  EXPECT_GT(low.top, band.top + 3);        // short letters reach neither the capitals
  EXPECT_LT(low.bottom, band.bottom - 3);  // nor the descenders
  EXPECT_EQ(m.inkOf("  ", body).bottom, 0);
}

}  // namespace
