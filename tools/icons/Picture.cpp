/*
 * Turns shapes and glyphs into per-pixel coverage and lays them over a float RGBA buffer. Each
 * shape method works out how much of a pixel it covers and passes that to blend, which skips
 * pixels outside the picture; clip scales the stored alpha directly. Strokes become polygons for
 * fill, while text and single glyphs go through draw, which samples bitmaps cached in a store
 * shared by all pictures. Later calls paint over earlier ones, so call order is layer order.
 * Nothing locks the glyph store, so drawing and measuring glyphs belong on one thread.
 */
#include "tools/icons/Picture.h"

#include <ft2build.h>
#include <png.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "engine/sys/Utf8.h"

namespace canvas {
namespace {

// The Debian font packages the painter draws with.
const char* fontFile(Picture::Face f) {
  switch (f) {
    case Picture::Emoji:
      return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    case Picture::Symbols:
      return "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    case Picture::Display:
      return "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";
    case Picture::Bold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  return "";
}

// One glyph as FreeType rendered it, kept: decoding an emoji's picture costs more than drawing it.
struct Rendered {
  bool ok = false, bgra = false;
  int width = 0, rows = 0, pitch = 0, left = 0, top = 0;
  float advance = 0;  // in the bitmap's own pixels
  float ppem = 0;     // the size it was rendered at
  std::vector<unsigned char> pixels;
};

// Owns the FreeType library, the opened faces and the rendered glyphs. Map nodes stay put when
// others are inserted, so a reference returned by glyph() remains good while more glyphs are
// added.
struct Fonts {
  FT_Library lib = nullptr;
  std::map<int, FT_Face> faces;
  std::map<std::tuple<int, char32_t, int>, Rendered> glyphs;
  Fonts() { FT_Init_FreeType(&lib); }
  ~Fonts() {
    // Faces go before the library, because FT_Done_FreeType destroys any that remain and their
    // handles would then dangle.
    for (auto& [k, f] : faces)
      if (f) FT_Done_Face(f);
    if (lib) FT_Done_FreeType(lib);
  }
  FT_Face face(Picture::Face f) {
    if (auto it = faces.find(f); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, fontFile(f), 0, &face) != 0) face = nullptr;
    // The emoji font holds one bitmap strike (109 pixels per em); pictures are scaled from it.
    if (face && f == Picture::Emoji && face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    // A failed open is stored too, as null, so a missing font is tried once and later calls return
    // null at once.
    faces[f] = face;
    return face;
  }
  // The glyph at `px` pixels (a colour picture comes at its strike's size, whatever `px`).
  const Rendered& glyph(Picture::Face f, char32_t code, float px) {
    bool colour = f == Picture::Emoji;
    // Sizes are cut to whole pixels, so 20.2 and 20.7 share the entry for 20. Pictures use 0 as
    // their size, which gives one entry per code however large they are drawn.
    int size = colour ? 0 : static_cast<int>(std::max(1.0f, px));
    // The entry is made before rendering, with ok still false. Each early return below therefore
    // leaves a remembered failure, and the same glyph is not tried again.
    auto [it, fresh] = glyphs.try_emplace({f, code, size});
    Rendered& r = it->second;
    if (!fresh) return r;
    FT_Face ft = face(f);
    if (!ft) return r;
    FT_UInt index = FT_Get_Char_Index(ft, code);
    // Index 0 is FreeType's answer for a character the font lacks; stopping here keeps the
    // missing-glyph box from being drawn.
    if (index == 0) return r;
    if (!colour) FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(size));
    if (FT_Load_Glyph(ft, index, colour ? FT_LOAD_COLOR : FT_LOAD_RENDER) != 0) return r;
    FT_GlyphSlot g = ft->glyph;
    // Pictures are loaded without FT_LOAD_RENDER, so a glyph that arrives as an outline has no
    // pixels to copy and is refused.
    if (colour && g->format != FT_GLYPH_FORMAT_BITMAP) return r;
    const FT_Bitmap& bm = g->bitmap;
    r.bgra = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
    r.width = static_cast<int>(bm.width), r.rows = static_cast<int>(bm.rows);
    r.left = g->bitmap_left, r.top = g->bitmap_top;
    // FreeType gives advances in 64ths of a pixel: 1280 means 20 pixels.
    r.advance = static_cast<float>(g->advance.x) / 64.0f;
    r.ppem = static_cast<float>(ft->size->metrics.y_ppem);
    int bytes = r.bgra ? 4 : 1;
    r.pitch = r.width * bytes;
    r.pixels.resize(static_cast<size_t>(r.pitch) * r.rows);
    // The slot's bitmap is overwritten by the next load on this face, so its pixels must be
    // copied. Rows go one at a time because FreeType's pitch may include padding, while the copy
    // is packed tight.
    for (int y = 0; y < r.rows; ++y)
      std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, r.pitch,
                  r.pixels.begin() + static_cast<ptrdiff_t>(y) * r.pitch);
    r.ok = true;
    return r;
  }
};
// Built on first use and kept until the program ends, so glyphs rendered for one picture serve the
// next.
Fonts& fonts() {
  static Fonts f;
  return f;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel by a rounded rectangle, from the signed distance to its edge (soft by one pixel).
float roundedCoverage(float px, float py, float x0, float y0, float x1, float y1, float r) {
  // The nearest point of the core, the rectangle shrunk by r on each side. std::clamp needs its
  // low bound no higher than its high one, so r may be at most half the shorter side.
  float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
  float dx = px - cx, dy = py - cy;
  // Negative inside, positive outside. With x0 = 0 and r = 10, a point at x = 3 halfway down lies
  // 7 from the core, so d = -3 and the coverage is 1. Within the core that distance is zero, so
  // the nearest side is measured instead.
  float d = (dx == 0 && dy == 0) ? -std::min({px - x0, x1 - px, py - y0, y1 - py}) : std::sqrt(dx * dx + dy * dy) - r;
  // A pixel centre right on the edge gets 0.5; half a pixel further in gives 1, half a pixel out
  // gives 0.
  return clamp01(0.5f - d);
}

using eng::nextCode;
}  // namespace

// Pixels are stored row by row, so (x, y) sits at y * w_ + x.
Picture::Picture(int width, int height, Color clear) : w_(width), h_(height), px_(width * height, clear) {}
Picture::~Picture() = default;

bool Picture::hasFace(Face face) { return std::filesystem::exists(fontFile(face)); }

// Source-over with straight alpha: colours are weighted by their alphas and divided by the
// resulting one. White at coverage 0.5 on a transparent pixel stays white with alpha 0.5, so soft
// edges pick up no dark fringe from the empty background.
void Picture::blend(int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float a = clamp01(c.a * coverage);
  if (a <= 0) return;
  Color& d = px_[y * w_ + x];
  float out = a + d.a * (1 - a);
  if (out <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
  d.a = out;
}

void Picture::rounded(float x0, float y0, float x1, float y1, float r, Color top, Color bottom) {
  // The box reaches a pixel beyond the shape to take in its soft edge, and is cut to the picture.
  for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(h_, static_cast<int>(y1) + 2); ++y)
    for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(w_, static_cast<int>(x1) + 2); ++x) {
      float cov = roundedCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
      // The blend is taken at the pixel's centre; the floor of 1 on the height avoids dividing by
      // zero for a flat shape.
      if (cov > 0) blend(x, y, Color::lerp(top, bottom, clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0))), cov);
    }
}

// The ring is the coverage of the shape minus that of the same shape inset by `width`. The inner
// radius shrinks by as much, which keeps the ring equally thick round the corners.
void Picture::outline(float x0, float y0, float x1, float y1, float r, float width, Color edge) {
  for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(h_, static_cast<int>(y1) + 2); ++y)
    for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(w_, static_cast<int>(x1) + 2); ++x) {
      float outer = roundedCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
      float inner = roundedCoverage(x + 0.5f, y + 0.5f, x0 + width, y0 + width, x1 - width, y1 - width,
                                    std::max(0.0f, r - width));
      if (outer - inner > 0) blend(x, y, edge, outer - inner);
    }
}

void Picture::glow(float cx, float cy, float radius, Color c, float ry) {
  // Zero, the default, means a round glow.
  if (ry <= 0) ry = radius;
  for (int y = std::max(0, static_cast<int>(cy - ry)); y < std::min(h_, static_cast<int>(cy + ry) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(w_, static_cast<int>(cx + radius) + 1); ++x) {
      // Distances are in units of the two radii, so d = 1 is the ellipse's rim. The squared
      // fall-off leaves a quarter of the light halfway out.
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / ry;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d < 1) blend(x, y, c, (1 - d) * (1 - d));
    }
}

void Picture::beam(float x, float y0, float y1, float topHalf, float bottomHalf, Color c) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(y1)); ++y) {
    float t = (y + 0.5f - y0) / std::max(1.0f, y1 - y0);
    float half = topHalf + (bottomHalf - topHalf) * t;
    for (int px = std::max(0, static_cast<int>(x - half)); px < std::min(w_, static_cast<int>(x + half) + 1); ++px) {
      // Light falls off in a straight line from the axis to the sides, and along the axis it drops
      // from full at the top to about 0.3 at y1.
      float across = 1 - std::fabs(px + 0.5f - x) / half;
      if (across > 0) blend(px, y, c, across * (1 - t * 0.7f));
    }
  }
}

// Scanline fill: edges sorted by their top enter an active list as the sample rows move down, and
// the crossings on each row, sorted by x, bound the spans that add to `cover`. One pixel row is
// gathered completely before it is blended, so pieces of one call that overlap do not darken each
// other.
void Picture::fill(const std::vector<std::vector<Vec2>>& outlines, Color top, Color bottom, bool nonZero) {
  struct Edge {
    float y0, y1, x0, slope;
    int dir;
  };
  std::vector<Edge> edges;
  float minY = 1e30f, maxY = -1e30f, minX = 1e30f, maxX = -1e30f;
  for (const auto& o : outlines)
    for (size_t i = 0; i < o.size(); ++i) {
      Vec2 a = o[i], b = o[(i + 1) % o.size()];
      minX = std::min(minX, a.x), maxX = std::max(maxX, a.x), minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
      // A level edge never crosses a sample row, and its slope would divide by zero. It still
      // counts towards the bounds above.
      if (a.y == b.y) continue;
      int dir = b.y > a.y ? 1 : -1;
      // Edges are stored top to bottom; `dir` keeps which way the outline ran, which the winding
      // count needs.
      if (dir < 0) std::swap(a, b);
      edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
    }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  // Four rows of samples per pixel row; across a row the coverage of each span's ends is exact.
  constexpr int kRows = 4;
  int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(w_ - 1, static_cast<int>(maxX) + 1);
  if (x0 > x1) return;
  std::vector<float> cover(static_cast<size_t>(x1 - x0 + 2), 0.0f);
  std::vector<const Edge*> active;
  std::vector<std::pair<float, int>> cross;
  size_t next = 0;
  // Adds one sample row's span, sharing out its end pixels by length. From 2.25 to 4.5, pixel 2
  // gains 0.75 / 4, pixel 3 gains 1 / 4 and pixel 4 gains 0.5 / 4.
  auto addSpan = [&](float a, float b) {
    a = std::max(a, static_cast<float>(x0)), b = std::min(b, static_cast<float>(x1 + 1));
    if (b <= a) return;
    constexpr float wgt = 1.0f / kRows;
    int ia = static_cast<int>(a), ib = static_cast<int>(b);
    if (ia == ib) {
      cover[ia - x0] += (b - a) * wgt;
      return;
    }
    cover[ia - x0] += (ia + 1 - a) * wgt;
    for (int i = ia + 1; i < ib; ++i) cover[i - x0] += wgt;
    // A span cut at the right limit ends exactly at x1 + 1, where no part of a pixel is left to
    // add.
    if (ib <= x1) cover[ib - x0] += (b - ib) * wgt;
  };
  int yStart = std::max(0, static_cast<int>(std::floor(minY))), yEnd = std::min(h_, static_cast<int>(maxY) + 1);
  for (int y = yStart; y < yEnd; ++y) {
    std::fill(cover.begin(), cover.end(), 0.0f);
    bool any = false;
    for (int k = 0; k < kRows; ++k) {
      // The samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel row.
      float sy = y + (k + 0.5f) / kRows;
      while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
      // An edge holds for y0 <= sy < y1, so a corner where one edge ends and the next begins is
      // counted once.
      active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= sy; }),
                   active.end());
      cross.clear();
      for (const Edge* e : active)
        if (e->y0 <= sy) cross.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
      std::sort(cross.begin(), cross.end());
      int wind = 0;
      for (size_t i = 0; i + 1 < cross.size(); ++i) {
        wind += cross[i].second;
        // Each crossing changes `wind` by one, so its lowest bit flips every time and gives
        // even-odd. Two nested outlines running the same way reach 2 inside: a hole under
        // even-odd, filled under non-zero.
        if (nonZero ? wind != 0 : (wind & 1) != 0) {
          addSpan(cross[i].first, cross[i + 1].first);
          any = true;
        }
      }
    }
    if (!any) continue;
    Color c = Color::lerp(top, bottom, clamp01((y + 0.5f - minY) / std::max(1.0f, maxY - minY)));
    for (int x = x0; x <= x1; ++x)
      if (cover[x - x0] > 0) blend(x, y, c, std::min(1.0f, cover[x - x0]));
  }
}

// Scales alpha and leaves the colours alone, so it cuts everything painted so far and nothing
// painted later.
void Picture::clip(float x0, float y0, float x1, float y1, float r) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) px_[y * w_ + x].a *= roundedCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
}

void Picture::stroke(const std::vector<Vec2>& points, float width, Color c, bool closed) {
  // Every piece runs the same way round, so the non-zero rule makes them one shape without seams.
  std::vector<std::vector<Vec2>> pieces;
  float h = width / 2;
  int around = std::clamp(static_cast<int>(h * 2), 8, 24);
  for (size_t i = 0; i < points.size(); ++i) {
    std::vector<Vec2> disc;
    for (int k = 0; k < around; ++k) {
      float t = 6.2831853f * k / around;
      disc.push_back({points[i].x + h * std::cos(t), points[i].y + h * std::sin(t)});
    }
    pieces.push_back(std::move(disc));
    // The last point of an open line gets its disc as a round end, but no segment back to the
    // start.
    if (i + 1 == points.size() && !closed) break;
    Vec2 a = points[i], b = points[(i + 1) % points.size()];
    Vec2 d = b - a;
    float len = d.magnitude();
    // Two equal points have no direction to take a normal from; their discs already cover the
    // spot.
    if (len <= 0) continue;
    Vec2 n{-d.y / len * h, d.x / len * h};
    // This corner order turns the same way as the discs. Reversed, the windings would cancel to 0
    // where the pieces overlap and leave holes at the joints.
    pieces.push_back({a + n, a - n, b - n, b + n});
  }
  fill(pieces, c, c, true);
}

// Places a glyph with its pen at x on the baseline. With `measure` it reports the advance and
// paints nothing; when it returns false, `advance` is left untouched.
bool Picture::draw(Face face, char32_t code, float x, float baseline, float px, Color tint, float* advance,
                   bool measure) {
  const Rendered& g = fonts().glyph(face, code, px);
  if (!g.ok) return false;
  // A colour picture comes at the strike's size and is scaled to the wanted height.
  float scale = face == Emoji ? px / g.ppem : 1.0f;
  if (advance) *advance = g.advance * scale;
  if (measure) return true;
  float left = x + static_cast<float>(g.left) * scale;
  float top = baseline - static_cast<float>(g.top) * scale;
  // A space has an empty bitmap, so the loops do nothing and the call still succeeds with its
  // advance.
  int outW = static_cast<int>(std::ceil(g.width * scale)), outH = static_cast<int>(std::ceil(g.rows * scale));
  for (int oy = 0; oy < outH; ++oy)
    for (int ox = 0; ox < outW; ++ox) {
      // Bilinear sample of the source bitmap.
      float sx = (ox + 0.5f) / scale - 0.5f, sy = (oy + 0.5f) / scale - 0.5f;
      // Floor, not a cast, because samples near the border can be negative: at scale 2 the first
      // one is -0.25, which must give x0 = -1 and fx = 0.75. The clamps below then repeat the
      // border pixel.
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - x0, fy = sy - y0;
      float acc[4] = {0, 0, 0, 0};
      // Bit 0 of k picks the left or right neighbour, bit 1 the upper or lower.
      for (int k = 0; k < 4; ++k) {
        int xi = std::clamp(x0 + (k & 1), 0, g.width - 1);
        int yi = std::clamp(y0 + (k >> 1), 0, g.rows - 1);
        float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        const unsigned char* row = g.pixels.data() + static_cast<ptrdiff_t>(yi) * g.pitch;
        if (g.bgra) {
          const unsigned char* p = row + xi * 4;
          // Premultiplied in the font: sum premultiplied, divide at the end.
          acc[0] += p[2] / 255.0f * wgt;
          acc[1] += p[1] / 255.0f * wgt;
          acc[2] += p[0] / 255.0f * wgt;
          acc[3] += p[3] / 255.0f * wgt;
        } else {
          // Letters and symbols carry coverage alone; their colour comes from the tint.
          acc[3] += row[xi] / 255.0f * wgt;
        }
      }
      if (acc[3] <= 0) continue;
      Color c = g.bgra ? Color{acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], tint.a} : tint;
      // The corner is cut to a whole pixel, so glyphs move in full-pixel steps.
      blend(static_cast<int>(left) + ox, static_cast<int>(top) + oy, c, acc[3]);
    }
  return true;
}

bool Picture::glyph(Face face, char32_t code, float cx, float cy, float size, Color tint) {
  const Rendered& g = fonts().glyph(face, code, size);
  if (!g.ok) return false;
  // Here a picture is sized by its bitmap's height, whereas draw sizes it by the em.
  float scale = face == Emoji ? size / static_cast<float>(g.rows > 0 ? g.rows : 1) : 1.0f;
  // Centre the glyph's own bitmap on the point, whatever its bearings.
  float bw = g.width * scale, bh = g.rows * scale;
  float x = cx - bw / 2 - g.left * scale;
  float baseline = cy - bh / 2 + g.top * scale;
  // Turns the wanted height into the em size that draw expects. With 128 rows at 109 per em, a
  // size of 64 gives px = 54.5, and draw's px / ppem comes back to 64 / 128.
  float px = face == Emoji ? size * g.ppem / std::max(1, g.rows) : size;
  return draw(face, code, x, baseline, px, tint, nullptr, false);
}

// Sums the advances without painting. A missing glyph adds nothing, just as text() does not move
// on for one, so the measured and painted widths agree.
float Picture::textWidth(Face face, const std::string& s, float px) {
  float w = 0;
  for (size_t i = 0; i < s.size();) {
    float adv = 0;
    if (draw(face, nextCode(s, i), 0, 0, px, {}, &adv, true)) w += adv;
  }
  return w;
}

// False means the face could not be opened; single glyphs that are missing are skipped without
// failing the line.
bool Picture::text(Face face, const std::string& s, float cx, float cy, float px, Color c, float maxWidth,
                   bool shadow) {
  FT_Face f = fonts().face(face);
  if (!f) return false;
  float w = textWidth(face, s, px);
  if (maxWidth > 0 && w > maxWidth) {
    px *= maxWidth / w;
    // Measured again because letters are rendered at whole pixel sizes, so the width does not
    // shrink exactly in proportion to px.
    w = textWidth(face, s, px);
  }
  // Rendering leaves the shared face at the size of the last new glyph, so the size must be set
  // before its metrics are read.
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1.0f, px)));
  float ascent = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  float descent = static_cast<float>(-f->size->metrics.descender) / 64.0f;
  // Centres the line's full height, not the letters' own boxes, so the baseline does not depend on
  // the words. With ascent 30, descent 10 and cy = 50 it falls at 60, and the line spans 30 to 70.
  float baseline = cy + (ascent - descent) / 2;
  // Pass 0 is the shadow, shifted right and down; pass 1 paints the text over it.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    float off = pass == 0 ? std::max(1.0f, px / 30) : 0;
    Color tint = pass == 0 ? Color{0, 0, 0, c.a * 0.45f} : c;
    float x = cx - w / 2 + off;
    for (size_t i = 0; i < s.size();) {
      float adv = 0;
      draw(face, nextCode(s, i), x, baseline + off, px, tint, &adv, false);
      x += adv;
    }
  }
  return true;
}

bool Picture::save(const std::string& path, std::string* error) const {
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the file cannot be opened.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> rgba(static_cast<size_t>(w_) * h_ * 4);
  // Rounds to the nearest step after clamping, so 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<png_byte>(clamp01(v) * 255.0f + 0.5f); };
  for (size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    rgba[i * 4] = byte(c.r), rgba[i * 4 + 1] = byte(c.g), rgba[i * 4 + 2] = byte(c.b), rgba[i * 4 + 3] = byte(c.a);
  }
  bool ok = false;
  // libpng reports errors by jumping back here with a non-zero value, which skips the block and
  // leaves `ok` false. The pixel buffer is built before this point, so a jump does not pass over
  // its construction.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, w_, h_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Made again on every build: a quick deflate with one filter costs little size and most of the time.
    png_set_compression_level(png, 2);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < h_; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * w_ * 4]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, because buffered data may reach the disk only now.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write the PNG " + path;
  return ok;
}

}  // namespace canvas
