/*
 * Answers the first-start question with two buttons. The new-player button tells the main menu and
 * the remote service, then destroys the panel. The recovery button opens the e-mail dialog, passes
 * it this panel and merely hides the panel, so the reference the dialog got stays usable.
 */
#include "screens/menus/uiWelcomeNewPlayer.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/account/uiLoadAccountByEmail.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

void uiWelcomeNewPlayer::init() { popIn(); }

void uiWelcomeNewPlayer::btnNewPlayer() {
  if (ui::Main) ui::Main->showWelcomeNewPlayer();
  if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallNew();
  eng::destroy(&gameObject());
}

void uiWelcomeNewPlayer::btnTryLoadAccount() {
  // A dialog already held is reused; if none can be opened, the question stays on screen rather
  // than vanishing with nothing in its place.
  if (!LoadAccountByEmail) LoadAccountByEmail = uiLoadAccountByEmail::activate();
  if (!LoadAccountByEmail) return;
  LoadAccountByEmail->init(self<uiWelcomeNewPlayer>());
  hide();
}

void uiWelcomeNewPlayer::show() { gameObject().setActive(true); }
void uiWelcomeNewPlayer::close() { eng::destroy(&gameObject()); }
void uiWelcomeNewPlayer::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiWelcomeNewPlayer> reg("uiWelcomeNewPlayer", [](eng::Class<uiWelcomeNewPlayer>& c) {
  c.base<uiWidget>();
  c.handler("btnNewPlayer", &uiWelcomeNewPlayer::btnNewPlayer);
  c.handler("btnTryLoadAccount", &uiWelcomeNewPlayer::btnTryLoadAccount);
});
}  // namespace
