/*
 * Switches the failed-login screen between a choice state, with both buttons, and a waiting state,
 * with only the login text. btnRetryLogin enters the waiting state and hands loginResult to the
 * service as its callback. That reply either opens the main menu and destroys the screen, or
 * restores the buttons along with the failure text. Playing offline leaves the screen at once.
 */
#include "screens/menus/uiOffline.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
using gui::setActive;
}  // namespace

void uiOffline::init() {
  LoginTxt = getObj("txtLogin");
  LoginFailedTxt = getObj("txtLoginFailed");
  LoginBtn = getObj("tryToLoginBtn");
  OfflineBtn = getObj("playOfflineBtn");
  setActive(LoginTxt, false);
  setActive(LoginFailedTxt, false);
  setActive(LoginBtn, true);
  setActive(OfflineBtn, true);
  popIn();
}

void uiOffline::btnRetryLogin() {
  setActive(LoginTxt, true);
  // Both buttons go away while the login runs, so the player can neither start a second login nor
  // go offline before the reply.
  setActive(LoginBtn, false);
  setActive(OfflineBtn, false);
  setActive(LoginFailedTxt, false);
  if (Game::API) Game::API->retryLogin(Handlers::Str(bind(&uiOffline::loginResult)));
}

// An update notice on a retried login counts as a failure here: only a plain "ok" opens the menu.
void uiOffline::loginResult(std::string _rcode) {
  // The reply comes through a callback and may find the screen already destroyed, so this test
  // must precede any use of its widgets.
  if (gameObject().isDestroyed()) return;
  if (_rcode == "ok") {
    eng::Log::write("Login success!!");
    if (ui::Main) ui::Main->showMainMenu(true);
    eng::destroy(&gameObject());
    return;
  }
  eng::Log::write("Login failed!!");
  setActive(LoginFailedTxt, true);
  setActive(LoginTxt, false);
  setActive(LoginBtn, true);
  setActive(OfflineBtn, true);
}

void uiOffline::btnPlayOffline() {
  if (ui::Main) ui::Main->playOffline();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiOffline> regOffline("uiOffline", [](eng::Class<uiOffline>& c) {
  c.base<uiWidget>();
  c.handler("btnRetryLogin", &uiOffline::btnRetryLogin);
  c.handler("btnPlayOffline", &uiOffline::btnPlayOffline);
});
}  // namespace
