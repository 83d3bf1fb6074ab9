/*
 * Edits the text at its end only, and only while acceptsInput() holds; each edit that changes it
 * reports the whole text once.
 */
#include "engine/ui/InputField.h"

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"

namespace eng {

bool InputField::acceptsInput() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::allowsInput(gameObject());
}

void InputField::type(std::string_view typed) {
  if (!acceptsInput()) return;
  bool changed = false;
  for (char ch : typed) {
    if (characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit) break;
    char c = onValidateInput ? onValidateInput(text, static_cast<int>(text.size()), ch) : ch;
    // A refused character is skipped and the later ones still get their turn; when all are
    // refused, onValueChanged is not called.
    if (c == '\0') continue;
    text.push_back(c);
    changed = true;
  }
  if (changed && onValueChanged) onValueChanged(text);
}

void InputField::backspace() {
  if (!acceptsInput() || text.empty()) return;
  // A whole character goes, not the last byte of one.
  while (text.size() > 1 && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  // The loop took the UTF-8 continuation bytes, so this removes the lead byte or a plain ASCII
  // character.
  text.pop_back();
  if (onValueChanged) onValueChanged(text);
}

void InputField::endEdit() {
  if (!acceptsInput()) return;
  if (onEndEdit) onEndEdit(text);
}

namespace {
Class<InputField> reg("InputField", [](Class<InputField>& c) {
  c.base<TextBase>();
  c.field("characterLimit", &InputField::characterLimit);
  c.field("interactable", &InputField::interactable);
  c.field("placeholder", &InputField::placeholder);
});
}  // namespace

}  // namespace eng
