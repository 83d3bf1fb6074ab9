/*
 * Both helpers work from a panel's type: one finds its registered name, the other makes a separate
 * reset hook for it.
 */
#include "ui/uiPanel.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace gui {

std::string panelName(std::type_index panel) {
  const eng::ClassInfo* info = eng::Registry::byType(panel);
  return info ? info->name : std::string();
}

bool forgetOnReset(std::type_index panel, std::function<void()> forget) {
  eng::Engine::onReset(std::move(forget), std::string("game.panel.") + panel.name());
  // The result only gives a static initialiser a value.
  return true;
}

}  // namespace gui
