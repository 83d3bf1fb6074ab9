#include "engine/backend/sdl/SdlLabelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/backend/headless/Headless.h"
#include "engine/backend/sdl/SdlDraw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Contrast.h"
#include "engine/ui/LabelSurvey.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
// The pixels of a part of the renderer's target, as ARGB words row by row.
std::vector<uint32_t> readPixels(SDL_Renderer* r, const SDL_Rect& area) {
  std::vector<uint32_t> px(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  if (px.empty() || SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), area.w * 4) != 0) px.clear();
  return px;
}

// A rectangle in canvas units as target pixels (origin top left), a little grown, inside the target.
SDL_Rect toPixels(const UIRect& u, int w, int h) {
  Vec2 a = Canvas::canvasToScreen({u.xMin, u.yMin}), b = Canvas::canvasToScreen({u.xMax, u.yMax});
  int x0 = std::max(0, static_cast<int>(std::floor(a.x)) - 2), x1 = std::min(w, static_cast<int>(std::ceil(b.x)) + 2);
  int y0 = std::max(0, h - static_cast<int>(std::ceil(b.y)) - 2);
  int y1 = std::min(h, h - static_cast<int>(std::floor(a.y)) + 2);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::vector<uint32_t> cut(const std::vector<uint32_t>& frame, int w, const SDL_Rect& area) {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) out.push_back(frame[static_cast<size_t>(y) * w + x]);
  return out;
}

// How much of a label's letters (their coverage in `area`, in whole pixels) falls on or next to (within
// `kShapeMargin` pixels) where its card's sprite is mostly see-through: letters that run off or onto a rounded
// end though they stay inside the card's rectangle. 0 for a label on nothing or on a backdrop as wide as the
// screen.
float offShape(SdlGraphics& g, const std::vector<UIDrawItem>& items, const LabelSeen& s, const SDL_Rect& area,
               const std::vector<uint8_t>& letters, int w, int h) {
  const Vec2 half{Canvas::size().x * 0.5f, Canvas::size().y * 0.5f};
  if (!s.surface || LabelSurvey::inside({-half.x, -half.y, half.x, half.y}, s.surfaceRect, 1)) return 0;
  const int m = SdlLabelCheck::kShapeMargin;
  const int x0 = std::max(0, area.x - m), y0 = std::max(0, area.y - m);
  const SDL_Rect around{x0, y0, std::min(w, area.x + area.w + m) - x0, std::min(h, area.y + area.h + m) - y0};
  SDL_Renderer* r = g.renderer();
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderClear(r);
  drawPictureMask(g, items[s.surfaceItem], w, h);
  auto card = readPixels(r, around);
  if (card.empty() || letters.size() != static_cast<size_t>(area.w) * static_cast<size_t>(area.h)) return 0;
  // Light: less than half covered by the card.
  auto clear = [&](int x, int y) {
    return ((card[static_cast<size_t>(y - around.y) * around.w + (x - around.x)] >> 16) & 0xFF) > 127;
  };
  float off = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      uint8_t c = letters[static_cast<size_t>(y - area.y) * area.w + (x - area.x)];
      if (c == 0) continue;
      bool near = false;
      for (int v = std::max(around.y, y - m); v <= std::min(around.y + around.h - 1, y + m) && !near; ++v)
        for (int u = std::max(around.x, x - m); u <= std::min(around.x + around.w - 1, x + m) && !near; ++u)
          near = clear(u, v);
      if (near) off += c;
    }
  return off / 255;
}

std::string ratioText(float r, const char* format = "%.2f:1") {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, r);
  return buf;
}
}  // namespace

std::vector<std::string> SdlLabelCheck::run(SdlGraphics& g, int w, int h,
                                            const std::function<void(bool letters)>& draw) {
  std::vector<std::string> out = Headless::untidyLabels();
  SDL_Renderer* r = g.renderer();
  const SDL_Rect whole{0, 0, w, h};
  draw(true);
  const auto shown = readPixels(r, whole);
  draw(false);
  const auto behind = readPixels(r, whole);
  if (shown.empty() || behind.empty()) {
    draw(true);
    out.push_back("(frame) | the picture could not be read back: " + std::string(SDL_GetError()));
    return out;
  }
  std::vector<UIDrawItem> items;
  UISystem::collectDrawables(items);
  const float upp = Canvas::unitsPerPixel();
  for (const auto& s : LabelSurvey::of(items, g)) {
    if (s.dimmed) continue;
    SDL_Rect area = toPixels(s.ink, w, h);
    if (area.w <= 0 || area.h <= 0) continue;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    drawLetterMask(g, items[s.item], w, h);
    auto mask = readPixels(r, area);
    std::vector<uint8_t> coverage(mask.size());
    std::transform(mask.begin(), mask.end(), coverage.begin(),
                   [](uint32_t p) { return static_cast<uint8_t>(p >> 16); });
    if (!s.cover && !s.dimmed && LabelSurvey::atRest(s)) {
      float off = offShape(g, items, s, area, coverage, w, h);
      if (off > kOffShape)
        out.push_back(s.label->path() + " | leaves the shape of its card " + s.surface->path() + " (" +
                      ratioText(off, "%.1f") + " pixels of letters)");
    }
    float ratio = Contrast::ofLetters(cut(shown, w, area), cut(behind, w, area), coverage);
    if (ratio <= 0) continue;
    const std::string path = s.label->path() + " | ";
    if (s.cover) {
      if (ratio > kSeenThrough) out.push_back(path + "seen through " + s.cover->path() + " (" + ratioText(ratio) + ")");
      continue;
    }
    // A label on its way in or out (a pop, a fade) is judged once it stands.
    if (items[s.item].alpha * items[s.item].text->color.a < 0.95f || !LabelSurvey::atRest(s)) continue;
    bool bold = !s.layout.pieces.empty() && s.layout.pieces.front().face.bold;
    float needed = Contrast::needed(static_cast<float>(s.layout.px) * upp, bold);
    if (ratio < needed)
      out.push_back(path + "contrast " + ratioText(ratio) + " (needs " + ratioText(needed, "%g:1") + ")");
  }
  draw(true);
  return out;
}

}  // namespace eng
