#include "engine/scene/Registry.h"
#include "tests/game/screens/career/AfterSongFixture.h"

namespace {
eng::Class<rdtest::InSongStandIn> reg("InSongStandIn", [](eng::Class<rdtest::InSongStandIn>& c) {
  c.base<uiWidget>();
  c.handler("victoryUiDone", &rdtest::InSongStandIn::victoryUiDone);
  c.handler("msgFameUiDone", &rdtest::InSongStandIn::msgFameUiDone);
  c.handler("activateFameMsgBox", &rdtest::InSongStandIn::activateFameMsgBox);
});
}  // namespace
