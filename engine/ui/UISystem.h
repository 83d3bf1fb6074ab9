#pragma once
#include <vector>

#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"
#include "engine/ui/RectLayout.h"

namespace eng {

class Button;
class Canvas;
class Image;
class TextBase;

// One widget hit by a raycast.
struct UIHit {
  Object* object = nullptr;
  Canvas* canvas = nullptr;
  UIRect rect;  // canvas units
};

// One thing a backend draws, in draw order; the rectangle is in canvas units (Canvas::canvasToScreen maps it).
struct UIDrawItem {
  const Image* image = nullptr;  // exactly one of image and text is set
  const TextBase* text = nullptr;
  UIRect rect;
  float alpha = 1;       // the product of the CanvasGroup alphas above it
  bool pressed = false;  // an image of a button that a finger or the mouse holds down
  float scale = 1;       // how much the transforms above it scale it (letters grow and shrink with it)
};

// The screen widgets as a whole: the canvases in draw order, the raycast that tells whether a screen point is
// over the UI and which button takes it, and the pointer handling that turns a press and release on the same
// button into a click. Each frame, before the components' hooks, the touches (or else the left mouse button)
// of the frame are dispatched.
class UISystem {
 public:
  // Active canvases of the loaded scenes, lowest sorting order first (later ones are drawn above).
  static std::vector<Canvas*> canvases();
  // Every raycast target under the point (screen pixels), topmost first.
  static std::vector<UIHit> raycastAll(Vec2 screenPos);
  static bool isPointerOverUI(Vec2 screenPos);
  // The button that takes a press at the point: the first button on the topmost hit or above it.
  static Button* buttonAt(Vec2 screenPos);
  // A tap at the point: clicks the button there; false when no button took it.
  static bool clickAt(Vec2 screenPos);
  // The images and texts to draw, back to front.
  static void collectDrawables(std::vector<UIDrawItem>& out);
  // The first thing drawn after `target` (outside its own subtree) that shows at the point: an image or a
  // non-empty text with some opacity. Null when nothing is drawn over the target there.
  static const Object* drawnOver(const Object& target, Vec2 screenPos);
  // The product of the CanvasGroup alphas on the object and above it.
  static float groupAlpha(const Object& o);
  // Whether a pointer holds the button down and is still over it.
  static bool isPressed(const Button& b);
  // Clicks made by the pointer step, and the button of the last one (for identity only, never followed).
  static unsigned long clickCount();
  static const Button* lastClicked();
  // Engine side: the pointer step of the frame.
  static void dispatchPointers();
};

}  // namespace eng
