/*
 * Lets the player rename the band from the profile screen. btn_ok checks the typed title and sends
 * it; the answer comes back through successBandName, which returns to the profile, or
 * errorBandName, which opens the error box and leaves the dialog up.
 */
#include "screens/account/uiChangeBandName.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/uiConfig.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

void uiChangeBandName::init(eng::Ref<uiConfig> _configUi) {
  ConfigUI = _configUi;
  prepare(bandname::currentTitle());
}

void uiChangeBandName::btn_ok() {
  if (MessageActive || IsValidating) return;
  gui::click();
  std::string text = typed();
  // An unchanged title leaves before the checks and sends no request. The raw text is compared, so
  // an added blank goes on to be trimmed and tested.
  if (text == bandname::currentTitle()) {
    backToProfile();
    return;
  }
  std::string name = account::trimmed(text);
  if (const auto* r = bandname::refusal(name, true)) {
    shoxMsgBandNameInvalid(r->error, r->exp);
    return;
  }
  // The waiting state is set before the call, so even an answer given during it would find the
  // dialog waiting and could end that state.
  waiting(true);
  if (Game::API) Game::API->changeBandName(GameAPI::NameEncode(name), self<eng::Component>());
}

void uiChangeBandName::btn_back() {
  if (MessageActive || IsValidating) return;
  gui::click();
  backToProfile();
}

// The profile screen is told before the dialog destroys its own object.
void uiChangeBandName::backToProfile() {
  if (ConfigUI) ConfigUI->doneBandName();
  eng::destroy(&gameObject());
}

void uiChangeBandName::successBandName() {
  IsValidating = false;
  backToProfile();
}

void uiChangeBandName::errorBandName(const std::string& _errorCode) { showError(_errorCode, "e03"); }

void uiChangeBandName::openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) {
  box.init2(self<uiWidget>(), _error, _exp);
}

namespace {
eng::Class<uiChangeBandName> reg("uiChangeBandName", [](eng::Class<uiChangeBandName>& c) {
  c.base<uiWidget>();
  c.handler("btn_ok", &uiChangeBandName::btn_ok);
  c.handler("btn_back", &uiChangeBandName::btn_back);
});
}  // namespace
