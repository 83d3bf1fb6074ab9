/*
 * Each call looks up the child "icon" again, then sets its picture and visibility from the id;
 * without that child nothing changes.
 */
#include "ui/uiIcons.h"

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

void uiIcons::init(int id) {
  auto o = gameObject().find("icon");
  if (!o) return;
  Icon = o->getComponent<eng::Image>();
  // Negative ids are refused before the cast to size_t below.
  bool known = Icon && id >= 0 && id < static_cast<int>(IconSpriteList.size());
  if (known) Icon->sprite = IconSpriteList[static_cast<size_t>(id)];
  o->setActive(known);
}

namespace {
eng::Class<uiIcons> reg("uiIcons", [](eng::Class<uiIcons>& c) { c.field("IconSpriteList", &uiIcons::IconSpriteList); });
}  // namespace
