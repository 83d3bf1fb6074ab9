/*
 * Greets the returning player by band name, reports the visit to the remote service, and gives way
 * to the main menu on the button press.
 */
#include "screens/menus/uiWelcomeBack.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

void uiWelcomeBack::init() {
  txtWelcomeBandTitle = getText("txtWelcome");
  PlayerData* p = GameAPI::player();
  // The title is stored encoded, so it must be decoded for display.
  if (txtWelcomeBandTitle && p) txtWelcomeBandTitle->text = GameAPI::NameDecode(p->BandTitle);
  // Counted once per init, and only when a remote service exists.
  if (Game::API && Game::API->Remote) Game::API->Remote->increaseVisits();
  popIn();
}

void uiWelcomeBack::btnLetsRock() {
  if (ui::Main) ui::Main->showMainMenu(true);
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiWelcomeBack> reg("uiWelcomeBack", [](eng::Class<uiWelcomeBack>& c) {
  c.base<uiWidget>();
  c.handler("btnLetsRock", &uiWelcomeBack::btnLetsRock);
});
}  // namespace
