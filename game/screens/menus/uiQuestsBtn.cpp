/*
 * Keeps the quest button's two marks and decides what a press opens. The menu's quest test turns
 * marks on through showCheck and showPlus, Update animates one of them, and btnQuests turns off
 * the one it acts on. Both marks share one scale and direction, so the pulse carries on from the
 * same size when the active mark changes.
 */
#include "screens/menus/uiQuestsBtn.h"

#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "ui/Widgets.h"
#include "ui/uiPulse.h"

namespace {
// A missing child gives an empty reference instead of failing.
eng::Ref<eng::Image> childImage(eng::Object& o, const char* name) {
  auto child = o.find(name);
  return child ? child->getComponent<eng::Image>() : eng::Ref<eng::Image>();
}
}  // namespace

void uiQuestsBtn::init() {
  CheckImg = childImage(gameObject(), "imgCheck");
  PlusImg = childImage(gameObject(), "imgPlus");
  MaxScale = 0.3f;
  MinScale = 0.2f;
  CurScale = 0.2f;
  ScaleUp = true;
  hideCheck();
  hidePlus();
}

void uiQuestsBtn::showCheck() {
  checkOn = true;
  gui::setActive(CheckImg, true);
}

void uiQuestsBtn::hideCheck() {
  checkOn = false;
  gui::setActive(CheckImg, false);
}

void uiQuestsBtn::showPlus(std::shared_ptr<QuestData> _newQuest) {
  plusOn = true;
  NewQuest = std::move(_newQuest);
  gui::setActive(PlusImg, true);
}

void uiQuestsBtn::hidePlus() {
  plusOn = false;
  gui::setActive(PlusImg, false);
}

// One step a frame, so a whole breath takes 40 frames; with both marks on, the plus breathes.
void uiQuestsBtn::Update() {
  // Points at the member reference without copying it; null means no mark is on, and the scale
  // then stays as it is.
  const eng::Ref<eng::Image>* img = plusOn ? &PlusImg : checkOn ? &CheckImg : nullptr;
  if (!img) return;
  pulseStep(CurScale, ScaleUp, MinScale, MaxScale, 0.005f);
  if (*img) (*img)->gameObject().transform.localScale = {CurScale, CurScale, 1};
}

void uiQuestsBtn::btnQuests() {
  if (!ui::Main) return;
  ui::Main->clickSound();
  // With both marks on, the first press opens the new quest and leaves the check, and the second
  // opens the list.
  if (plusOn) {
    ui::Main->showNewQuest(NewQuest);
    hidePlus();
  } else {
    ui::Main->showQuests();
    // Only the mark is cleared, not the quest's ready state, so the menu's next quest test can
    // show it again.
    if (checkOn) hideCheck();
  }
}

namespace {
eng::Class<uiQuestsBtn> reg("uiQuestsBtn",
                            [](eng::Class<uiQuestsBtn>& c) { c.handler("btnQuests", &uiQuestsBtn::btnQuests); });
}  // namespace
