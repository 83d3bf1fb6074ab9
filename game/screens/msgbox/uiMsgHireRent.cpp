/*
 * Shows a description handed in by the caller and keeps that caller in BandEquipPlayUi, so that
 * the OK button can report back before the box is destroyed.
 */
#include "screens/msgbox/uiMsgHireRent.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/uiMsgCaller.h"

void uiMsgHireRent::init(const std::string& _desc, eng::Ref<uiWidget> _bandEquipPlayUi) {
  txtDescription = getText("txtDescription");
  if (txtDescription) txtDescription->text = _desc;
  BandEquipPlayUi = _bandEquipPlayUi;
  popIn();
}

// The one box that closes without the click sound.
void uiMsgHireRent::btnOk() {
  // Without a caller to answer, the box still closes.
  if (uiMsgCaller* c = msgbox::caller(BandEquipPlayUi)) c->doneMsgHireRent();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiMsgHireRent> reg("uiMsgHireRent", [](eng::Class<uiMsgHireRent>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiMsgHireRent::btnOk);
});
}  // namespace
