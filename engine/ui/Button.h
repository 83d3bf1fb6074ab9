#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace eng {

// A button: a click runs the handler it is bound to. In a template it names a handler of a component of
// the template ("onClick": { "handler": "btnOk", "target": "@path" }); the target defaults to the root.
class Button : public Component {
 public:
  bool interactable = true;
  std::string handlerName;
  std::function<void()> onClick;
  // Runs the handler when the button is interactable and on an active object; false otherwise.
  bool click();
};

}  // namespace eng
