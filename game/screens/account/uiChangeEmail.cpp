/*
 * Supplies what uiEmailSteps leaves open, for linking an address to the current player. The base
 * runs the two steps and calls back here to send each request, which carries this component along.
 * After a successful check the address goes into the player data, the profile is saved, and the
 * uiConfig held in ConfigUI is refreshed and shown; the base then destroys the dialog.
 */
#include "screens/account/uiChangeEmail.h"

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/account/uiConfig.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

namespace {
// The rows follow the field order of Texts. The closing false keeps "N003" from reading as a lost
// connection, so it gets the general line.
const uiEmailSteps::Texts kTexts = {
    {"you are not connected to the internet", "please connect to continue"},
    {"This email is already in use", "please enter another one"},
    {"could not update your account", "try again"},
    {"Code not valid", "try again"},
    {"Error", "try again"},
    {"this code is invalid", "enter a valid one"},
    false,
};

void backToProfile(const eng::Ref<uiConfig>& profile) {
  if (!profile) return;
  profile->setInfo();
  profile->show();
}
}  // namespace

void uiChangeEmail::initVariables() {
  uiEmailSteps::initVariables();
  // The base has to run first, because it looks up txtEmail.
  PlayerData* p = GameAPI::player();
  if (txtEmail) txtEmail->text = p ? p->Email : "";
}

void uiChangeEmail::init(eng::Ref<uiConfig> _configUi) {
  ConfigUI = _configUi;
  initVariables();
  popIn();
}

const uiEmailSteps::Texts& uiChangeEmail::texts() const { return kTexts; }

bool uiChangeEmail::unchanged(const std::string& _email) const {
  PlayerData* p = GameAPI::player();
  // Without a player no address counts as unchanged. While the stored address is empty, an empty
  // field does, and OK just closes the dialog.
  return p && _email == p->Email;
}

void uiChangeEmail::askCode(const std::string& _email) {
  if (Game::API) Game::API->changeEmail(_email, self<eng::Component>());
}

void uiChangeEmail::checkCode(const std::string& _code, const std::string& _email) {
  if (Game::API) Game::API->verifyCodeSaveEmail(_code, _email, self<eng::Component>());
}

// The profile keeps the address that the service has just stored: the one the code was checked for.
void uiChangeEmail::loaded(const std::string& _email) {
  // Set before the return to the profile, whose setInfo reads the address from the player data.
  if (PlayerData* p = GameAPI::player()) p->Email = _email;
  if (Game::API) Game::API->saveProfile();
  backToProfile(ConfigUI);
}

void uiChangeEmail::leave() { backToProfile(ConfigUI); }

void uiChangeEmail::openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) {
  box.init3(self<uiWidget>(), _error, _exp);
}

namespace {
eng::Class<uiChangeEmail> reg("uiChangeEmail", [](eng::Class<uiChangeEmail>& c) {
  c.base<uiWidget>();
  c.handler("btn_send_email", &uiChangeEmail::btn_send_email);
  c.handler("btn_resend_email", &uiChangeEmail::btn_resend_email);
  c.handler("btn_verify_code", &uiChangeEmail::btn_verify_code);
  c.handler("btn_back", &uiChangeEmail::btn_back);
});
}  // namespace
