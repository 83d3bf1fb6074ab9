#pragma once
#include "engine/scene/Component.h"
#include "engine/sys/Vec.h"

namespace eng {

// A root of screen widgets. Every canvas covers the whole screen at a reference width of 1136 units, origin
// at the centre, y up; its height follows the screen's aspect ratio. Canvases with a higher sorting order
// are drawn above (and hit before) the others.
class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1136.0f;
  int sortingOrder = 0;

  // The canvas size in units: 1136 across, 1136 / aspect high.
  static Vec2 size();
  // Canvas units per screen pixel.
  static float unitsPerPixel();
  // Screen pixels (origin bottom left, y up) to canvas units (origin at the centre) and back.
  static Vec2 screenToCanvas(Vec2 px);
  static Vec2 canvasToScreen(Vec2 units);
};

// Input and hit rules for a subtree: a group that is not interactable disables its buttons and input
// fields; one that does not block raycasts lets hits fall through to what lies below.
class CanvasGroup : public Component {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  float alpha = 1;

  // False when any group on the object or above it is not interactable.
  static bool allowsInput(const Object& o);
  static bool allowsRaycast(const Object& o);
};

}  // namespace eng
