/*
 * Places widgets from the canvas downwards: childPlacement() turns the parent's placement and the
 * child's Transform into the child's placement, which then feeds the next level. placementOf()
 * climbs from one object to its canvas and replays that path down, while visit() runs the same
 * step over a subtree. The rectangle queries build on placementOf() and pass on its empty result
 * when there is no canvas. No placement is stored, so each call computes from the current
 * hierarchy.
 */
#include "engine/ui/RectLayout.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/GridList.h"

namespace eng {

// A negative scale swaps the two corners, so they are sorted to keep xMin <= xMax and yMin <=
// yMax.
UIRect UIPlacement::onCanvas() const {
  Vec2 a = toCanvas({local.xMin, local.yMin});
  Vec2 b = toCanvas({local.xMax, local.yMax});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {
template <class T>
T* firstOf(const Object& o) {
  for (const auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) return t;
  return nullptr;
}

UIPlacement canvasPlacement() {
  Vec2 s = Canvas::size();
  UIPlacement p;
  p.local = {-s.x * 0.5f, -s.y * 0.5f, s.x * 0.5f, s.y * 0.5f};
  return p;
}

// Counts the active siblings before the child, so hidden ones leave no empty cell.
int activeIndex(const Object& parent, const Object& child) {
  int i = 0;
  for (const auto& c : parent.children()) {
    if (c.get() == &child) return i;
    if (c->activeSelf() && !c->isDestroyed()) ++i;
  }
  return i;
}
}  // namespace

Canvas* RectLayout::canvasOf(const Object& o) {
  for (const Object* cur = &o; cur; cur = cur->parent())
    if (Canvas* c = firstOf<Canvas>(*cur)) return c;
  return nullptr;
}

UIPlacement RectLayout::childPlacement(const Object& parent, const UIPlacement& pp, const Object& child) {
  const Transform& t = child.transform;
  const UIRect& P = pp.local;
  Vec2 psize = P.size();
  Vec2 size, pivot, pivotPos;
  GridList* grid = firstOf<GridList>(parent);
  if (grid && grid->enabled()) {
    int i = activeIndex(parent, child);
    int cols = grid->columns < 1 ? 1 : grid->columns;
    // With 3 columns, index 4 lands in column 1 of row 1, both counted from 0.
    int col = i % cols, row = i / cols;
    size = grid->cellSize;
    pivot = t.isRect ? t.pivot : Vec2{0.5f, 0.5f};
    float x0 = P.xMin + grid->padding.x + static_cast<float>(col) * (size.x + grid->spacing.x);
    float y1 = P.yMax - grid->padding.y - static_cast<float>(row) * (size.y + grid->spacing.y);
    pivotPos = {x0 + pivot.x * size.x, y1 - size.y + pivot.y * size.y};
  } else if (t.isRect) {
    float ax0 = P.xMin + t.anchorMin.x * psize.x, ax1 = P.xMin + t.anchorMax.x * psize.x;
    float ay0 = P.yMin + t.anchorMin.y * psize.y, ay1 = P.yMin + t.anchorMax.y * psize.y;
    // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give 180; equal anchors leave
    // sizeDelta as the whole size.
    size = {ax1 - ax0 + t.sizeDelta.x, ay1 - ay0 + t.sizeDelta.y};
    pivot = t.pivot;
    pivotPos = {ax0 + (ax1 - ax0) * pivot.x + t.anchoredPosition.x, ay0 + (ay1 - ay0) * pivot.y + t.anchoredPosition.y};
  } else {
    size = psize;
    pivot = {0.5f, 0.5f};
    pivotPos = P.center() + Vec2{t.localPosition.x, t.localPosition.y};
  }
  UIPlacement out;
  // Pivot 0.5 on a width of 100 spans -50 to 50, so localScale leaves the pivot where it is.
  out.local = {-pivot.x * size.x, -pivot.y * size.y, (1 - pivot.x) * size.x, (1 - pivot.y) * size.y};
  out.offset = pp.toCanvas(pivotPos);
  out.scale = {pp.scale.x * t.localScale.x, pp.scale.y * t.localScale.y};
  return out;
}

std::optional<UIPlacement> RectLayout::placementOf(const Object& o) {
  std::vector<const Object*> chain;
  const Object* cur = &o;
  for (; cur; cur = cur->parent()) {
    chain.push_back(cur);
    if (firstOf<Canvas>(*cur)) break;
  }
  if (!cur) return std::nullopt;
  UIPlacement p = canvasPlacement();
  // Starts below the last entry, the canvas object, which covers the whole canvas whatever its
  // Transform says.
  for (size_t i = chain.size() - 1; i-- > 0;) p = childPlacement(*chain[i + 1], p, *chain[i]);
  return p;
}

std::optional<UIRect> RectLayout::rectOnCanvas(const Object& o) {
  auto p = placementOf(o);
  if (!p) return std::nullopt;
  return p->onCanvas();
}

std::optional<UIRect> RectLayout::rectOnScreen(const Object& o) {
  auto r = rectOnCanvas(o);
  if (!r) return std::nullopt;
  Vec2 a = Canvas::canvasToScreen({r->xMin, r->yMin});
  Vec2 b = Canvas::canvasToScreen({r->xMax, r->yMax});
  return UIRect{a.x, a.y, b.x, b.y};
}

std::optional<Vec2> RectLayout::screenCenter(const Object& o) {
  auto r = rectOnScreen(o);
  if (!r) return std::nullopt;
  return r->center();
}

namespace {
void visitRec(Object& o, const UIPlacement& p, const RectLayout::Visitor& fn) {
  if (!fn(o, p)) return;
  // Index: a visitor may add children.
  for (size_t i = 0; i < o.children().size(); ++i) {
    // Shared ownership keeps the child alive through its own visit, even if the visitor takes it
    // out of the list.
    std::shared_ptr<Object> ch = o.children()[i];
    if (!ch->activeSelf() || ch->isDestroyed()) continue;
    visitRec(*ch, RectLayout::childPlacement(o, p, *ch), fn);
  }
}
}  // namespace

void RectLayout::visit(Object& canvasObject, const Visitor& fn) {
  if (!canvasObject.activeInHierarchy()) return;
  visitRec(canvasObject, canvasPlacement(), fn);
}

}  // namespace eng
