/*
 * Shows or hides a question mark on a menu button and makes it pulse. refresh asks the subclass
 * whether a quest can be advanced and sets qOn, which Update reads each frame; the subclasses
 * differ only in the profile test they call.
 */
#include "screens/menus/uiQuestMarkBtns.h"

#include "engine/scene/Registry.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/uiPulse.h"

void uiQuestMarkBtn::init() {
  QImg = gameObject().find("imgQ");
  MinScale = 0.5f;
  MaxScale = 1.0f;
  CurScale = 0.5f;
  ScaleUp = true;
  qOn = false;
  refresh();
}

void uiQuestMarkBtn::refresh() {
  if (questCanBeAdvanced())
    showQ();
  else
    hideQ();
}

void uiQuestMarkBtn::showQ() {
  qOn = true;
  if (QImg) QImg->setActive(true);
}

void uiQuestMarkBtn::hideQ() {
  qOn = false;
  if (QImg) QImg->setActive(false);
}

// A fixed step per frame; a hidden mark keeps its scale and resumes from it.
void uiQuestMarkBtn::Update() {
  if (!qOn) return;
  // From 0.5 to 1.0 in steps of 0.02 takes about 25 frames each way, so the pace follows the frame
  // rate.
  pulseStep(CurScale, ScaleUp, MinScale, MaxScale, 0.02f);
  if (QImg) QImg->transform.localScale = {CurScale, CurScale, 0};
}

bool uiEquipmentBtn::questCanBeAdvanced() const {
  const PlayerData* p = GameAPI::player();
  // Without a profile there is no mark.
  return p && p->canQuestEqmtConditionsBeMet();
}

bool uiBandBtn::questCanBeAdvanced() const {
  const PlayerData* p = GameAPI::player();
  return p && p->canQuestBandConditionsBeMet();
}

namespace {
eng::Class<uiEquipmentBtn> regEquipment("uiEquipmentBtn");
eng::Class<uiBandBtn> regBand("uiBandBtn");
}  // namespace
