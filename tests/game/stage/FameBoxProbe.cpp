/*
 * Registers the probe with the engine during static initialization, deriving from uiWidget with
 * one handler.
 */
#include "tests/game/stage/FameBoxProbe.h"

#include "engine/scene/Registry.h"

namespace {
eng::Class<rdtest::FameBoxProbe> reg("FameBoxProbe", [](eng::Class<rdtest::FameBoxProbe>& c) {
  c.base<uiWidget>();
  c.handler("activateFameMsgBox", &rdtest::FameBoxProbe::activateFameMsgBox);
});
}  // namespace
