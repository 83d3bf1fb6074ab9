/*
 * Works out the part of a rectangle a picture shows and the size of its nine-slice corners.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/scene/Registry.h"
#include "engine/ui/RectLayout.h"

namespace eng {

void Image::setFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

float Image::sliceCorner(float slice, Vec2 size) {
  // A border of 20 on 100 by 24 becomes 12, half the height.
  return std::max(0.0f, std::min({slice, size.x * 0.5f, size.y * 0.5f}));
}

UIRect Image::shownRect(const UIRect& r) const {
  if (type != Filled) return r;
  UIRect out = r;
  // Clamped again because fillAmount is public and can be set without setFillAmount().
  out.xMax = r.xMin + (r.xMax - r.xMin) * std::clamp(fillAmount, 0.0f, 1.0f);
  return out;
}

namespace {
Class<Image> reg("Image", [](Class<Image>& c) {
  c.field("sprite", &Image::sprite);
  c.field("color", &Image::color);
  c.field("type", &Image::type);
  c.custom("fillAmount", [](Component& comp, const Json& j, Instantiation&) {
    dynamic_cast<Image&>(comp).setFillAmount(j.get<float>());
  });
  c.field("raycastTarget", &Image::raycastTarget);
  c.field("slice", &Image::slice);
});
}  // namespace

}  // namespace eng
