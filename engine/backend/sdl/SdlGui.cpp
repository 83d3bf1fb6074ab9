#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlDraw.h"
#include "engine/backend/sdl/SdlTyping.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

// A canvas rectangle in target pixels (origin top left).
SDL_FRect toPixels(const UIRect& r, int h) {
  Vec2 a = Canvas::canvasToScreen({r.xMin, r.yMin});
  Vec2 b = Canvas::canvasToScreen({r.xMax, r.yMax});
  return {a.x, static_cast<float>(h) - b.y, b.x - a.x, b.y - a.y};
}

// Nine pieces: corners at their own size (the border in canvas units, shrunk alike both ways when the
// rectangle is small), edges stretched one way, the middle both ways. The pieces meet on whole pixels, so
// each is sampled alike from frame to frame wherever the rectangle falls between pixels.
void drawSliced(SdlGraphics& g, DrawList& list, const DrawTexture& tex, SDL_Color mod, float slice,
                const SDL_FRect& dst) {
  const int tw = tex.w, th = tex.h;
  const float upp = Canvas::unitsPerPixel();
  const float b = Image::sliceCorner(slice, {dst.w * upp, dst.h * upp}) / upp;
  int sb = std::min(static_cast<int>(slice), std::min(tw, th) / 2);
  const int sx[4] = {0, sb, tw - sb, tw}, sy[4] = {0, sb, th - sb, th};
  auto px = [](float v) { return std::round(v); };
  const float dx[4] = {px(dst.x), px(dst.x + b), px(dst.x + dst.w - b), px(dst.x + dst.w)};
  const float dy[4] = {px(dst.y), px(dst.y + b), px(dst.y + dst.h - b), px(dst.y + dst.h)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      SDL_FRect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) g.copy(list, tex, s, d, mod, SDL_BLENDMODE_BLEND);
    }
}

// A picture as it shows; as a `mask`, in black as opaque as its sprite is (its shape, whatever its colours).
void drawImage(SdlGraphics& g, DrawList& list, const UIDrawItem& it, int h, bool mask = false) {
  const Image& img = *it.image;
  SDL_FRect dst = toPixels(it.rect, h);
  if (dst.w <= 0 || dst.h <= 0) return;
  Color tint = img.color;
  const std::string* sprite = &img.sprite;
  if (it.pressed) {
    const Button* b = img.owner() ? img.owner()->getComponent<Button>().get() : nullptr;
    if (b && !b->pressedSprite.empty())
      sprite = &b->pressedSprite;
    else
      tint = {tint.r * 0.75f, tint.g * 0.75f, tint.b * 0.75f, tint.a};
  }
  SDL_Color c = mask ? SDL_Color{0, 0, 0, 255} : toSdl(tint, it.alpha);
  if (c.a == 0) return;
  if (DrawTexture tex = g.sprite(*sprite)) {
    if (img.slice > 0 && img.type == Image::Simple) {
      drawSliced(g, list, tex, c, img.slice, dst);
      return;
    }
    SDL_Rect src{0, 0, tex.w, tex.h};
    if (img.type == Image::Filled)
      src.w = static_cast<int>(std::lround(tex.w * std::clamp(img.fillAmount, 0.0f, 1.0f)));
    if (src.w <= 0) return;
    g.copy(list, tex, src, dst, c, SDL_BLENDMODE_BLEND);
  } else {
    list.fill(dst, c, SDL_BLENDMODE_BLEND);
  }
}

// A label's letters as TextLayout places them in its rectangle. `Shadows` records only the shadows under
// them (what the letters stand on); `Mask` records the letters alone in opaque white.
enum class Letters { Shown, Shadows, Mask };
void drawText(SdlGraphics& g, DrawList& list, const UIDrawItem& it, int h, Letters letters = Letters::Shown) {
  const TextBase& t = *it.text;
  SDL_FRect box = toPixels(it.rect, h);
  if (it.scale <= 0.01f) return;  // a label popping from nothing shows no letters yet
  TextLayout layout = TextLayout::of(t, box.w, box.h, Canvas::unitsPerPixel() / it.scale, g);
  const float alpha = letters == Letters::Mask ? 1.0f : it.alpha;
  for (const auto& p : layout.pieces) {
    DrawTexture img = g.text(p.text, p.face.px, p.face.bold, p.face.italic, 0, 0, p.face.display);
    if (!img) continue;
    SDL_Rect all{0, 0, img.w, img.h};
    SDL_FRect dst{box.x + p.x, box.y + p.y + static_cast<float>(p.lineH - img.h), static_cast<float>(img.w),
                  static_cast<float>(img.h)};
    if (t.shadow && letters != Letters::Mask) {
      float off = std::max(1.0f, static_cast<float>(p.face.px) / 14.0f);
      SDL_FRect sh{dst.x + off, dst.y + off, dst.w, dst.h};
      auto shade = static_cast<Uint8>(150 * std::clamp(p.color.a * alpha, 0.0f, 1.0f));
      g.copy(list, img, all, sh, {0, 0, 0, shade}, SDL_BLENDMODE_BLEND);
    }
    if (letters == Letters::Shadows) continue;
    SDL_Color c = letters == Letters::Mask ? SDL_Color{255, 255, 255, 255} : toSdl(p.color, alpha);
    g.copy(list, img, all, dst, c, SDL_BLENDMODE_BLEND);
  }
}
}  // namespace

void recordGui(SdlGraphics& g, DrawList& list, bool letters) {
  static std::vector<UIDrawItem> items;
  items.clear();
  UISystem::collectDrawables(items);
  for (const auto& it : items) {
    if (it.image) drawImage(g, list, it, list.height());
    if (it.text) drawText(g, list, it, list.height(), letters ? Letters::Shown : Letters::Shadows);
  }
}

void drawLetterMask(SdlGraphics& g, const UIDrawItem& label, int w, int h) {
  if (!label.text) return;
  DrawList list;
  list.begin(w, h);
  drawText(g, list, label, h, Letters::Mask);
  drawList(g.renderer(), list);
}

void drawPictureMask(SdlGraphics& g, const UIDrawItem& picture, int w, int h) {
  if (!picture.image) return;
  DrawList list;
  list.begin(w, h);
  drawImage(g, list, picture, h, true);
  drawList(g.renderer(), list);
}

void recordCaret(SdlGraphics& g, DrawList& list) {
  InputField* f = SdlTyping::focused();
  if (!f || !SdlTyping::caretVisible()) return;
  auto rect = RectLayout::rectOnCanvas(f->gameObject());
  if (!rect) return;
  SDL_FRect box = toPixels(*rect, list.height());
  // At the end of the text as it is laid out (a long name may have shrunk it).
  TextLayout layout = TextLayout::of(*f, box.w, box.h, Canvas::unitsPerPixel(), g);
  int px = layout.px;
  int lh = g.lineHeight(px, false);
  float x = box.x, y = box.y + (box.h - static_cast<float>(lh)) * 0.5f;
  if (!f->text.empty() && !layout.pieces.empty()) {
    const auto& last = layout.pieces.back();
    x = box.x + last.x + static_cast<float>(last.w);
    y = box.y + last.y + static_cast<float>(last.lineH - lh);
  } else {
    int col = std::clamp(f->alignment, 0, 8) % 3;
    x = col == 0 ? box.x : col == 1 ? box.x + box.w * 0.5f : box.x + box.w;
  }
  SDL_FRect caret{x + 1, y, std::max(1.0f, px / 12.0f), static_cast<float>(lh)};
  list.fill(caret, toSdl(f->color), SDL_BLENDMODE_BLEND);
}

}  // namespace eng
