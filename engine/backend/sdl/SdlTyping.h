#pragma once
#include <SDL.h>

namespace eng {

class InputField;

// Keyboard typing into input fields. A press on an input field focuses it and starts SDL text input; a
// press elsewhere, or the field going away, ends the edit. Typed text, backspace and return go to the
// focused field.
class SdlTyping {
 public:
  static void reset();
  // Takes a keyboard or text event; false when it is none of those.
  static bool handle(const SDL_Event& e);
  // After the frame's hooks: follows presses to focus fields and drops a field that went away.
  static void afterFrame();
  static InputField* focused();
  static void focus(InputField* f);
  static bool caretVisible();  // blinks twice a second
};

}  // namespace eng
