#include "screens/menus/uiOfflineFirstTime.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

namespace {
const bool kHooked = (eng::Engine::onReset([] { uiOfflineFirstTime::Instance = {}; }, "game.uiOfflineFirstTime"), true);

void setActive(const eng::Ref<eng::Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

eng::Ref<uiOfflineFirstTime> uiOfflineFirstTime::activate() {
  Instance = GameGUI::loadAs<uiOfflineFirstTime>("uiOfflineFirstTime");
  return Instance;
}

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
  setActive(btnContinue, false);
  setActive(txtFailed, false);
  if (Game::API) Game::API->retryConnect(Handlers::Str(bind(&uiOfflineFirstTime::connectResult)));
}

void uiOfflineFirstTime::connectResult(std::string _rcode) {
  if (gameObject().isDestroyed()) return;
  if (_rcode == "ok") {
    eng::Log::write("connection success!!");
    if (ui::Main) ui::Main->askIfNewPlayer();
    eng::destroy(&gameObject());
    return;
  }
  eng::Log::write("connection failed!!");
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
