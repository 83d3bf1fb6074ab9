#include "screens/msgbox/uiMsgHireRent.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/uiMsgCaller.h"

namespace {
const bool kHooked = (eng::Engine::onReset([] { uiMsgHireRent::Instance = {}; }, "game.uiMsgHireRent"), true);
}  // namespace

eng::Ref<uiMsgHireRent> uiMsgHireRent::activate() {
  Instance = GameGUI::loadAs<uiMsgHireRent>("uiMsgHireRent");
  return Instance;
}

void uiMsgHireRent::init(const std::string& _desc, eng::Ref<uiWidget> _bandEquipPlayUi) {
  txtDescription = getText("txtDescription");
  if (txtDescription) txtDescription->text = _desc;
  BandEquipPlayUi = _bandEquipPlayUi;
  popIn();
}

// The one box that closes without the click sound.
void uiMsgHireRent::btnOk() {
  if (uiMsgCaller* c = msgbox::caller(BandEquipPlayUi)) c->doneMsgHireRent();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiMsgHireRent> reg("uiMsgHireRent", [](eng::Class<uiMsgHireRent>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiMsgHireRent::btnOk);
});
}  // namespace
