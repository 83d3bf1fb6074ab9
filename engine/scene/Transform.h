#pragma once
#include "engine/sys/Vec.h"

namespace eng {

// Position, rotation and scale of an object relative to its parent, and its rectangle for the UI.
// Rectangle layout follows the usual anchor model: anchors pick a box inside the parent's rectangle,
// sizeDelta grows it, anchoredPosition moves the pivot from the anchor reference point.
struct Transform {
  Vec3 localPosition;
  Vec3 localEulerAngles;  // degrees
  Vec3 localScale = Vec3::one();

  bool isRect = false;
  Vec2 anchoredPosition;
  Vec2 sizeDelta;
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
};

}  // namespace eng
