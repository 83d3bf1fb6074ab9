/*
 * Fills the statistics box from the player data and closes it again. init walks difficulties 1 to
 * 4, looks up the texts in each one's group, writes the four grade figures and the number of
 * battles behind them, then shows the box. btn_Ok notifies the screen that opened it and destroys
 * the box.
 */
#include "screens/career/uiStats.h"

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/NoteGrades.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// The groups of the box by difficulty 1 to 4.
const char* const kGroups[] = {"rookie", "pro", "rockstar", "legend"};

// Gives "(no battles)" for 0, "(last 1 battle)" for 1 and "(last 5 battles)" for 5.
std::string songsCovered(int n) {
  if (n == 0) return "(no battles)";
  return "(last " + eng::num::formatInt(n) + (n == 1 ? " battle)" : " battles)");
}
}  // namespace

void uiStats::init(eng::Ref<uiWidget> _configUi) {
  ConfigUI = _configUi;
  const PlayerData* p = GameAPI::player();
  for (int d = 1; d <= 4; ++d) {
    const auto i = static_cast<size_t>(d - 1);
    const std::string g = std::string(kGroups[i]) + "/";
    txtFairNotes[i] = getText(g + "txtFair");
    txtGoodNotes[i] = getText(g + "txtGood");
    txtGreatNotes[i] = getText(g + "txtGreat");
    txtPerfectNotes[i] = getText(g + "txtPerfect");
    txtNbBattles[i] = getText(g + "txtNbBattles");
    // Without player data the texts keep what the layout holds, and the box still opens.
    if (!p) continue;
    gui::setText(txtFairNotes[i], p->getNotesStat(d, StatsGrade::Fair));
    gui::setText(txtGoodNotes[i], p->getNotesStat(d, StatsGrade::Good));
    gui::setText(txtGreatNotes[i], p->getNotesStat(d, StatsGrade::Great));
    gui::setText(txtPerfectNotes[i], p->getNotesStat(d, StatsGrade::Perfect));
    gui::setText(txtNbBattles[i], songsCovered(p->getNbBattlesForStats(d)));
  }
  gameObject().setActive(true);
  popIn();
}

void uiStats::btn_Ok() {
  gui::click();
  // ConfigUI is a general widget, so the cast finds out whether it takes the callback; if it is
  // null or of another type, the box just closes.
  if (auto* caller = dynamic_cast<uiStatsCaller*>(ConfigUI.get())) caller->doneStats();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiStats> reg("uiStats", [](eng::Class<uiStats>& c) {
  c.base<uiWidget>();
  c.handler("btn_Ok", &uiStats::btn_Ok);
});
}  // namespace
