#pragma once
#include <string>
#include <vector>

#include "engine/sys/Vec.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RichText.h"

namespace eng {

class TextBase;

// How a label's text flows into its rectangle, in pixels from the rectangle's top left corner (y down):
// words wrap at its width, lines stand as the label's alignment asks, and a label with a smallest size
// shrinks until it fits. The window draws what this lays out and the label checks measure it, so both agree.
struct TextLayout {
  // A word with the spaces after it, in one face and colour.
  struct Piece {
    std::string text;
    FontFace face;
    Color color;
    float x = 0, y = 0;  // its left edge and the top of its line
    int w = 0;           // its width, trailing spaces included
    int lineH = 0;       // the height of its line: a piece stands at the bottom of its line
  };
  std::vector<Piece> pieces;
  int px = 0;     // the label's size as drawn, in pixels per em
  int lines = 0;  // lines laid out
  // The letters' extent: from the left of the widest line's text to its right, from the top of the first
  // line's glyphs to the bottom of the last line's. Empty (all zero) without text.
  UIRect ink;
  bool wide = false;  // a line wider than the rectangle
  bool tall = false;  // more lines than the rectangle holds

  bool fits() const { return !wide && !tall; }
  // The label in a rectangle of w x h pixels; `unitsPerPixel` maps its font sizes (canvas units) to pixels.
  // A label drawn on a picture of its own object keeps `padding` off its border.
  static TextLayout of(const TextBase& label, float w, float h, float unitsPerPixel,
                       FontMetrics& metrics = FontMetrics::current());
  // The room letters leave to the edge of the card they stand on: its border and a little air (12 canvas
  // units), less on a small card (a key cap, a pill). In pixels for a card of w x h pixels.
  static float padding(float w, float h, float unitsPerPixel);
  // The runs a label draws: a rich label's markup cut into styles, an empty input field's placeholder dimmed.
  static std::vector<RichText::Run> runsOf(const TextBase& label);

 private:
  static TextLayout fitted(const TextBase& label, float w, float h, float unitsPerPixel, FontMetrics& metrics);
};

}  // namespace eng
