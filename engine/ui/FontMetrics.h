#pragma once
#include <string>

namespace eng {

// One face at one size: what a run of a label is drawn in.
struct FontFace {
  int px = 24;  // pixels per em
  bool bold = false, italic = false, display = false;
};

// What laying out a label needs of its fonts, in pixels. The window's backend measures with the fonts it
// draws with; without one (tests, tools) the same font files are read with FreeType, so a label that does not
// fit is found without a window.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // The width of a text on one line, as drawn.
  virtual int width(const std::string& utf8, const FontFace& face) = 0;
  // The height of one line, from the top of one to the top of the next.
  virtual int lineHeight(const FontFace& face) = 0;
  // Where the glyphs of a text lie in a line's box (from its top, y down): from the top of the highest to
  // the bottom of the lowest ("ace" reaches neither the capitals nor the descenders). (0, 0) for blanks.
  struct Band {
    int top = 0, bottom = 0;
  };
  virtual Band inkOf(const std::string& utf8, const FontFace& face) = 0;
  // The letters of a text the face has no glyph for, each once, in the order they come: they are drawn as
  // boxes. Control characters draw nothing and are never lacking.
  virtual std::u32string lacking(const std::string& utf8, const FontFace& face) = 0;
  // The letters of a text that one of the faces labels are drawn in lacks (DejaVu Sans in its cuts, the
  // display face): a text that may stand in any label, such as a name a player chose, must have none.
  static std::u32string lackingInSomeFace(const std::string& utf8);
  // Whether a letter is a control character, which no face draws (a tab, a line break).
  static bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

  // The metrics labels are laid out with: the backend's, else those read with FreeType.
  static FontMetrics& current();
  // A backend's metrics while it runs (null: back to FreeType's). The caller keeps them alive.
  static void install(FontMetrics* metrics);
  // The font file of a face: DejaVu Sans (fonts-dejavu-core) in its cuts; the display face of titles is
  // Bebas Neue (fonts-bebas-neue), for which DejaVu Sans Bold stands in where it is missing.
  static std::string fileOf(bool bold, bool italic);
  static const char* displayFile();
};

}  // namespace eng
