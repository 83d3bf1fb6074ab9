#pragma once
#include <functional>
#include <optional>

#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

namespace eng {

class Canvas;

// An axis-aligned rectangle.
struct UIRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Vec2 size() const { return {xMax - xMin, yMax - yMin}; }
  Vec2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool operator==(const UIRect&) const = default;
};

// Where an object lies on its canvas: its rectangle in its own units (pivot at the origin) and the mapping
// of its own units to canvas units (scale, then offset). Rotation plays no part in UI layout.
struct UIPlacement {
  UIRect local;
  Vec2 scale{1, 1};
  Vec2 offset;
  Vec2 toCanvas(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  UIRect onCanvas() const;
};

// The rectangle layout of the widgets, computed from each object's Transform the usual way: the anchors
// pick a box in the parent's rectangle, sizeDelta grows it, anchoredPosition moves the pivot from the anchor
// reference point, and localScale scales the object and its children about the pivot. An object without a
// rectangle fills its parent (moved by its localPosition). A GridList places its children in cells. A canvas
// root always covers the whole canvas.
class RectLayout {
 public:
  // The nearest canvas on the object or above it, or null when the object is not on a canvas.
  static Canvas* canvasOf(const Object& o);
  // The object's placement on its canvas; nothing when it is not on a canvas.
  static std::optional<UIPlacement> placementOf(const Object& o);
  static std::optional<UIRect> rectOnCanvas(const Object& o);
  // The rectangle in screen pixels (origin bottom left).
  static std::optional<UIRect> rectOnScreen(const Object& o);
  // The centre of the object's rectangle in screen pixels, where a test taps to hit it.
  static std::optional<Vec2> screenCenter(const Object& o);

  // Visits the active subtree of a canvas object, parents before children, children in sibling order (the
  // draw order). The visitor returns false to skip an object's children.
  using Visitor = std::function<bool(Object&, const UIPlacement&)>;
  static void visit(Object& canvasObject, const Visitor& fn);

  // The placement of a child of `parent` at `index` among its siblings.
  static UIPlacement childPlacement(const Object& parent, const UIPlacement& parentPlacement, const Object& child);
};

}  // namespace eng
