/*
 * Shows one of two versions of the update notice and acts on the player's choice. init looks up
 * both sets of widgets, turns on the set matching the mandatory flag, and stores the address that
 * btn_Update later opens. Continuing resumes the welcome flow and destroys the notice, whereas
 * updating leaves it on screen.
 */
#include "screens/menus/uiNewVersion.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
using gui::setActive;
}  // namespace

void uiNewVersion::init(bool _mandatory, std::string _urlToUpdateGame) {
  txtOption = getObj("txtOption");
  txtMandatory = getObj("txtMandatory");
  btnContinue = getObj("btnContinue");
  btnUpdateOption = getObj("btnUpdateOption");
  btnUpdateMandatory = getObj("btnUpdateMandatory");
  iconOption = getObj("iconOption");
  iconMandatory = getObj("iconMandatory");
  // Every widget of both sets is set explicitly, so the result does not depend on which ones the
  // template left active.
  setActive(txtMandatory, _mandatory);
  setActive(btnUpdateMandatory, _mandatory);
  setActive(iconMandatory, _mandatory);
  setActive(txtOption, !_mandatory);
  setActive(iconOption, !_mandatory);
  // The mandatory notice has no continue button, which leaves updating as its only action.
  setActive(btnContinue, !_mandatory);
  setActive(btnUpdateOption, !_mandatory);
  urlToUpdateGame = std::move(_urlToUpdateGame);
  popIn();
}

void uiNewVersion::btn_Continue() {
  if (ui::Main) ui::Main->continueWelcome();
  eng::destroy(&gameObject());
}

// The address comes from the service's reply: the engine opens only a plain https address.
void uiNewVersion::btn_Update() { eng::Application::openURL(urlToUpdateGame); }

namespace {
eng::Class<uiNewVersion> regNew("uiNewVersion", [](eng::Class<uiNewVersion>& c) {
  c.base<uiWidget>();
  c.handler("btn_Continue", &uiNewVersion::btn_Continue);
  c.handler("btn_Update", &uiNewVersion::btn_Update);
});
}  // namespace
