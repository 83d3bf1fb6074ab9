#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/Vec.h"

namespace canvas {

using eng::Color;
using eng::Vec2;

// A picture painted in software at build time (no window, no video driver) and saved as PNG: rounded
// shapes with soft edges, gradients and glows, and glyphs of four faces drawn with FreeType: colour
// pictures of Noto Color Emoji (its one bitmap strike, scaled), symbols of the Material Design icon font,
// the Bebas Neue display face and DejaVu Sans Bold. Coordinates are pixels, origin top left.
class Picture {
 public:
  enum Face { Emoji, Symbols, Display, Bold };

  Picture(int width, int height, Color clear = {0, 0, 0, 0});
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture(Picture&&) = default;
  Picture& operator=(Picture&&) = default;
  int width() const { return w_; }
  int height() const { return h_; }

  // A rectangle with corners of radius r, filled with a vertical blend from `top` to `bottom`.
  void rounded(float x0, float y0, float x1, float y1, float r, Color top, Color bottom);
  void rounded(float x0, float y0, float x1, float y1, float r, Color fill) { rounded(x0, y0, x1, y1, r, fill, fill); }
  // Its outline, `width` pixels wide, inside the shape.
  void outline(float x0, float y0, float x1, float y1, float r, float width, Color edge);
  // A soft round light: `c` at the centre fading out at `radius`; ry stretches it vertically.
  void glow(float cx, float cy, float radius, Color c, float ry = 0);
  // A beam of light from (x, y0) widening down to y1.
  void beam(float x, float y0, float y1, float topHalfWidth, float bottomHalfWidth, Color c);
  // The area inside closed outlines, soft-edged, with a vertical blend from `top` to `bottom` over their
  // bounds. Even-odd: an outline inside another cuts a hole. With `nonZero`, outlines that run the same way
  // add up instead, so overlapping pieces make one shape.
  void fill(const std::vector<std::vector<Vec2>>& outlines, Color top, Color bottom, bool nonZero = false);
  void fill(const std::vector<Vec2>& outline, Color c) { fill({outline}, c, c); }
  // Keeps only what lies inside the rectangle with corners of radius r; clears the rest.
  void clip(float x0, float y0, float x1, float y1, float r);
  // A line `width` wide through the points, with round joins and ends.
  void stroke(const std::vector<Vec2>& points, float width, Color c, bool closed = false);
  // One glyph centred on (cx, cy), `size` pixels high; a colour picture keeps its colours (tint scales its
  // alpha), a symbol or letter takes the tint. False when the face or the glyph is missing.
  bool glyph(Face face, char32_t code, float cx, float cy, float size, Color tint = {1, 1, 1, 1});
  // A line of text centred on (cx, cy) at `px` pixels, shrunk to fit `maxWidth` when given.
  bool text(Face face, const std::string& utf8, float cx, float cy, float px, Color c, float maxWidth = 0,
            bool shadow = false);
  // Width of a line of text at `px`.
  float textWidth(Face face, const std::string& utf8, float px);
  bool save(const std::string& path, std::string* error = nullptr) const;
  // Whether the face's font file is on this machine.
  static bool hasFace(Face face);

 private:
  struct Glyph;
  void blend(int x, int y, Color c, float coverage);
  bool draw(Face face, char32_t code, float x, float baseline, float px, Color tint, float* advance, bool measure);
  int w_, h_;
  std::vector<Color> px_;  // straight alpha
};

}  // namespace canvas
