#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace eng {

// A button: a click runs the handler it is bound to. In a template it names a handler of a component of
// the template ("onClick": { "handler": "btnOk", "target": "@path" }); without a target the handler is looked for on
// the button's object and then on each object above it up to the template's root.
class Button : public Component {
 public:
  bool interactable = true;
  // The look while a finger holds it: this sprite on the button's image, or without one the image darkened.
  std::string pressedSprite;
  std::string handlerName;
  std::function<void()> onClick;
  // Runs the handler when the button is interactable, on an active object and under no group that refuses
  // input; false otherwise.
  bool click();
};

}  // namespace eng
