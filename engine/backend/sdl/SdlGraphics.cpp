#include "engine/backend/sdl/SdlGraphics.h"

#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "engine/sys/Utf8.h"

namespace eng {
SdlGraphics::SdlGraphics(SDL_Renderer* r) : r_(r) {}

SdlGraphics::~SdlGraphics() {
  for (auto& [k, t] : sprites_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [k, c] : texts_)
    if (c.image.texture) SDL_DestroyTexture(c.image.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

SDL_Texture* SdlGraphics::sprite(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  std::string file = Resources::fileFor(path, ".png");
  if (!file.empty()) {
    tex = IMG_LoadTexture(r_, file.c_str());
    if (!tex) Log::write("sprite " + path + " unreadable: " + IMG_GetError());
  }
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  sprites_[path] = tex;  // a missing sprite is looked for once
  return tex;
}

SDL_Texture* SdlGraphics::particleShape(const std::string& shape) {
  if (!ParticleShapes::isBuiltin(shape)) return sprite(shape);
  std::string key = "particle:" + shape;
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
  constexpr int n = 64;
  std::vector<Uint32> px(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / n * 2 - 1, v = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float a = ParticleShapes::coverage(shape, u, v);
      auto alpha = static_cast<Uint32>(a <= 0 ? 0 : a >= 1 ? 255 : a * 255.0f + 0.5f);
      px[static_cast<size_t>(y * n + x)] = (alpha << 24) | 0xFFFFFFu;
    }
  SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
  if (tex) SDL_UpdateTexture(tex, nullptr, px.data(), n * 4);
  sprites_[key] = tex;
  return tex;
}

TTF_Font* SdlGraphics::font(int px, bool bold, bool italic, bool display) {
  if (px < 1) px = 1;
  auto key = std::make_tuple(px, bold, italic, display);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = display ? TTF_OpenFont(displayFile(), px) : nullptr;
  if (!f) f = TTF_OpenFont(fileOf(bold || display, italic).c_str(), px);
  if (!f && (bold || italic)) {
    f = TTF_OpenFont(fileOf(false, false).c_str(), px);
    if (f) TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
  }
  if (!f) Log::write(std::string("font unavailable: ") + TTF_GetError());
  fonts_[key] = f;
  return f;
}

int SdlGraphics::lineHeight(int px, bool bold, bool display) {
  TTF_Font* f = font(px, bold, false, display);
  return f ? TTF_FontLineSkip(f) : px;
}

FontMetrics::Band SdlGraphics::inkOf(const std::string& utf8, const FontFace& ff) {
  TTF_Font* f = font(ff.px, ff.bold, ff.italic, ff.display);
  if (!f) return {0, ff.px};
  int baseline = TTF_FontLineSkip(f) - TTF_FontHeight(f) + TTF_FontAscent(f);
  int top = 0, bottom = 0;
  bool any = false;
  for (size_t i = 0; i < utf8.size();) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(f, static_cast<Uint32>(nextCode(utf8, i)), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    if (maxx <= minx || maxy <= miny) continue;  // a blank
    top = any ? std::max(top, maxy) : maxy;
    bottom = any ? std::max(bottom, -miny) : -miny;
    any = true;
  }
  if (!any) return {};
  return {baseline - top, baseline + bottom};
}

int SdlGraphics::textWidth(const std::string& utf8, int px, bool bold, bool italic, bool display) {
  TTF_Font* f = font(px, bold, italic, display);
  int w = 0, h = 0;
  if (f && !utf8.empty()) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  return w;
}

SdlGraphics::TextImage SdlGraphics::text(const std::string& utf8, int px, bool bold, bool italic, int wrapPx, int align,
                                         bool display) {
  if (utf8.empty()) return {};
  auto key = std::make_tuple(utf8, px, bold, italic, wrapPx, align, display);
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.used = true;
    return it->second.image;
  }
  TextImage img;
  if (TTF_Font* f = font(px, bold, italic, display)) {
    TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, static_cast<Uint32>(wrapPx))
                                : TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
    if (s) {
      img.texture = SDL_CreateTextureFromSurface(r_, s);
      img.w = s->w;
      img.h = s->h;
      SDL_FreeSurface(s);
      if (img.texture) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    }
  }
  texts_[key] = {img, true};
  return img;
}

void SdlGraphics::endFrame() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (!it->second.used) {
      if (it->second.image.texture) SDL_DestroyTexture(it->second.image.texture);
      it = texts_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace eng
