#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Text.h"

namespace eng {

// A text the player types into. Every typed character passes the validation hook, which returns the
// character to insert or '\0' to refuse it; setting `text` from code is not validated.
class InputField : public TextBase {
 public:
  using Validator = std::function<char(const std::string& text, int charIndex, char addedChar)>;
  int characterLimit = 0;  // 0: no limit
  bool interactable = true;
  std::string placeholder;
  Validator onValidateInput;
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onEndEdit;

  // Typing at the end of the text, one character at a time, as the keyboard delivers them.
  void type(std::string_view typed);
  void backspace();
  // The player is done (return key or focus lost).
  void endEdit();
  bool acceptsInput() const;
  // An empty field shows its placeholder, as the renderer draws it.
  std::string shownText() const override { return text.empty() ? placeholder : text; }
};

}  // namespace eng
