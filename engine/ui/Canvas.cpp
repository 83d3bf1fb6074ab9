/*
 * Converts between screen pixels and canvas units from the current screen size, and answers
 * whether the groups above an object let input or hits through. Nothing is cached, so a resized
 * screen counts from the next call.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Application.h"

namespace eng {

Vec2 Canvas::size() {
  float w = static_cast<float>(Screen::width());
  float h = static_cast<float>(Screen::height());
  // At 1920 by 1080 this gives 1136 by 639 units.
  return {kReferenceWidth, kReferenceWidth * h / w};
}

float Canvas::unitsPerPixel() { return kReferenceWidth / static_cast<float>(Screen::width()); }

Vec2 Canvas::screenToCanvas(Vec2 px) {
  float k = unitsPerPixel();
  // On a screen 2272 pixels wide k is 0.5, so the right edge lands at (2272 - 1136) * 0.5 = 568.
  return {(px.x - static_cast<float>(Screen::width()) * 0.5f) * k,
          (px.y - static_cast<float>(Screen::height()) * 0.5f) * k};
}

Vec2 Canvas::canvasToScreen(Vec2 u) {
  float k = unitsPerPixel();
  return {u.x / k + static_cast<float>(Screen::width()) * 0.5f, u.y / k + static_cast<float>(Screen::height()) * 0.5f};
}

bool CanvasGroup::allowsInput(const Object& o) {
  // The climb starts at the object itself, and one refusing group is enough: an interactable group
  // nearer the object cannot overrule it.
  for (const Object* cur = &o; cur; cur = cur->parent())
    for (const auto& c : cur->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->isDestroyed() && !g->interactable) return false;
  return true;
}

bool CanvasGroup::allowsRaycast(const Object& o) {
  for (const Object* cur = &o; cur; cur = cur->parent())
    for (const auto& c : cur->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->isDestroyed() && !g->blocksRaycasts)
        return false;
  return true;
}

namespace {
Class<Canvas> regCanvas("Canvas", [](Class<Canvas>& c) { c.field("sortingOrder", &Canvas::sortingOrder); });
Class<CanvasGroup> regGroup("CanvasGroup", [](Class<CanvasGroup>& c) {
  c.field("interactable", &CanvasGroup::interactable);
  c.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  c.field("alpha", &CanvasGroup::alpha);
});
}  // namespace

}  // namespace eng
