/*
 * Registers the panel by name on its widget base alone.
 */
#include "screens/song/uiPlay.h"

#include "engine/scene/Registry.h"

namespace {
eng::Class<uiPlay> reg("uiPlay", [](eng::Class<uiPlay>& c) { c.base<uiWidget>(); });
}  // namespace
