/*
 * Registers the text components by name with the scene registry while the program's globals are
 * built. The base lists its fields under their own names; the plain label adds none and names that
 * base.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Registry.h"

namespace eng {
namespace {
Class<TextBase> regBase("TextBase", [](Class<TextBase>& c) {
  c.field("text", &TextBase::text);
  c.field("fontSize", &TextBase::fontSize);
  c.field("minFontSize", &TextBase::minFontSize);
  c.field("color", &TextBase::color);
  c.field("alignment", &TextBase::alignment);
  c.field("raycastTarget", &TextBase::raycastTarget);
  c.field("font", &TextBase::font);
  c.field("shadow", &TextBase::shadow);
  c.field("fleeting", &TextBase::fleeting);
});
Class<Text> reg("Text", [](Class<Text>& c) { c.base<TextBase>(); });
}  // namespace
}  // namespace eng
