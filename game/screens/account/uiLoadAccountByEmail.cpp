/*
 * Supplies the recovery-specific parts of the e-mail dialog whose steps live in uiEmailSteps: its
 * texts, the two service requests and the places it returns to. It is opened through init from the
 * welcome question or through init2 from the profile screen. Each keeps its own opener and clears
 * the other, and loaded and leave read the opener back from that. Both requests pass this
 * component along with the typed values.
 */
#include "screens/account/uiLoadAccountByEmail.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/account/uiConfig.h"
#include "screens/menus/uiWelcomeNewPlayer.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

namespace {
// Filled by position: the order must follow the fields of Texts, or a message shows up under a
// different failure.
const uiEmailSteps::Texts kTexts = {
    {"You are not connected to the internet", "Please connect to continue"},
    {"Email was not found", "try another one"},
    {"Network error", "try again"},
    {"Code not valid", "try again"},
    {"Network error", "try again"},
    {"This code is invalid", "Enter a code valid code"},
    true,
};
}  // namespace

void uiLoadAccountByEmail::init(eng::Ref<uiWelcomeNewPlayer> _welcomeUi) {
  WelcomeUI = _welcomeUi;
  // loaded and leave test ConfigUI first, so one kept from an earlier opening would send the
  // player to the profile screen.
  ConfigUI = {};
  initVariables();
}

void uiLoadAccountByEmail::init2(eng::Ref<uiConfig> _configUi) {
  WelcomeUI = {};
  ConfigUI = _configUi;
  initVariables();
}

void uiLoadAccountByEmail::initVariables() {
  // The steps are reset before the panel pops in, so a reopened dialog does not appear with its
  // previous state.
  uiEmailSteps::initVariables();
  popIn();
}

const uiEmailSteps::Texts& uiLoadAccountByEmail::texts() const { return kTexts; }

void uiLoadAccountByEmail::askCode(const std::string& _email) {
  if (Game::API) Game::API->sendCodeByEmail(_email, self<eng::Component>());
}

void uiLoadAccountByEmail::checkCode(const std::string& _code, const std::string& _email) {
  if (Game::API) Game::API->verifyCodeLoadAccount(_code, _email, self<eng::Component>());
}

// The profile has been replaced and saved before this runs.
void uiLoadAccountByEmail::loaded(const std::string&) {
  if (ConfigUI) {
    ConfigUI->doneEmail();
    return;
  }
  // From the first-run question the welcome screen is closed for good, whereas leave shows it
  // again because no account was loaded.
  if (WelcomeUI) WelcomeUI->close();
  if (ui::Main) ui::Main->loadedAccountByEmail();
}

void uiLoadAccountByEmail::leave() {
  if (ConfigUI) {
    ConfigUI->doneEmail();
  } else if (WelcomeUI) {
    WelcomeUI->show();
  }
}

void uiLoadAccountByEmail::openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) {
  box.init4(self<uiWidget>(), _error, _exp);
}

namespace {
eng::Class<uiLoadAccountByEmail> reg("uiLoadAccountByEmail", [](eng::Class<uiLoadAccountByEmail>& c) {
  c.base<uiWidget>();
  c.handler("btn_send_email", &uiLoadAccountByEmail::btn_send_email);
  c.handler("btn_resend_email", &uiLoadAccountByEmail::btn_resend_email);
  c.handler("btn_verify_code", &uiLoadAccountByEmail::btn_verify_code);
  c.handler("btn_back", &uiLoadAccountByEmail::btn_back);
});
}  // namespace
