/*
 * Takes the first band title of a player, checks it locally and sends it to the account service. A
 * refused title opens a message box and sends nothing; an accepted one starts the wait, which ends
 * in successBandName or errorBandName. Success leads to the next welcome panel, Back to the main
 * menu, and both destroy the dialog.
 */
#include "screens/account/uiEnterBandName.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/account/AccountScreens.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

void uiEnterBandName::init() { prepare(""); }

// Its OK sends the title the way the rename does, so that the wait it shows ends with the service's answer.
void uiEnterBandName::btn_ok() {
  if (MessageActive || IsValidating) return;
  gui::click();
  // Trimmed before the test for emptiness, so a title made of spaces alone counts as empty.
  std::string name = account::trimmed(typed());
  if (name.empty()) {
    shoxMsgBandNameInvalid(bandname::kEmpty.error, bandname::kEmpty.exp);
    return;
  }
  // A null result means that the title has passed the checks.
  if (const auto* r = bandname::refusal(name, false)) {
    shoxMsgBandNameInvalid(r->error, r->exp);
    return;
  }
  // The wait starts before the request goes out, and while IsValidating is set further clicks on
  // OK and Back are ignored.
  waiting(true);
  if (Game::API) Game::API->setBandName(GameAPI::NameEncode(name), self<eng::Component>());
}

void uiEnterBandName::btn_back() {
  if (MessageActive || IsValidating) return;
  gui::click();
  if (ui::Main) ui::Main->showMainMenu(true);
  eng::destroy(&gameObject());
}

void uiEnterBandName::successBandName() {
  IsValidating = false;
  if (ui::Main) ui::Main->showWelcomeNextPanel();
  eng::destroy(&gameObject());
}

void uiEnterBandName::errorBandName(const std::string& _errorCode) { showError(_errorCode, "e04"); }

void uiEnterBandName::openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) {
  box.init(self<uiWidget>(), _error, _exp);
}

namespace {
eng::Class<uiEnterBandName> reg("uiEnterBandName", [](eng::Class<uiEnterBandName>& c) {
  c.base<uiWidget>();
  c.handler("btn_ok", &uiEnterBandName::btn_ok);
  c.handler("btn_back", &uiEnterBandName::btn_back);
});
}  // namespace
