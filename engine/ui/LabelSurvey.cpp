#include "engine/ui/LabelSurvey.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
// How opaque a picture must be to count: as the ground letters stand on, as a cover that hides them, and
// as something drawn over them at all.
constexpr float kSurface = 0.3f, kCover = 0.5f, kOver = 0.1f;

// A widget that pops or shrinks is on its way: it is judged where it stands once still.
bool still(float scale) { return std::fabs(scale - 1) < 0.01f; }

float opacity(const UIDrawItem& it) { return it.image ? it.image->color.a * it.alpha : 0; }

bool within(const Object* o, const Object* root) {
  for (const Object* cur = o; cur; cur = cur->parent())
    if (cur == root) return true;
  return false;
}

const Object* rootOf(const Object* o) {
  while (o && o->parent()) o = o->parent();
  return o;
}

// Whether two rectangles share more than a sliver: a picture whose rectangle only grazes the letters (an
// icon set beside a text) does not count.
bool sharesMore(const UIRect& a, const UIRect& b, float sliver) {
  return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > sliver &&
         std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > sliver;
}
constexpr float kSliver = 2;  // canvas units

// A picture with a clear edge all round its rectangle: a card or plate (nine-sliced) or a plain colour. An
// icon's rectangle leaves room round its drawing, and letters may come into it.
bool edged(const Image& img) { return img.slice > 0 || img.sprite.empty(); }

// What lies around the card the label stands on: a neighbour whose edge its letters cross, the screen's edge
// or another canvas's picture cutting the card.
void judgeSurface(const std::vector<UIDrawItem>& items, const UIRect& screen, LabelSeen& s) {
  // Below the surface a card of the label's own canvas is hidden by design; one of a canvas below shows
  // through a see-through plate and its edge runs through the letters, unless the dim of a box on the label's
  // canvas lies between.
  const Object* own = rootOf(s.label);
  const bool backdrop = LabelSurvey::inside(screen, s.surfaceRect, 1);
  size_t from = backdrop ? s.surfaceItem + 1 : 0;
  for (size_t j = s.surfaceItem; j-- > from;) {
    const auto& g = items[j];
    if (g.image && rootOf(g.image->owner()) == own && opacity(g) >= kCover && LabelSurvey::inside(screen, g.rect, 1)) {
      from = j + 1;
      break;
    }
  }
  for (size_t j = from; j < s.item && !s.crossed; ++j) {
    const auto& g = items[j];
    if (j <= s.surfaceItem && (!g.image || rootOf(g.image->owner()) == own)) continue;
    if (g.image && edged(*g.image) && opacity(g) >= kSurface && still(g.scale) && !within(g.image->owner(), s.label) &&
        sharesMore(g.rect, s.ink, kSliver) && !LabelSurvey::inside(s.ink, g.rect, 0)) {
      s.crossed = g.image->owner();
      s.crossedRect = g.rect;
    }
  }
  const UIRect& c = s.surfaceRect;
  const Vec2 cs = c.size(), ss = screen.size();
  if (cs.x >= ss.x - 1 || cs.y >= ss.y - 1 || !still(s.surfaceScale)) return;  // a backdrop, or a card on its way
  s.surfaceOffScreen = !LabelSurvey::inside(c, screen, 0.5f);
  const Object* canvas = rootOf(s.surface);
  for (size_t j = s.surfaceItem + 1; j < items.size() && !s.surfaceCut; ++j) {
    const auto& g = items[j];
    if (g.image && opacity(g) >= kCover && still(g.scale) && rootOf(g.image->owner()) != canvas &&
        sharesMore(g.rect, c, kSliver) && !LabelSurvey::overlap(g.rect, s.ink))
      s.surfaceCut = g.image->owner();
  }
}
}  // namespace

float LabelSurvey::paddingOf(const UIRect& card, float scale) {
  Vec2 size = card.size();
  return TextLayout::padding(size.x, size.y, 1 / scale);
}

bool LabelSurvey::atRest(const LabelSeen& s) { return !s.fleeting && still(s.scale); }

bool LabelSurvey::overlap(const UIRect& a, const UIRect& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

bool LabelSurvey::inside(const UIRect& in, const UIRect& out, float slack) {
  return in.xMin >= out.xMin - slack && in.yMin >= out.yMin - slack && in.xMax <= out.xMax + slack &&
         in.yMax <= out.yMax + slack;
}

std::vector<LabelSeen> LabelSurvey::of(const std::vector<UIDrawItem>& items, FontMetrics& m) {
  const float upp = Canvas::unitsPerPixel();
  const Vec2 half{Canvas::size().x * 0.5f, Canvas::size().y * 0.5f};
  const UIRect screen{-half.x, -half.y, half.x, half.y};
  std::vector<LabelSeen> out;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (!it.text || it.text->shownText().empty() || it.text->color.a * it.alpha <= 0.01f || it.scale <= 0.01f) continue;
    LabelSeen s;
    s.item = i;
    s.label = it.text->owner();
    s.rect = it.rect;
    Vec2 size = it.rect.size();
    s.scale = it.scale;
    s.fleeting = it.text->fleeting;
    // Laid out as the label stands once its pop ends, then scaled as it is now.
    s.layout = TextLayout::of(*it.text, size.x / upp / it.scale, size.y / upp / it.scale, upp, m);
    const UIRect& k = s.layout.ink;
    if (k.xMax <= k.xMin) continue;  // blanks only
    for (const auto& piece : s.layout.pieces)
      for (char32_t c : m.lacking(piece.text, piece.face))
        if (s.lacking.find(c) == std::u32string::npos) s.lacking += c;
    const float u = upp * it.scale;
    s.ink = {it.rect.xMin + k.xMin * u, it.rect.yMax - k.yMax * u, it.rect.xMin + k.xMax * u,
             it.rect.yMax - k.yMin * u};
    Vec2 c = s.ink.center();
    for (size_t j = i; j-- > 0;) {
      const auto& g = items[j];
      if (g.image && opacity(g) >= kSurface && g.rect.contains(c)) {
        s.surface = g.image->owner();
        s.surfaceItem = j;
        s.surfaceRect = g.rect;
        s.surfaceScale = g.scale;
        break;
      }
    }
    bool covered = false, uncovered = false;
    const Object* partly = nullptr;
    for (size_t j = i + 1; j < items.size(); ++j) {
      const auto& g = items[j];
      if (!g.image || opacity(g) < kOver || within(g.image->owner(), s.label) || !overlap(g.rect, s.ink)) continue;
      if (opacity(g) >= kCover && inside(s.ink, g.rect, 0)) {
        bool wide = inside(screen, g.rect, 1);
        if (!wide || !s.cover) s.cover = g.image->owner();
        covered = true;
        uncovered = uncovered || !wide;
      } else if (!partly && still(g.scale)) {
        partly = g.image->owner();
      }
    }
    s.dimmed = covered && !uncovered;
    if (!covered) s.under = partly;
    if (s.surface) judgeSurface(items, screen, s);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace eng
