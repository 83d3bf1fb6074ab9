/*
 * Presents an offered quest and records the player's answer. init shows one of two layouts, plain
 * text or the precision group, according to the quest's type. Both answers refresh the main menu
 * and destroy the box, and only Accept touches the player's quests.
 */
#include "screens/career/uiNewQuest.h"

#include "catalogues/GameSongs.h"
#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "screens/career/CareerParts.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// The quest Type whose terms are shown in separate fields instead of the description.
constexpr int kPrecisionQuest = 11;
}  // namespace

void uiNewQuest::init(std::shared_ptr<QuestData> _qd) {
  Quest = std::move(_qd);
  txtRewardCash = getText("txtRewardCash");
  txtDescription = getText("txtDescription");
  Precision = getObj("precision");
  txtPrecision = getText("precision/txtPrecision");
  txtSong = getText("precision/txtSong");
  txtDifficulty = getText("precision/txtDifficulty");
  // The plain layout is the default, and a precision quest swaps the two groups below. A null
  // quest leaves it in place with its texts untouched.
  gui::setActive(txtDescription, true);
  gui::setActive(Precision, false);
  if (Quest) {
    if (Quest->Type == kPrecisionQuest) {
      gui::setText(txtPrecision, eng::num::formatInt(Quest->Precision) + "%");
      // A negative SongId means no particular song and skips the lookup. An id the catalogue does
      // not know also ends up as "Any".
      auto song = Quest->SongId >= 0 ? GameSongs::getMusicData(Quest->SongId) : nullptr;
      gui::setText(txtSong, song ? song->MusicTitle : "Any");
      gui::setText(txtDifficulty, career::questDifficultyName(Quest->Difficulty));
      gui::setActive(Precision, true);
      gui::setActive(txtDescription, false);
    }
    gui::setText(txtDescription, Quest->Description);
    gui::setText(txtRewardCash, eng::num::formatInt(Quest->CashReward));
  }
  gameObject().setActive(true);
  popIn();
}

void uiNewQuest::btnAccept() {
  gui::click();
  // The quest is added before the menu refresh, so the menu is redrawn with it already among the
  // open quests. Without a player nothing is added, but the box still closes.
  if (PlayerData* p = GameAPI::player(); p && Quest) p->addQuest(Quest);
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

// A refused quest is simply dropped.
void uiNewQuest::btnRefuse() {
  gui::click();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiNewQuest> reg("uiNewQuest", [](eng::Class<uiNewQuest>& c) {
  c.base<uiWidget>();
  c.handler("btnAccept", &uiNewQuest::btnAccept);
  c.handler("btnRefuse", &uiNewQuest::btnRefuse);
});
}  // namespace
