/*
 * These helpers check their target before touching it, so a screen can pass on a failed lookup, or
 * click without a controller, with no check of its own.
 */
#include "ui/Widgets.h"

#include "core/Flow.h"
#include "core/Game.h"

namespace gui {

void setActive(const eng::Ref<eng::Object>& o, bool on) {
  if (o) o->setActive(on);
}

void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (t && t->text != s) t->text = s;
}

void setSprite(const eng::Ref<eng::Image>& i, const std::string& sprite) {
  if (i) i->sprite = sprite;
}

void click() {
  if (ui::Main) ui::Main->clickSound();
}

}  // namespace gui
