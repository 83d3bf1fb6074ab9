/*
 * Holds the player at the first connection until it succeeds, as no offline choice is given.
 * btn_Continue shows the waiting text and starts the attempt; connectResult receives the outcome.
 * A result of "ok" passes control to askIfNewPlayer and destroys the screen, and any other brings
 * the button back for another try.
 */
#include "screens/menus/uiOfflineFirstTime.h"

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

void uiOfflineFirstTime::init() {
  txtTryingToConnect = getObj("txtTryingToConnect");
  txtFailed = getObj("txtFailed");
  btnContinue = getObj("btnContinue");
  setActive(txtTryingToConnect, false);
  setActive(txtFailed, false);
  setActive(btnContinue, true);
  popIn();
}

void uiOfflineFirstTime::btn_Continue() {
  setActive(txtTryingToConnect, true);
  // Hidden until the reply, so one press starts one attempt.
  setActive(btnContinue, false);
  setActive(txtFailed, false);
  if (Game::API) Game::API->retryConnect(Handlers::Str(bind(&uiOfflineFirstTime::connectResult)));
}

void uiOfflineFirstTime::connectResult(std::string _rcode) {
  // A late reply may find the screen gone; nothing below may run then.
  if (gameObject().isDestroyed()) return;
  if (_rcode == "ok") {
    eng::Log::write("connection success!!");
    if (ui::Main) ui::Main->askIfNewPlayer();
    eng::destroy(&gameObject());
    return;
  }
  eng::Log::write("connection failed!!");
  // The failure text stays up beside the button until the next press clears it.
  setActive(txtFailed, true);
  setActive(txtTryingToConnect, false);
  setActive(btnContinue, true);
}

namespace {
eng::Class<uiOfflineFirstTime> regFirst("uiOfflineFirstTime", [](eng::Class<uiOfflineFirstTime>& c) {
  c.base<uiWidget>();
  c.handler("btn_Continue", &uiOfflineFirstTime::btn_Continue);
});
}  // namespace
