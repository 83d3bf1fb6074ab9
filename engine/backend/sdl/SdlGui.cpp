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
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

// A canvas rectangle in target pixels (origin top left).
SDL_FRect toPixels(const UIRect& r, int h) {
  Vec2 a = Canvas::canvasToScreen({r.xMin, r.yMin});
  Vec2 b = Canvas::canvasToScreen({r.xMax, r.yMax});
  return {a.x, static_cast<float>(h) - b.y, b.x - a.x, b.y - a.y};
}

// Nine pieces: corners at their own size (the border in canvas units, shrunk when the rectangle is small),
// edges stretched one way, the middle both ways.
void drawSliced(SdlGraphics& g, DrawList& list, const DrawTexture& tex, SDL_Color mod, float slice,
                const SDL_FRect& dst) {
  const int tw = tex.w, th = tex.h;
  float border = slice / Canvas::unitsPerPixel();
  float bx = std::min(border, dst.w / 2), by = std::min(border, dst.h / 2);
  int sb = std::min(static_cast<int>(slice), std::min(tw, th) / 2);
  const int sx[4] = {0, sb, tw - sb, tw}, sy[4] = {0, sb, th - sb, th};
  const float dx[4] = {dst.x, dst.x + bx, dst.x + dst.w - bx, dst.x + dst.w};
  const float dy[4] = {dst.y, dst.y + by, dst.y + dst.h - by, dst.y + dst.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      SDL_FRect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) g.copy(list, tex, s, d, mod, SDL_BLENDMODE_BLEND);
    }
}

void drawImage(SdlGraphics& g, DrawList& list, const UIDrawItem& it, int h) {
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
  SDL_Color c = toSdl(tint, it.alpha);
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

// One piece of text in one style, laid out as a word (with the spaces after it) or a line break.
struct Token {
  std::string text;
  bool bold = false, italic = false, display = false;
  int px = 0;
  Color color;
  bool lineBreak = false;
  int w = 0;
};
struct Line {
  std::vector<Token> tokens;
  int w = 0, h = 0;
};

void split(const std::string& s, const Token& style, std::vector<Token>& out) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\n') {
      Token t = style;
      t.text.clear();
      t.lineBreak = true;
      out.push_back(t);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
    while (j < s.size() && s[j] == ' ') ++j;
    Token t = style;
    t.text = s.substr(i, j - i);
    out.push_back(t);
    i = j;
  }
}

// Flows the runs of a label into its rectangle: words wrap at the rectangle's width, lines are aligned as
// the label asks (rows top to bottom, columns left to right).
void drawRuns(SdlGraphics& g, DrawList& list, const std::vector<RichText::Run>& runs, int basePx, int alignment,
              float alpha, const SDL_FRect& box, const TextBase& label) {
  const bool display = label.font == "display", bold = label.font == "bold";
  std::vector<Token> tokens;
  for (const auto& run : runs) {
    Token style;
    style.bold = run.bold || bold;
    style.display = display;
    style.italic = run.italic;
    style.px = run.size > 0 ? std::max(1, static_cast<int>(std::lround(run.size / Canvas::unitsPerPixel()))) : basePx;
    style.color = run.color;
    split(run.text, style, tokens);
  }
  std::vector<Line> lines(1);
  const int maxW = static_cast<int>(box.w);
  for (auto& t : tokens) {
    Line& cur = lines.back();
    if (t.lineBreak) {
      if (cur.h == 0) cur.h = g.lineHeight(t.px, t.bold, t.display);
      lines.emplace_back();
      continue;
    }
    t.w = g.textWidth(t.text, t.px, t.bold, t.italic, t.display);
    if (!cur.tokens.empty() && cur.w + t.w > maxW) {
      // The trailing spaces of a line take no room.
      lines.emplace_back();
    }
    Line& line = lines.back();
    line.tokens.push_back(t);
    line.w += t.w;
    line.h = std::max(line.h, g.lineHeight(t.px, t.bold, t.display));
  }
  int total = 0;
  for (auto& l : lines) {
    if (l.h == 0) l.h = g.lineHeight(basePx, bold, display);
    total += l.h;
  }
  int row = std::clamp(alignment, 0, 8) / 3, col = std::clamp(alignment, 0, 8) % 3;
  float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - static_cast<float>(total)) * 0.5f : box.y + box.h - total;
  for (const auto& l : lines) {
    int trimmed = l.w;
    if (!l.tokens.empty()) {
      const Token& last = l.tokens.back();
      std::string bare = last.text.substr(0, last.text.find_last_not_of(' ') + 1);
      trimmed -= last.w - g.textWidth(bare, last.px, last.bold, last.italic, last.display);
    }
    float x = col == 0   ? box.x
              : col == 1 ? box.x + (box.w - static_cast<float>(trimmed)) * 0.5f
                         : box.x + box.w - trimmed;
    for (const auto& t : l.tokens) {
      DrawTexture img = g.text(t.text, t.px, t.bold, t.italic, 0, 0, t.display);
      if (img) {
        SDL_Rect all{0, 0, img.w, img.h};
        SDL_FRect dst{x, y + static_cast<float>(l.h - img.h), static_cast<float>(img.w), static_cast<float>(img.h)};
        if (label.shadow) {
          float off = std::max(1.0f, static_cast<float>(t.px) / 14.0f);
          SDL_FRect sh{dst.x + off, dst.y + off, dst.w, dst.h};
          auto shade = static_cast<Uint8>(150 * std::clamp(t.color.a * alpha, 0.0f, 1.0f));
          g.copy(list, img, all, sh, {0, 0, 0, shade}, SDL_BLENDMODE_BLEND);
        }
        g.copy(list, img, all, dst, toSdl(t.color, alpha), SDL_BLENDMODE_BLEND);
      }
      x += static_cast<float>(t.w);
    }
    y += static_cast<float>(l.h);
  }
}

void drawText(SdlGraphics& g, DrawList& list, const UIDrawItem& it, int h) {
  const TextBase& t = *it.text;
  SDL_FRect box = toPixels(it.rect, h);
  int px = std::max(1, static_cast<int>(std::lround(t.fontSize / Canvas::unitsPerPixel())));
  std::vector<RichText::Run> runs;
  if (auto* rich = dynamic_cast<const RichText*>(&t)) {
    runs = rich->runs();
  } else if (auto* field = dynamic_cast<const InputField*>(&t); field && field->text.empty()) {
    Color dim = t.color;
    dim.a *= 0.5f;
    runs.push_back({field->placeholder, false, true, 0, dim});
  } else {
    runs.push_back({t.text, false, false, 0, t.color});
  }
  drawRuns(g, list, runs, px, t.alignment, it.alpha, box, t);
}
}  // namespace

void recordGui(SdlGraphics& g, DrawList& list) {
  static std::vector<UIDrawItem> items;
  items.clear();
  UISystem::collectDrawables(items);
  for (const auto& it : items) {
    if (it.image) drawImage(g, list, it, list.height());
    if (it.text) drawText(g, list, it, list.height());
  }
}

void recordCaret(SdlGraphics& g, DrawList& list) {
  InputField* f = SdlTyping::focused();
  if (!f || !SdlTyping::caretVisible()) return;
  auto rect = RectLayout::rectOnCanvas(f->gameObject());
  if (!rect) return;
  SDL_FRect box = toPixels(*rect, list.height());
  int px = std::max(1, static_cast<int>(std::lround(f->fontSize / Canvas::unitsPerPixel())));
  int tw = g.textWidth(f->text, px, false, false);
  int col = std::clamp(f->alignment, 0, 8) % 3;
  float x = col == 0 ? box.x + tw : col == 1 ? box.x + (box.w + tw) * 0.5f : box.x + box.w;
  int lh = g.lineHeight(px, false);
  float y = box.y + (box.h - static_cast<float>(lh)) * 0.5f;
  SDL_FRect caret{x + 1, y, std::max(1.0f, px / 12.0f), static_cast<float>(lh)};
  list.fill(caret, toSdl(f->color), SDL_BLENDMODE_BLEND);
}

}  // namespace eng
