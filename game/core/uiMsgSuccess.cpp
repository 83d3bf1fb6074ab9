/*
 * Shows a success box over one of five screens and tells that screen when the box is closed. The
 * box is loaded by activate, init keeps the screen's number in ParentId, and btnClose turns that
 * number back into the screen to release.
 */
#include "core/uiMsgSuccess.h"

#include "core/GameGUI.h"
#include "core/uiMain.h"
#include "core/uiMsgCaller.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace {
const bool kHooked = (eng::Engine::onReset([] { uiMsgSuccess::Instance = {}; }, "game.uiMsgSuccess"), true);
}  // namespace

eng::Ref<uiMsgSuccess> uiMsgSuccess::activate() {
  Instance = GameGUI::loadAs<uiMsgSuccess>("uiMsgSuccess");
  return Instance;
}

void uiMsgSuccess::init(int _parentId) {
  ParentId = _parentId;
  popIn();
}

void uiMsgSuccess::btnClose() {
  msgbox::clickSound();
  uiMsgCaller* screen = nullptr;
  switch (ParentId) {
    case 1:
      screen = msgbox::caller(msgbox::mainSubPanel(&uiMain::Map));
      break;
    case 2:
      screen = msgbox::mainScreen(&uiMain::Equipment);
      break;
    case 3:
      screen = msgbox::mainScreen(&uiMain::Shop);
      break;
    case 4:
      screen = msgbox::mainScreen(&uiMain::WearCharm);
      break;
    case 5:
      screen = msgbox::mainScreen(&uiMain::BandMembers);
      break;
    default:
      break;
  }
  // Number 3, the shop, has its flag cleared directly, while the others get deactivateMsg. An
  // unknown number leaves screen null, and the box just pops out.
  if (screen && ParentId == 3)
    screen->MessageActive = false;
  else if (screen)
    screen->deactivateMsg();
  popOut();
}

void uiMsgSuccess::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgSuccess> reg("uiMsgSuccess", [](eng::Class<uiMsgSuccess>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgSuccess::btnClose);
});
}  // namespace
