/*
 * These helpers turn a panel, or a screen the controller keeps, into the message-box interface,
 * and pass null or an empty Ref along when a step finds nothing.
 */
#include "ui/uiMsgCaller.h"

#include "core/Flow.h"
#include "core/Game.h"

namespace msgbox {

// A cross-cast between two sibling bases of the screen, which needs the run-time type.
uiMsgCaller* caller(const eng::Ref<uiWidget>& panel) { return dynamic_cast<uiMsgCaller*>(panel.get()); }

uiMsgCaller* mainScreen(FlowScreen field) {
  Flow* m = ui::Main.get();
  return m ? caller(m->screen(field)) : nullptr;
}

eng::Ref<uiWidget> mainSubPanel(FlowScreen field) {
  uiMsgCaller* s = mainScreen(field);
  return s ? s->locationPanel() : eng::Ref<uiWidget>();
}

void handBack(uiMsgCaller* screen, int parentId) {
  if (!screen) return;
  if (parentId == 3)
    screen->MessageActive = false;
  else
    screen->deactivateMsg();
}

}  // namespace msgbox
