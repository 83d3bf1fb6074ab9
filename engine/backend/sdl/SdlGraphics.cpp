/*
 * Builds textures and text measures on demand and keeps each in a map under a key of what shaped
 * it. A request looks in its map first and renews the entry's mark (`idle` back to 0, or `used`
 * set); otherwise it builds, stores and returns the result, failures included. Textures pass
 * through adopt(), which numbers them; the maps own the SDL objects and callers get plain copies
 * of the handle. Texts and measures share the font cache, and copy() uses the stretched one on the
 * software renderer. endFrame() ages the marks and frees what went unrequested.
 */
#include "engine/backend/sdl/SdlGraphics.h"

#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "engine/sys/Utf8.h"

namespace eng {
SdlGraphics::SdlGraphics(SDL_Renderer* r) : r_(r) {
  SDL_RendererInfo info;
  // A failed query counts as not software, so copy() then records every copy as it is given.
  software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Must run while the renderer and SDL_ttf are still up: destroying the renderer first would
// already have freed these textures.
SdlGraphics::~SdlGraphics() {
  for (auto& [k, c] : sprites_)
    if (c.image) SDL_DestroyTexture(c.image.texture);
  for (auto& [k, c] : texts_)
    if (c.image) SDL_DestroyTexture(c.image.texture);
  for (auto& [k, c] : stretched_)
    if (c.image) SDL_DestroyTexture(c.image.texture);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
}

namespace {
// Whether every pixel of a picture is fully opaque (what lies under it never shows), and the part of it that is
// not wholly transparent.
struct Coverage {
  bool opaque = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // texels with some alpha: [x0, x1) x [y0, y1)
};
// Errs on the side of drawing too much: where the alpha can't be read, the answer is "not opaque,
// all of it may show", which costs speed but never loses a pixel.
Coverage coverageOf(SDL_Surface* s) {
  Coverage c{false, 0, 0, s->w, s->h};
  // Here transparency comes from a key colour or the palette, not from alpha bits, so the scan
  // below would miss it.
  if (SDL_HasColorKey(s) || s->format->palette) return c;
  const Uint32 amask = s->format->Amask;
  if (!amask) {
    c.opaque = true;
    return c;
  }
  // The scan reads each pixel as one Uint32, so other pixel sizes keep the cautious answer.
  if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return c;
  bool opaque = true;
  int x0 = s->w, y0 = s->h, x1 = 0, y1 = 0;
  for (int y = 0; y < s->h; ++y) {
    // Rows are `pitch` bytes apart, which may be more than the width times four.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 a = row[x] & amask;
      if (a != amask) opaque = false;
      if (a) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
      }
    }
  }
  SDL_UnlockSurface(s);
  c.opaque = opaque;
  // One visible texel at (3, 4) gives [3, 4) x [4, 5). With no visible texel x1 stays 0, and the
  // whole surface is kept rather than an empty box.
  if (x1 > x0) c = {opaque, x0, y0, x1, y1};
  return c;
}

// Turns the texel box into texture coordinates, one texel wider on each side but never past the
// edge: in a texture 64 wide, texels [10, 20) give u0 = 9/64 and u1 = 21/64.
void cutTo(DrawTexture& t, const Coverage& c) {
  if (!t || c.x1 <= c.x0 || c.y1 <= c.y0) return;
  t.u0 = static_cast<float>(std::max(0, c.x0 - 1)) / static_cast<float>(t.w);
  t.v0 = static_cast<float>(std::max(0, c.y0 - 1)) / static_cast<float>(t.h);
  t.u1 = static_cast<float>(std::min(t.w, c.x1 + 1)) / static_cast<float>(t.w);
  t.v1 = static_cast<float>(std::min(t.h, c.y1 + 1)) / static_cast<float>(t.h);
}
}  // namespace

// Takes a fresh id even if SDL hands out the address of a destroyed texture again, so keys built
// on ids can't confuse the two. A null texture gives an empty handle and uses up no id.
DrawTexture SdlGraphics::adopt(SDL_Texture* t, bool opaque) {
  DrawTexture d;
  if (!t) return d;
  d.texture = t;
  SDL_QueryTexture(t, nullptr, nullptr, &d.w, &d.h);
  d.id = nextId_++;
  d.opaque = opaque;
  return d;
}

DrawTexture SdlGraphics::sprite(const std::string& path) {
  if (path.empty()) return {};
  if (auto it = sprites_.find(path); it != sprites_.end()) {
    it->second.idle = 0;
    return it->second.image;
  }
  DrawTexture tex;
  std::string file = Resources::fileFor(path, ".png");
  if (!file.empty()) {
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      Coverage c = coverageOf(s);
      tex = adopt(SDL_CreateTextureFromSurface(r_, s), c.opaque);
      cutTo(tex, c);
      SDL_FreeSurface(s);
    }
    if (!tex) Log::write("sprite " + path + " unreadable: " + IMG_GetError());
  }
  if (tex) SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
  sprites_[path] = {tex, 0, nullptr};  // a missing sprite is looked for once
  return tex;
}

DrawTexture SdlGraphics::particleShape(const std::string& shape) {
  if (!ParticleShapes::isBuiltin(shape)) return sprite(shape);
  // The prefix keeps built-in shapes apart from sprite paths, as both live in `sprites_`.
  std::string key = "particle:" + shape;
  if (auto it = sprites_.find(key); it != sprites_.end()) {
    it->second.idle = 0;
    return it->second.image;
  }
  constexpr int n = 64;
  std::vector<Uint32> px(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Samples at texel centres over -1..1: x = 0 gives u = -0.984 and x = 63 gives 0.984, so the
      // shape sits evenly in the square.
      float u = (static_cast<float>(x) + 0.5f) / n * 2 - 1, v = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float a = ParticleShapes::coverage(shape, u, v);
      auto alpha = static_cast<Uint32>(a <= 0 ? 0 : a >= 1 ? 255 : a * 255.0f + 0.5f);
      px[static_cast<size_t>(y * n + x)] = (alpha << 24) | 0xFFFFFFu;
    }
  SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
  if (t) SDL_UpdateTexture(t, nullptr, px.data(), n * 4);
  DrawTexture tex = adopt(t, false);
  // This surface only borrows `px`; freeing it leaves the pixels for the hull below.
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ARGB8888)) {
    cutTo(tex, coverageOf(s));
    SDL_FreeSurface(s);
  }
  std::shared_ptr<const TextureHull> hull;
  if (tex) {
    hull = std::make_shared<const TextureHull>(hullOf(px.data(), n, n));
    // `tex.hull` is a bare pointer, good only while the cache entry stored below holds the shared
    // one; handles must not be kept past the entry's removal in endFrame().
    if (!hull->empty()) tex.hull = hull.get();
  }
  sprites_[key] = {tex, 0, hull};
  return tex;
}

TTF_Font* SdlGraphics::font(int px, bool bold, bool italic, bool display) {
  // Clamped before the key is made, so sizes 0 and -3 share the entry of size 1.
  if (px < 1) px = 1;
  auto key = std::make_tuple(px, bold, italic, display);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.idle = 0;
    return it->second.font;
  }
  TTF_Font* f = display ? TTF_OpenFont(displayFile(), px) : nullptr;
  if (!f) f = TTF_OpenFont(fileOf(bold || display, italic).c_str(), px);
  if (!f && (bold || italic)) {
    // No file for the styled face: the regular one is opened and SDL_ttf imitates the bold or
    // slant.
    f = TTF_OpenFont(fileOf(false, false).c_str(), px);
    if (f) TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
  }
  if (!f) Log::write(std::string("font unavailable: ") + TTF_GetError());
  fonts_[key] = {f};
  return f;
}

int SdlGraphics::lineHeight(int px, bool bold, bool display) {
  TTF_Font* f = font(px, bold, false, display);
  return f ? TTF_FontLineSkip(f) : px;
}

// Gives the rows the glyphs' ink spans, counted down from the line's top. With line skip 24,
// height 22 and ascent 17 the baseline is at 19; a glyph from 12 above it to 4 below gives {7,
// 23}.
FontMetrics::Band SdlGraphics::inkOf(const std::string& utf8, const FontFace& ff) {
  TTF_Font* f = font(ff.px, ff.bold, ff.italic, ff.display);
  if (!f) return {0, ff.px};
  int baseline = TTF_FontLineSkip(f) - TTF_FontHeight(f) + TTF_FontAscent(f);
  int top = 0, bottom = 0;
  bool any = false;
  // The loop has no step of its own: nextCode() moves `i`, so the `continue`s below still go
  // forward.
  for (size_t i = 0; i < utf8.size();) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(f, static_cast<Uint32>(nextCode(utf8, i)), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    if (maxx <= minx || maxy <= miny) continue;  // a blank
    // The first glyph sets both limits outright, since either can be negative: an underscore lies
    // wholly below the baseline, and a start from 0 would stretch its band up to it.
    top = any ? std::max(top, maxy) : maxy;
    bottom = any ? std::max(bottom, -miny) : -miny;
    any = true;
  }
  if (!any) return {};
  return {baseline - top, baseline + bottom};
}

// Lists each missing character once, in the order met. The result is also empty when no font
// opened, so empty does not prove that all are there.
std::u32string SdlGraphics::lacking(const std::string& utf8, const FontFace& ff) {
  std::u32string out;
  TTF_Font* f = font(ff.px, ff.bold, ff.italic, ff.display);
  if (!f) return out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = nextCode(utf8, i);
    if (!control(c) && !TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) && out.find(c) == std::u32string::npos)
      out += c;
  }
  return out;
}

int SdlGraphics::textWidth(const std::string& utf8, int px, bool bold, bool italic, bool display) {
  if (utf8.empty()) return 0;
  auto key = std::make_tuple(utf8, px, bold, italic, display);
  if (auto it = widths_.find(key); it != widths_.end()) {
    it->second.used = true;
    return it->second.w;
  }
  TTF_Font* f = font(px, bold, italic, display);
  int w = 0, h = 0;
  if (f) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  widths_[key] = {w, true};
  return w;
}

DrawTexture SdlGraphics::text(const std::string& utf8, int px, bool bold, bool italic, int wrapPx, int align,
                              bool display) {
  if (utf8.empty()) return {};
  auto key = std::make_tuple(utf8, px, bold, italic, wrapPx, align, display);
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.used = true;
    return it->second.image;
  }
  DrawTexture img;
  if (TTF_Font* f = font(px, bold, italic, display)) {
    // Set before each rendering because the font object is shared by texts of different alignment;
    // it matters only to wrapped ones.
    TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, static_cast<Uint32>(wrapPx))
                                : TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
    if (s) {
      img = adopt(SDL_CreateTextureFromSurface(r_, s), false);
      SDL_FreeSurface(s);
      if (img) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    }
  }
  texts_[key] = {img, true};
  return img;
}

DrawTexture SdlGraphics::stretched(const DrawTexture& tex, const SDL_Rect& src, int w, int h, SDL_RendererFlip flip) {
  // Keyed by id, not by pointer: a later texture at the same address must not find this one's
  // copy.
  auto key = std::make_tuple(tex.id, src.x, src.y, src.w, src.h, w, h, static_cast<int>(flip));
  if (auto it = stretched_.find(key); it != stretched_.end()) {
    it->second.used = true;
    return it->second.image;
  }
  DrawTexture out;
  if (SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)) {
    SDL_SetRenderTarget(r_, t);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderClear(r_);
    // Blending off and neutral modulation copy the texels, alpha included, as they are; the tint
    // comes when the copy is drawn, and a leftover one would be applied twice.
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex.texture, 255);
    SDL_RenderCopyEx(r_, tex.texture, &src, nullptr, 0, nullptr, flip);
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    out = adopt(t, tex.opaque);
  }
  stretched_[key] = {out, true};
  return out;
}

void SdlGraphics::copy(DrawList& list, const DrawTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod,
                       SDL_BlendMode mode, SDL_RendererFlip flip) {
  // The software renderer places a copy at the whole pixels its rectangle truncates to.
  const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  // At its own size and unflipped, a copy gains nothing from a prepared texture.
  const bool plain = flip == SDL_FLIP_NONE && src.w == w && src.h == h;
  // Larger results are not cached, to bound memory: 2048 x 2048 is still fitted, one more column
  // is not.
  if (!software_ || plain || w <= 0 || h <= 0 || static_cast<long>(w) * h > 4L * 1024 * 1024) {
    list.copy(tex, src, dst, mod, mode, flip);
    return;
  }
  DrawTexture fitted = stretched(tex, src, w, h, flip);
  if (!fitted) {
    list.copy(tex, src, dst, mod, mode, flip);
    return;
  }
  // Truncated like the size: x = 10.7 is recorded as 10, the pixel the renderer would use. The
  // flip is left out below as `fitted` already holds it.
  SDL_FRect at{static_cast<float>(static_cast<int>(dst.x)), static_cast<float>(static_cast<int>(dst.y)),
               static_cast<float>(w), static_cast<float>(h)};
  list.copy(fitted, {0, 0, w, h}, at, mod, mode);
}

namespace {
// Drops the entries of a cache not used since the last call, each through `drop`, and marks the rest unused.
template <class Cache, class Drop>
void keepUsed(Cache& cache, Drop drop) {
  // An entry asked for in frame 1 survives that frame's call with its mark cleared; unless asked
  // for again in frame 2, it goes at the next.
  for (auto it = cache.begin(); it != cache.end();) {
    if (!it->second.used) {
      drop(it->second);
      it = cache.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}
}  // namespace

void SdlGraphics::endFrame() {
  auto destroy = [](CachedText& c) {
    if (c.image) SDL_DestroyTexture(c.image.texture);
  };
  keepUsed(texts_, destroy);
  keepUsed(stretched_, destroy);
  keepUsed(widths_, [](CachedWidth&) {});
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // Counts calls since the last request: the 180th still keeps the sprite, the 181st frees it.
    // Entries without an image are skipped before the count, so a missing sprite stays remembered.
    if (it->second.image && ++it->second.idle > kSpriteIdleFrames) {
      SDL_DestroyTexture(it->second.image.texture);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (it->second.font && ++it->second.idle > kFontIdleFrames) {
      // Rendered texts and stored widths don't need the font any more, so they may outlive it.
      TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
