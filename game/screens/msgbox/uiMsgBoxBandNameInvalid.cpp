/*
 * Shows a refusal and its explanation over one of four dialogs, then returns control to that
 * dialog. Each init variant stores its dialog in its own field, empties the other three and passes
 * the texts to show, which fills the labels and pops the box in. btnClose finds the dialog through
 * whichever field is set, so the fields must be settled before the player can close the box.
 */
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

void uiMsgBoxBandNameInvalid::show(const std::string& _error, const std::string& _exp) {
  txtError = getText("txtError");
  txtExp = getText("txtExp");
  // A label the template lacks is skipped, and the box still opens.
  if (txtError) txtError->text = _error;
  if (txtExp) txtExp->text = _exp;
  popIn();
}

void uiMsgBoxBandNameInvalid::init(eng::Ref<uiWidget> _uIBandName, const std::string& _error, const std::string& _exp) {
  UIBandName = _uIBandName;
  // A reference left from an earlier opening could win the choice in btnClose, so the other three
  // are emptied.
  UIChangeBandName = UIChangeEmail = UILoadAccountByEmail = {};
  show(_error, _exp);
}

void uiMsgBoxBandNameInvalid::init2(eng::Ref<uiWidget> _uIChangeBandName, const std::string& _error,
                                    const std::string& _exp) {
  UIChangeBandName = _uIChangeBandName;
  UIBandName = UIChangeEmail = UILoadAccountByEmail = {};
  show(_error, _exp);
}

void uiMsgBoxBandNameInvalid::init3(eng::Ref<uiWidget> _uIChangeEmail, const std::string& _error,
                                    const std::string& _exp) {
  UIChangeEmail = _uIChangeEmail;
  UIBandName = UIChangeBandName = UILoadAccountByEmail = {};
  show(_error, _exp);
}

void uiMsgBoxBandNameInvalid::init4(eng::Ref<uiWidget> _uILoadAccountByEmail, const std::string& _error,
                                    const std::string& _exp) {
  UILoadAccountByEmail = _uILoadAccountByEmail;
  UIBandName = UIChangeBandName = UIChangeEmail = {};
  show(_error, _exp);
}

void uiMsgBoxBandNameInvalid::btnClose() {
  gui::click();
  // Takes the first set field in this order; after init3 the first three are empty, so
  // UIChangeEmail is reached.
  eng::Ref<uiWidget> dialog = UIChangeBandName       ? UIChangeBandName
                              : UIBandName           ? UIBandName
                              : UILoadAccountByEmail ? UILoadAccountByEmail
                                                     : UIChangeEmail;
  if (uiMsgCaller* c = msgbox::caller(dialog)) c->deactivateMsg();
  popOut();
}

void uiMsgBoxBandNameInvalid::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgBoxBandNameInvalid> reg("uiMsgBoxBandNameInvalid", [](eng::Class<uiMsgBoxBandNameInvalid>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgBoxBandNameInvalid::btnClose);
});
}  // namespace
