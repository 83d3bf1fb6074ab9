/*
 * Paints shapes, glyphs and text into an in-memory array of float colours, and moves pixels
 * between memory and image files. The shape methods and draw work out a coverage for each pixel
 * and hand it to blend, which does the mixing. Text runs through draw twice, once to measure and
 * once to paint, using FreeType faces held in one shared cache. The pixel size is state of the
 * shared face, so it has to be set before a glyph is loaded or metrics are read.
 */
#include "engine/backend/sdl/SdlPicture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/sys/Utf8.h"

namespace eng {
namespace {

// The Debian font packages the painter draws with.
const char* fontFile(SdlPicture::Face f) {
  switch (f) {
    case SdlPicture::Emoji:
      return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    case SdlPicture::Symbols:
      return "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    case SdlPicture::Display:
      return "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";
    case SdlPicture::Bold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  return "";
}

struct Fonts {
  FT_Library lib = nullptr;
  std::map<int, FT_Face> faces;
  Fonts() { FT_Init_FreeType(&lib); }
  // Faces go before the library: FT_Done_FreeType releases the faces it still holds, so the
  // reverse order would release them twice.
  ~Fonts() {
    for (auto& [k, f] : faces)
      if (f) FT_Done_Face(f);
    if (lib) FT_Done_FreeType(lib);
  }
  // Opens a face on first use and remembers the result. A failure is remembered as null, so a font
  // that cannot be opened is tried once, not for each glyph. The cache owns the face; callers must
  // not release it.
  FT_Face face(SdlPicture::Face f) {
    if (auto it = faces.find(f); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, fontFile(f), 0, &face) != 0) face = nullptr;
    // The emoji font holds one bitmap strike (109 pixels per em); pictures are scaled from it.
    if (face && f == SdlPicture::Emoji && face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    faces[f] = face;
    return face;
  }
};
Fonts& fonts() {
  static Fonts f;
  return f;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel by a rounded rectangle, from the signed distance to its edge (soft by one pixel).
float roundedCoverage(float px, float py, float x0, float y0, float x1, float y1, float r) {
  // The nearest point of the rectangle shrunk by r on each side. This needs r to be at most half
  // the shorter side, because std::clamp requires its low bound not to exceed its high one.
  float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
  float dx = px - cx, dy = py - cy;
  // Negative inside, positive outside. A pixel centre 0.25 inside an edge gives -0.25 and coverage
  // 0.75; one on the edge gives 0.5; half a pixel outside gives 0.
  float d = (dx == 0 && dy == 0) ? -std::min({px - x0, x1 - px, py - y0, y1 - py}) : std::sqrt(dx * dx + dy * dy) - r;
  return clamp01(0.5f - d);
}
}  // namespace

SdlPicture::SdlPicture(int width, int height, Color clear) : w_(width), h_(height), px_(width * height, clear) {}
SdlPicture::~SdlPicture() = default;

bool SdlPicture::hasFace(Face face) { return std::filesystem::exists(fontFile(face)); }

// Source-over mixing with colours stored unpremultiplied, hence the weighting by alpha and the
// division by the result's alpha. White at 0.5 over opaque black gives alpha 1 and grey 0.5; over
// an empty pixel the new colour is taken unchanged. Positions outside the picture are ignored, so
// glyphs may hang over its border.
void SdlPicture::blend(int x, int y, Color c, float coverage) {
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

void SdlPicture::rounded(float x0, float y0, float x1, float y1, float r, Color top, Color bottom) {
  for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(h_, static_cast<int>(y1) + 2); ++y)
    for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(w_, static_cast<int>(x1) + 2); ++x) {
      float cov = roundedCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
      // The gradient is taken at the pixel's centre: over a height of 10 from y0 = 0, the first
      // row is at 0.05 and the last at 0.95. The floor of 1 keeps a flat rectangle from dividing
      // by zero.
      if (cov > 0) blend(x, y, Color::lerp(top, bottom, clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0))), cov);
    }
}

void SdlPicture::outline(float x0, float y0, float x1, float y1, float r, float width, Color edge) {
  for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(h_, static_cast<int>(y1) + 2); ++y)
    for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(w_, static_cast<int>(x1) + 2); ++x) {
      float outer = roundedCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
      // The band is what the outer shape covers and the inner one does not. Shrinking the radius
      // with the inset keeps its thickness even round the corners: radius 12 and width 3 give an
      // inner radius of 9.
      float inner = roundedCoverage(x + 0.5f, y + 0.5f, x0 + width, y0 + width, x1 - width, y1 - width,
                                    std::max(0.0f, r - width));
      if (outer - inner > 0) blend(x, y, edge, outer - inner);
    }
}

void SdlPicture::glow(float cx, float cy, float radius, Color c, float ry) {
  // Without a positive ry the glow is a circle.
  if (ry <= 0) ry = radius;
  for (int y = std::max(0, static_cast<int>(cy - ry)); y < std::min(h_, static_cast<int>(cy + ry) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(w_, static_cast<int>(cx + radius) + 1); ++x) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / ry;
      float d = std::sqrt(dx * dx + dy * dy);
      // The squared falloff fades out smoothly at the rim: halfway out the coverage is 0.25.
      if (d < 1) blend(x, y, c, (1 - d) * (1 - d));
    }
}

void SdlPicture::beam(float x, float y0, float y1, float topHalf, float bottomHalf, Color c) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(y1)); ++y) {
    float t = (y + 0.5f - y0) / std::max(1.0f, y1 - y0);
    float half = topHalf + (bottomHalf - topHalf) * t;
    for (int px = std::max(0, static_cast<int>(x - half)); px < std::min(w_, static_cast<int>(x + half) + 1); ++px) {
      // Light falls off linearly from the centre line and dims to 0.3 at the lower end. With
      // halves 10 and 30, the middle row has half-width 20 and about 0.65 at its centre.
      float across = 1 - std::fabs(px + 0.5f - x) / half;
      if (across > 0) blend(px, y, c, across * (1 - t * 0.7f));
    }
  }
}

// Draws one glyph with the pen at x on the baseline. With measure set it stops once the advance is
// known and touches no pixel. On failure *advance is left as it was, so callers preset it.
bool SdlPicture::draw(Face face, char32_t code, float x, float baseline, float px, Color tint, float* advance,
                      bool measure) {
  FT_Face f = fonts().face(face);
  if (!f) return false;
  FT_UInt index = FT_Get_Char_Index(f, code);
  // Index 0 is the font's missing-glyph box; it is left out rather than drawn.
  if (index == 0) return false;
  bool colour = face == Emoji;
  if (!colour) FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1.0f, px)));
  if (FT_Load_Glyph(f, index, colour ? FT_LOAD_COLOR : FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot g = f->glyph;
  if (colour && g->format != FT_GLYPH_FORMAT_BITMAP) return false;
  // A colour picture comes at the strike's size and is scaled to the wanted height.
  float scale = colour ? px / static_cast<float>(f->size->metrics.y_ppem) : 1.0f;
  // FreeType's advance counts 64ths of a pixel: 640 at scale 0.5 moves the pen by 5.
  if (advance) *advance = static_cast<float>(g->advance.x) / 64.0f * scale;
  if (measure) return true;
  const FT_Bitmap& bm = g->bitmap;
  float left = x + static_cast<float>(g->bitmap_left) * scale;
  float top = baseline - static_cast<float>(g->bitmap_top) * scale;
  int outW = static_cast<int>(std::ceil(bm.width * scale)), outH = static_cast<int>(std::ceil(bm.rows * scale));
  for (int oy = 0; oy < outH; ++oy)
    for (int ox = 0; ox < outW; ++ox) {
      // Bilinear sample of the source bitmap.
      float sx = (ox + 0.5f) / scale - 0.5f, sy = (oy + 0.5f) / scale - 0.5f;
      // The half offsets line up pixel centres with texel centres. At scale 1 the fractions are
      // zero and texels are copied as they are; at 0.5 the first pixel falls midway between texels
      // 0 and 1.
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - x0, fy = sy - y0;
      float acc[4] = {0, 0, 0, 0};
      // The low bit of k picks the column and the next bit the row. Clamping repeats the border
      // texels where the sample reaches past the bitmap.
      for (int k = 0; k < 4; ++k) {
        int xi = std::clamp(x0 + (k & 1), 0, static_cast<int>(bm.width) - 1);
        int yi = std::clamp(y0 + (k >> 1), 0, static_cast<int>(bm.rows) - 1);
        float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        const unsigned char* row = bm.buffer + yi * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
          const unsigned char* p = row + xi * 4;
          float a = p[3] / 255.0f;
          // Premultiplied in the font: sum premultiplied, divide at the end.
          acc[0] += p[2] / 255.0f * wgt;
          acc[1] += p[1] / 255.0f * wgt;
          acc[2] += p[0] / 255.0f * wgt;
          acc[3] += a * wgt;
        } else {
          acc[3] += row[xi] / 255.0f * wgt;
        }
      }
      // Also keeps the division by alpha below from dividing by zero.
      if (acc[3] <= 0) continue;
      Color c =
          bm.pixel_mode == FT_PIXEL_MODE_BGRA ? Color{acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], tint.a} : tint;
      blend(static_cast<int>(left) + ox, static_cast<int>(top) + oy, c, acc[3]);
    }
  return true;
}

// Loads the glyph to learn its bitmap box, then works back to the pen position that makes draw
// centre that box. For emoji, size is the height of the bitmap; for the other faces it is the
// font's pixel size.
bool SdlPicture::glyph(Face face, char32_t code, float cx, float cy, float size, Color tint) {
  FT_Face f = fonts().face(face);
  if (!f) return false;
  if (face != Emoji) FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1.0f, size)));
  FT_UInt index = FT_Get_Char_Index(f, code);
  if (index == 0 || FT_Load_Glyph(f, index, face == Emoji ? FT_LOAD_COLOR : FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot g = f->glyph;
  float scale = face == Emoji ? size / static_cast<float>(g->bitmap.rows > 0 ? g->bitmap.rows : 1) : 1.0f;
  // Centre the glyph's own bitmap on the point, whatever its bearings.
  float bw = g->bitmap.width * scale, bh = g->bitmap.rows * scale;
  // draw adds the bearing again: with cx 50, width 20 and bearing 3, x is 37 and the bitmap starts
  // at 40.
  float x = cx - bw / 2 - g->bitmap_left * scale;
  float baseline = cy - bh / 2 + g->bitmap_top * scale;
  // draw divides by y_ppem, so this cancels out to size / rows. For 128 rows, 109 per em and size
  // 64, px is 54.5 and the scale 0.5.
  float px = face == Emoji ? size * static_cast<float>(f->size->metrics.y_ppem) / std::max(1u, g->bitmap.rows) : size;
  return draw(face, code, x, baseline, px, tint, nullptr, false);
}

float SdlPicture::textWidth(Face face, const std::string& s, float px) {
  float w = 0;
  // The loop has no step of its own and relies on nextCode moving i forward. Characters without a
  // glyph add no width.
  for (size_t i = 0; i < s.size();) {
    float adv = 0;
    if (draw(face, nextCode(s, i), 0, 0, px, {}, &adv, true)) w += adv;
  }
  return w;
}

bool SdlPicture::text(Face face, const std::string& s, float cx, float cy, float px, Color c, float maxWidth,
                      bool shadow) {
  FT_Face f = fonts().face(face);
  if (!f) return false;
  float w = textWidth(face, s, px);
  if (maxWidth > 0 && w > maxWidth) {
    // Text 300 wide at size 60 with a limit of 200 drops to 40. It is measured again because glyph
    // sizes are cut to whole pixels, so widths do not shrink exactly in proportion.
    px *= maxWidth / w;
    w = textWidth(face, s, px);
  }
  // An empty string measures no glyph, so the shared face could still carry another caller's size
  // here.
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1.0f, px)));
  float ascent = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  float descent = static_cast<float>(-f->size->metrics.descender) / 64.0f;
  // Centres the line's ascent and descent, not the letters' ink: ascent 30 and descent 10 around
  // 100 put the baseline at 110.
  float baseline = cy + (ascent - descent) / 2;
  // The whole shadow is painted before the letters, so no letter's shadow falls on its neighbour.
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

bool SdlPicture::save(const std::string& path, std::string* error) const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  auto byte = [](float v) { return static_cast<Uint8>(clamp01(v) * 255.0f + 0.5f); };
  for (int y = 0; y < h_; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w_; ++x) {
      const Color& c = px_[y * w_ + x];
      row[x] = SDL_MapRGBA(s->format, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }
  }
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the file cannot be written. A bare
  // file name has an empty parent, which ends up in ec without harm to the save.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

bool SdlPicture::read(const std::string& path, int& width, int& height, std::vector<uint32_t>& argb) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  width = s->w;
  height = s->h;
  argb.resize(static_cast<size_t>(width) * height);
  // Rows are copied one at a time because a surface's pitch may be wider than its pixels.
  for (int y = 0; y < height; ++y)
    std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch), width,
                argb.begin() + static_cast<ptrdiff_t>(y) * width);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace eng
