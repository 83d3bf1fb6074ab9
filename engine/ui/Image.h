#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/sys/Vec.h"

namespace eng {

struct UIRect;

// A picture on a widget's rectangle: a sprite (resource path, "" for a plain colour), a colour tint and,
// for a filled image, the share of the rectangle shown from its left edge.
class Image : public Component {
 public:
  enum Type { Simple = 0, Filled = 1 };
  std::string sprite;
  Color color{1, 1, 1, 1};
  int type = Simple;
  float fillAmount = 1;  // 0..1, for Filled
  bool raycastTarget = true;
  // Nine-slice: the border of the sprite, in its pixels, kept unstretched (drawn as that many canvas units)
  // while the middle stretches, so rounded corners stay round at any size. 0: the sprite stretches whole.
  float slice = 0;

  void setFillAmount(float f);
  // The corners of a nine-slice `slice` drawn on a rectangle of `size` (canvas units): the border, shrunk
  // alike both ways to fit, so a plate too low for its border keeps round ends instead of squashed ones.
  static float sliceCorner(float slice, Vec2 size);
  // The part of `rect` that shows: all of it for a simple image, the left share for a filled one.
  UIRect shownRect(const UIRect& rect) const;
};

}  // namespace eng
