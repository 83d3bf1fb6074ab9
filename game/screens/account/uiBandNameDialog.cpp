/*
 * Carries the common behaviour of the band-name dialogs: filling the field, switching between
 * editing and waiting, showing errors and judging a title. IsValidating marks a running request
 * and MessageActive an open error box. After a failed request showError ends the first and opens
 * the box, and deactivateMsg brings OK back.
 */
#include "screens/account/uiBandNameDialog.h"

#include "catalogues/Opponents.h"
#include "engine/scene/World.h"
#include "engine/ui/FontMetrics.h"
#include "screens/account/AccountScreens.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"

char uiBandNameDialog::validateInput(const std::string& _input, int _ind, char _added) {
  return account::validateBandName(_input, _ind, _added);
}

void uiBandNameDialog::prepare(const std::string& _text) {
  txtBandTitle = getInputField("inputFieldBandName");
  if (txtBandTitle) {
    txtBandTitle->text = _text;
    // addFilter stacks a layer on each call, so the flag keeps a second prepare from adding the
    // same filter again.
    if (!filtered_) account::addFilter(*txtBandTitle, account::validateBandName);
    filtered_ = true;
  }
  txtValidatingObj = getObj("txtValidating");
  btnOk = getObj("btnOk");
  MessageActive = false;
  // This switches the label and the button, so both must have been looked up before it.
  waiting(false);
  popIn();
}

std::string uiBandNameDialog::typed() const { return txtBandTitle ? txtBandTitle->text : ""; }

void uiBandNameDialog::waiting(bool on) {
  IsValidating = on;
  gui::setActive(txtValidatingObj, on);
  gui::setActive(btnOk, !on);
}

// The service's code for a taken title depends on the dialog, so the caller passes it in. Codes
// that are neither that one nor N03 show the general invalid-name lines.
void uiBandNameDialog::showError(const std::string& _errorCode, const char* inUseCode) {
  IsValidating = false;
  if (_errorCode == inUseCode)
    shoxMsgBandNameInvalid(bandname::kInUse.error, bandname::kInUse.exp);
  else if (_errorCode == "N03")
    shoxMsgBandNameInvalid("you are not connected to the internet", "please connect to continue");
  else
    shoxMsgBandNameInvalid(bandname::kInvalid.error, bandname::kInvalid.exp);
  // OK comes back when the box is closed.
  gui::setActive(txtValidatingObj, false);
}

// The box is made on first use and kept for later errors; MessageActive is set only once there is
// a box to close.
void uiBandNameDialog::shoxMsgBandNameInvalid(const std::string& _error, const std::string& _exp) {
  if (!UINameInvalid) UINameInvalid = uiMsgBoxBandNameInvalid::activate();
  if (!UINameInvalid) return;
  openBox(*UINameInvalid, _error, _exp);
  MessageActive = true;
}

void uiBandNameDialog::deactivateMsg() {
  gui::setActive(btnOk, true);
  MessageActive = false;
}

void uiBandNameDialog::close() { eng::destroy(&gameObject()); }
void uiBandNameDialog::hide() { gameObject().setActive(false); }

namespace bandname {

std::string currentTitle() {
  PlayerData* p = GameAPI::player();
  return p ? GameAPI::NameDecode(p->BandTitle) : "";
}

// The order decides which reason is shown: a taken title of 2 characters gives kInUse with
// inUseFirst and kTooShort without it. Lengths of 3 to 24 characters pass, and the result points
// to a constant the caller must not free.
const Lines* refusal(const std::string& name, bool inUseFirst) {
  size_t n = account::characters(name);
  bool inUse = Opponents::isBandNameInUse(name);
  if (inUseFirst && inUse) return &kInUse;
  if (n <= 2) return &kTooShort;
  if (n > account::kMaxBandName) return &kTooLong;
  // It would show as boxes wherever the band stands (titles are drawn in the display face too).
  if (!eng::FontMetrics::lackingInSomeFace(name).empty()) return &kInvalid;
  if (inUse) return &kInUse;
  return nullptr;
}

}  // namespace bandname
