/*
 * Applies a layer down an object tree by recursion; null is ignored.
 */
#include "core/Utility.h"

#include "engine/scene/Object.h"

void Utility::setLayer(eng::Object* go, int layer) {
  if (!go) return;
  go->layer = layer;
  for (const auto& child : go->children()) setLayer(child.get(), layer);
}
