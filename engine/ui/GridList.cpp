/*
 * Keeps no list of its own: the owner's children are the items, and RectLayout reads the
 * registered fields to place them in cells.
 */
#include "engine/ui/GridList.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace eng {

void GridList::add(Object& item) { item.setParent(owner()); }

Ref<Object> GridList::add(const Template& t) { return Resources::instantiate(t, owner()); }

std::vector<Object*> GridList::items() const {
  std::vector<Object*> out;
  if (!owner()) return out;
  for (const auto& c : owner()->children())
    if (c->activeSelf() && !c->isDestroyed()) out.push_back(c.get());
  return out;
}

void GridList::clear() {
  if (!owner()) return;
  // A copy that shares ownership, so the loop holds should destroy() change the child list.
  // Inactive children go too.
  std::vector<std::shared_ptr<Object>> kids = owner()->children();
  for (auto& k : kids) destroy(k.get());
}

namespace {
Class<GridList> reg("GridList", [](Class<GridList>& c) {
  c.field("cellSize", &GridList::cellSize);
  c.field("spacing", &GridList::spacing);
  c.field("padding", &GridList::padding);
  c.field("columns", &GridList::columns);
});
}  // namespace

}  // namespace eng
