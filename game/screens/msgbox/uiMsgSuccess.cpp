/*
 * Confirms a paid action with the template's own text; init records which screen asked, and
 * btnClose uses that number to find the screen and hand back to it before the box pops out.
 */
#include "screens/msgbox/uiMsgSuccess.h"

#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// The screens called back by ParentId; 1 is the world map's location panel.
const msgbox::ScreenField kScreens[] = {FlowScreen::None, FlowScreen::Equipment, FlowScreen::Shop,
                                        FlowScreen::WearCharm, FlowScreen::BandMembers};
}  // namespace

void uiMsgSuccess::init(int _parentId) {
  ParentId = _parentId;
  popIn();
}

void uiMsgSuccess::btnClose() {
  gui::click();
  // The location panel is a sub-panel of the map, so 1 is resolved apart and kScreens holds None
  // in its place.
  uiMsgCaller* screen = ParentId == 1 ? msgbox::caller(msgbox::mainSubPanel(FlowScreen::Map))
                                      : msgbox::mainScreenByParent(ParentId, kScreens);
  msgbox::handBack(screen, ParentId);
  popOut();
}

void uiMsgSuccess::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgSuccess> reg("uiMsgSuccess", [](eng::Class<uiMsgSuccess>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgSuccess::btnClose);
});
}  // namespace
