#include "ui/uiMsgCaller.h"

#include "core/Game.h"
#include "flow/uiMain.h"

namespace msgbox {

uiMsgCaller* caller(const eng::Ref<uiWidget>& panel) { return dynamic_cast<uiMsgCaller*>(panel.get()); }

uiMsgCaller* mainScreen(eng::Ref<uiWidget> uiMain::*field) {
  uiMain* m = ui::Main.get();
  return m ? caller(m->*field) : nullptr;
}

eng::Ref<uiWidget> mainSubPanel(eng::Ref<uiWidget> uiMain::*field) {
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

void clickSound() {
  if (ui::Main) ui::Main->clickSound();
}

void setActive(const eng::Ref<eng::Object>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace msgbox
