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
  // Once the frame's touches are published: a press focuses the field under it (or none), and a field that
  // went away loses the focus.
  static void followPresses();
  static InputField* focused();
  static void focus(InputField* f);
  static bool caretVisible();  // blinks twice a second
};

}  // namespace eng
