#pragma once
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The small setters every screen uses on the children it looked up. Each does nothing on an empty Ref: a child
// the template lacks is already recorded by the lookup, and a destroyed one counts as empty.
namespace gui {

void setActive(const eng::Ref<eng::Object>& o, bool on);
// Shows or hides the object that carries the component.
template <class C>
void setActive(const eng::Ref<C>& c, bool on) {
  if (c) c->gameObject().setActive(on);
}
// Leaves the label alone when it already shows the text.
void setText(const eng::Ref<eng::Text>& t, const std::string& s);
void setSprite(const eng::Ref<eng::Image>& i, const std::string& sprite);
// The button click sound, played by the controller while there is one.
void click();

}  // namespace gui
