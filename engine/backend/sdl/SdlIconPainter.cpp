/*
 * Renders a rounded, bordered panel with centred text into a memory surface and saves it as a PNG.
 * The constructor starts the font engine, and painting refuses to run if that failed. A paint
 * fills the panel pixel by pixel, then measures and renders the lines, then blits them as one
 * centred block, since the block's height must be known before the first line is placed. Opened
 * fonts stay cached by pixel size between paints.
 */
#include "engine/backend/sdl/SdlIconPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace eng {

namespace {

const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Uint32 pack(const SDL_PixelFormat* f, Color c) {
  // Adding 0.5 before the cast rounds to nearest instead of down: 0.5 gives 127.5 + 0.5 = 128.
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_MapRGBA(f, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

SDL_Color sdlColor(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Whether the pixel centre lies in the rectangle [x0,x1)x[y0,y1) with corners of radius r.
bool inRounded(float px, float py, float x0, float y0, float x1, float y1, float r) {
  if (px < x0 || px >= x1 || py < y0 || py >= y1) return false;
  // The clamp finds the nearest point of the rectangle shrunk by r. Beside a straight edge only
  // one axis differs, by at most r, so just the corners get cut. r must not exceed half of either
  // side, because std::clamp needs ordered bounds.
  float cx = std::clamp(px, x0 + r, x1 - r);
  float cy = std::clamp(py, y0 + r, y1 - r);
  float dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

SdlIconPainter::SdlIconPainter() {
  if (TTF_Init() != 0) {
    error_ = std::string("font engine: ") + TTF_GetError();
    return;
  }
  IMG_Init(IMG_INIT_PNG);
  ok_ = true;
}

// Fonts have to be closed while the font engine still runs, so this comes before TTF_Quit.
SdlIconPainter::~SdlIconPainter() {
  for (auto& [px, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ok_) {
    IMG_Quit();
    TTF_Quit();
  }
}

TTF_Font* SdlIconPainter::font(int px) {
  if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(kBoldFont, px);
  // A failed open is cached as null too, so the same size is not tried again.
  fonts_[px] = f;
  return f;
}

bool SdlIconPainter::paint(const IconPicture& p, const std::string& path) {
  if (!ok_) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error_ = std::string("surface: ") + SDL_GetError();
    return false;
  }
  const Uint32 bg = pack(s->format, p.background), edge = pack(s->format, p.border);
  const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
  const float r = static_cast<float>(p.radiusPx), b = static_cast<float>(p.borderPx);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    // A little light at the top so the panel does not look flat.
    Color fill = Color::lerp(p.fill, Color{1, 1, 1, 1}, 0.18f * (1.0f - static_cast<float>(y) / h));
    const Uint32 inner = pack(s->format, fill);
    for (int x = 0; x < p.width; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // The inner radius is r - b, which keeps both arcs on one centre: with radius 28 and border
      // 6, the inner arc has radius 22 around the same point.
      if (!inRounded(px, py, 0, 0, w, h, r))
        row[x] = bg;
      else if (!inRounded(px, py, b, b, w - b, h - b, std::max(0.0f, r - b)))
        row[x] = edge;
      else
        row[x] = inner;
    }
  }

  // Each line at its size, shrunk until it fits inside the border; all lines centred as one block.
  struct Laid {
    SDL_Surface* text = nullptr;
    SDL_Surface* shadow = nullptr;
    int skip = 0;
    int px = 0;
  };
  std::vector<Laid> laid;
  const int room = p.width - 2 * p.borderPx - 16;
  int total = 0;
  bool good = true;
  for (const auto& line : p.lines) {
    Laid l;
    // Integer steps of nine tenths: 32, 28, 25, 22 and so on down to 8, where the next step would
    // be 7 and the line is taken even if it is still too wide.
    for (int px = line.px; px >= 8; px = px * 9 / 10) {
      TTF_Font* f = font(px);
      if (!f) {
        error_ = std::string("font ") + kBoldFont + ": " + TTF_GetError();
        good = false;
        break;
      }
      int tw = 0, th = 0;
      TTF_SizeUTF8(f, line.text.c_str(), &tw, &th);
      if (tw <= room || px * 9 / 10 < 8) {
        l.px = px;
        l.skip = TTF_FontLineSkip(f);
        // An empty line renders nothing but keeps its skip, so it works as a blank row.
        if (!line.text.empty()) {
          l.text = TTF_RenderUTF8_Blended(f, line.text.c_str(), sdlColor(p.textColor));
          l.shadow = TTF_RenderUTF8_Blended(f, line.text.c_str(), SDL_Color{0, 0, 0, 160});
        }
        break;
      }
    }
    if (!good) break;
    total += l.skip;
    laid.push_back(l);
  }
  int y = (p.height - total) / 2;
  // Runs after a font failure as well, because the surfaces of the lines already laid out are
  // freed here.
  for (auto& l : laid) {
    if (l.text && l.shadow) {
      int off = std::max(1, l.px / 14);
      SDL_Rect at{(p.width - l.text->w) / 2, y, l.text->w, l.text->h};
      SDL_Rect shade{at.x + off, at.y + off, at.w, at.h};
      SDL_BlitSurface(l.shadow, nullptr, s, &shade);
      SDL_BlitSurface(l.text, nullptr, s, &at);
    }
    y += l.skip;
    if (l.text) SDL_FreeSurface(l.text);
    if (l.shadow) SDL_FreeSurface(l.shadow);
  }

  if (good) {
    std::error_code ec;
    // With the error_code a folder failure does not throw; it surfaces as a failed save below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (IMG_SavePNG(s, path.c_str()) != 0) {
      error_ = "cannot write " + path + ": " + IMG_GetError();
      good = false;
    }
  }
  SDL_FreeSurface(s);
  return good;
}

}  // namespace eng
