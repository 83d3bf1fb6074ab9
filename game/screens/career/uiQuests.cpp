/*
 * Shows the player's open quests as pages of rows and handles collecting and dismissing them. A
 * row sends its quest to uiQuests, which opens the matching box, hides itself and waits. The way
 * back runs through rewardCollected(), which rebuilds the list from the profile, or closes the
 * screen when no quest is left. The rows are thrown away and made anew each time, so the profile's
 * CurQuests stays the one source of what is listed.
 */
#include "screens/career/uiQuests.h"

#include <optional>

#include "catalogues/GameLocations.h"
#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "screens/career/uiCollectReward.h"
#include "screens/career/uiDismissQuest.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
const char* const kList = "questsList";

// What a counting quest has done so far, not capped by its goal; nothing for the kinds that show no count.
std::optional<int> questDone(const QuestData& q, const PlayerData& p) {
  switch (q.Type) {
    case 1:
      return p.NbWonBattles - q.InitialQtyX;
    case 3:
      // Unlocked locations are counted in total, with no starting value taken off.
      return GameLocations::getNumberOfUnlockedLocs();
    case 6:
      // Difficulty runs from 1 to 4 and the array from 0, hence the - 1. Any other difficulty
      // gives 0, which still shows a count, unlike nullopt.
      return q.Difficulty >= 1 && q.Difficulty <= 4
                 ? p.NbWinBattlesOnMode[static_cast<size_t>(q.Difficulty - 1)] - q.InitialQtyX
                 : 0;
    default:
      return std::nullopt;
  }
}
}  // namespace

// ---- one row ----

void uiQuestListElement::init(std::shared_ptr<QuestData> _data, eng::Ref<uiQuests> _uiQuests) {
  Data = std::move(_data);
  UIQuests = _uiQuests;
  txtDescription = getText("txtDescription");
  txtQty = getText("txtQty");
  txtReward = getText("txtReward");
  btnCollect = getObj("btnCollect");
  btnDismiss = getObj("btnDismiss");
  // The children are found before this test, so a row without a quest has its references but keeps
  // the template's contents.
  if (!Data) return;
  gui::setText(txtDescription, Data->Description);
  gui::setText(txtReward, eng::num::formatInt(Data->CashReward));
  // The count is hidden first and comes back just for kinds where questDone() has a value; without
  // a player it stays hidden.
  gui::setActive(txtQty, false);
  const PlayerData* p = GameAPI::player();
  if (auto done = p ? questDone(*Data, *p) : std::nullopt) {
    gui::setText(txtQty, eng::num::formatInt(*done) + "/" + eng::num::formatInt(Data->QtyX));
    gui::setActive(txtQty, true);
  }
  // Both depend on the same flag, so a row offers one of the two buttons and not both.
  gui::setActive(btnCollect, Data->ReadyToCollect);
  gui::setActive(btnDismiss, !Data->ReadyToCollect);
}

// The row changes nothing itself; it passes the quest on, and the list decides which box to open.
void uiQuestListElement::btn_Collect() {
  gui::click();
  if (UIQuests) UIQuests->collectReward(Data);
}

void uiQuestListElement::btn_Dismiss() {
  gui::click();
  if (UIQuests) UIQuests->dismissQuest(Data);
}

void uiQuestListElement::destroy() { eng::destroy(&gameObject()); }

// ---- the list ----

void uiQuests::init() {
  QuestListElementAsset = eng::Resources::load("GUI/uiQuestListElement");
  auto list = getObj(kList);
  eng::Log::write("list " + (list ? list->name : std::string("null")));
  // A missing list gives an empty grid reference, and setQuestsList() then makes no rows instead
  // of failing.
  GridWithInstruments = list ? list->find("gridWithElements") : eng::Ref<eng::Object>();
  setFullScreen();
  Pages.Page = 0;
  setQuestsList();
  gameObject().setActive(true);
  popIn();
}

// Old rows are destroyed before new ones are made, so none appears twice in the grid. The current
// page is kept, as after collecting a reward on page 1.
void uiQuests::setQuestsList() {
  for (auto& row : QuestListItems)
    if (row) row->destroy();
  QuestListItems.clear();
  const PlayerData* p = GameAPI::player();
  if (p && QuestListElementAsset && GridWithInstruments) {
    for (const auto& q : p->CurQuests) {
      if (!q) continue;
      auto o = eng::Resources::instantiate(*QuestListElementAsset, GridWithInstruments.get());
      if (!o) continue;
      // Numbered by the rows made so far and not by the place in CurQuests, so skipped entries
      // leave no gap: quest0, quest1 and so on.
      o->name = "quest" + eng::num::formatInt(static_cast<long long>(QuestListItems.size()));
      o->transform.localScale = {1, 1, 1};
      auto row = o->getComponent<uiQuestListElement>();
      if (!row) continue;
      row->init(q, self<uiQuests>());
      QuestListItems.push_back(row);
    }
  }
  showPage(Pages.Page);
}

// Passes the live rows and the page number unchecked to Pages.show(); the previous button on the
// first page asks for -1.
void uiQuests::showPage(int page) {
  std::vector<eng::Object*> rows;
  for (const auto& r : QuestListItems)
    if (r) rows.push_back(&r->gameObject());
  Pages.show(page, rows, *this, kList);
}

void uiQuests::btnPrevPage() {
  gui::click();
  showPage(Pages.Page - 1);
}

void uiQuests::btnNextPage() {
  gui::click();
  showPage(Pages.Page + 1);
}

// The box is created on first use and gets a reference to this screen, so that it can hand control
// back. The list is hidden and not destroyed, because it has to return afterwards.
void uiQuests::collectReward(std::shared_ptr<QuestData> _qd) {
  if (!CollectReward) CollectReward = uiCollectReward::activate();
  sceneBg::setBackdrop(sceneBg::kScreenBg);
  if (CollectReward) CollectReward->init(std::move(_qd), self<uiQuests>());
  hide();
}

void uiQuests::dismissQuest(std::shared_ptr<QuestData> _qd) {
  if (!DismissQuestUi) DismissQuestUi = uiDismissQuest::activate();
  sceneBg::setBackdrop(sceneBg::kScreenBg);
  if (DismissQuestUi) DismissQuestUi->init(std::move(_qd), self<uiQuests>());
  hide();
}

// The quest must be removed before rewardCollected(), which reads CurQuests to choose between a
// new list and the main menu. With no player or quest nothing is removed, but the screen still
// comes back.
void uiQuests::doDismissQuest(std::shared_ptr<QuestData> _qd) {
  if (PlayerData* p = GameAPI::player(); p && _qd) p->removeQuest(*_qd);
  rewardCollected();
}

// The rows are rebuilt while the list is still hidden and then shown, so the finished quest does
// not flash up. Without a player it closes just as with no quests.
void uiQuests::rewardCollected() {
  const PlayerData* p = GameAPI::player();
  if (p && !p->CurQuests.empty()) {
    setQuestsList();
    show();
    return;
  }
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

void uiQuests::show() { gameObject().setActive(true); }
void uiQuests::hide() { gameObject().setActive(false); }

void uiQuests::btnClose() {
  gui::click();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiQuestListElement> regRow("uiQuestListElement", [](eng::Class<uiQuestListElement>& c) {
  c.base<uiWidget>();
  c.handler("btn_Collect", &uiQuestListElement::btn_Collect);
  c.handler("btn_Dismiss", &uiQuestListElement::btn_Dismiss);
});
eng::Class<uiQuests> reg("uiQuests", [](eng::Class<uiQuests>& c) {
  c.base<uiWidget>();
  // The page size is a member of Pages and not of the screen, so it needs its own setter instead
  // of a plain field.
  c.custom("RowsPerPage", [](eng::Component& q, const eng::Json& j, eng::Instantiation&) {
    dynamic_cast<uiQuests&>(q).Pages.RowsPerPage = j.get<int>();
  });
  c.handler("btnClose", &uiQuests::btnClose);
  c.handler("btnPrevPage", &uiQuests::btnPrevPage);
  c.handler("btnNextPage", &uiQuests::btnNextPage);
});
}  // namespace
