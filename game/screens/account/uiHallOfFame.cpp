/*
 * Loads the player's own ranking and the list of top players with two independent requests and
 * shows the screen when both have arrived, in whichever order. init hides the screen behind the
 * loading overlay, finds the widgets and sends the requests; each reply fills its part, sets its
 * flag and calls startUi if the other flag is already set. A bad reply goes to fail, which shows
 * the error panel instead. Rows are created for the whole list at once, and paging just switches
 * them on and off.
 */
#include "screens/account/uiHallOfFame.h"

#include <algorithm>

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "services/GameAPI.h"
#include "stage/uiLoad.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// Empty parts are kept: "a,b," gives "a", "b" and "", and an empty string gives one empty part, so
// the result has at least one element.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p = s.find(sep); p != std::string::npos; p = s.find(sep, start)) {
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
  out.push_back(s.substr(start));
  return out;
}
}  // namespace

// ---- a row ----

void uiPlayerListElement::init(int _pos, const std::string& _bandName, const std::string& _fame,
                               const std::string& _totPoints) {
  txtPosition = getText("txtPosition");
  txtBandName = getText("txtBandName");
  txtFameLevel = getText("txtFameLevel");
  txtTotalPoints = getText("txtTotalPoints");
  gui::setText(txtPosition, eng::num::formatInt(_pos));
  // The title arrives encoded and is decoded for display; fame and points are shown as the strings
  // received.
  gui::setText(txtBandName, GameAPI::NameDecode(_bandName));
  gui::setText(txtFameLevel, _fame);
  gui::setText(txtTotalPoints, _totPoints);
}

void uiPlayerListElement::destroy() { eng::destroy(&gameObject()); }

// ---- the screen ----

void uiHallOfFame::init(bool _sowMainMenu) {
  playerPosIsSet = playersListIsSet = false;
  failed_ = false;
  // A new number for each start makes answers to earlier requests recognisable, so they cannot
  // fill the screen that is loading now.
  ++start_;
  uiLoad::activate();
  hide();
  PlayerElementAsset = eng::Resources::load("GUI/uiPlayerListElement");
  playersList = getObj("playersList");
  GridWithPlayers = getObj("playersList/gridWithElements");
  ShowMainMenu = _sowMainMenu;
  playerPos = getObj("playerPos");
  txtPosition = getText("playerPos/txtPosition");
  txtBandName = getText("playerPos/txtBandName");
  txtFameLevel = getText("playerPos/txtFameLevel");
  txtTotalPoints = getText("playerPos/txtTotalPoints");
  panelError = getObj("panelError");
  btnPrevPage = getObj("btnPrev");
  btnNextPage = getObj("btnNext");
  txtPage = getText("txtPage");
  setFullScreen();
  // The requests come last because an answer may be handled during the call itself, as happens
  // without a Remote, and it needs the widgets found above.
  setPlayerPos();
  setPlayersList();
}

template <void (uiHallOfFame::*reply)(const std::vector<std::string>*)>
std::function<void(const std::vector<std::string>*)> uiHallOfFame::answer() {
  // The callback holds a reference and the current start number instead of a bare this, since the
  // screen may be closed before the answer comes. If init has run again, start_ is 2 while the
  // older callback still carries 1, and that answer is dropped.
  eng::Ref<uiHallOfFame> me = self<uiHallOfFame>();
  unsigned start = start_;
  return [me, start](const std::vector<std::string>* r) {
    uiHallOfFame* h = me.get();
    if (!h || h->start_ != start || h->failed_) return;
    (h->*reply)(r);
  };
}

void uiHallOfFame::setPlayerPos() {
  // Without a service the null reply takes the same path as a failed request, so the loading
  // overlay does not stay up.
  if (Game::API && Game::API->Remote)
    Game::API->Remote->getPlayerRanking(answer<&uiHallOfFame::replyPlayerRanking>());
  else
    replyPlayerRanking(nullptr);
}

void uiHallOfFame::setPlayersList() {
  // Rows of an earlier load are destroyed before the list is cleared; otherwise they would stay in
  // the grid beside the new ones.
  for (const auto& row : Players)
    if (row) row->destroy();
  Players.clear();
  Page = 0;
  if (Game::API && Game::API->Remote)
    Game::API->Remote->getTopPlayers(answer<&uiHallOfFame::replyTopPlayers>());
  else
    replyTopPlayers(nullptr);
}

void uiHallOfFame::replyPlayerRanking(const std::vector<std::string>* reply) {
  // Entries 1 and 2 are read below, as place and points, so at least three are needed.
  if (!reply || reply->size() < 3) {
    eng::Log::write("error reply player Ranking");
    fail();
    return;
  }
  eng::Log::write(" replyPlayerRanking reply.count " + eng::num::formatInt(static_cast<int>(reply->size())));
  for (const auto& field : *reply) eng::Log::write(" replyPlayerRanking reply " + field);
  PlayerData* p = GameAPI::player();
  gui::setText(txtPosition, (*reply)[1]);
  // The title and fame come from the local player data, not from the reply.
  gui::setText(txtBandName, p ? GameAPI::NameDecode(p->BandTitle) : "");
  gui::setText(txtFameLevel, p ? eng::num::formatInt(p->FameLevel) : "");
  gui::setText(txtTotalPoints, (*reply)[2]);
  playerPosIsSet = true;
  if (playersListIsSet) startUi();
}

void uiHallOfFame::replyTopPlayers(const std::vector<std::string>* reply) {
  if (!reply || reply->size() < 2) {
    eng::Log::write("error reply top players");
    fail();
    return;
  }
  // Entry 1 holds the records, split by ':' and then by ','. "Foo,7,900:Bar,5,800:" gives two
  // rows, in places 1 and 2; the empty part after the last ':' is skipped.
  for (const auto& record : split((*reply)[1], ':')) {
    auto fields = split(record, ',');
    // A record short of its three fields (an empty list, a trailing separator) makes no row and takes no
    // place: each row shown has its place in the list.
    if (fields.size() < 3 || !PlayerElementAsset || !GridWithPlayers) continue;
    auto o = eng::Resources::instantiate(*PlayerElementAsset, GridWithPlayers.get());
    auto row = o ? o->getComponent<uiPlayerListElement>() : eng::Ref<uiPlayerListElement>();
    if (!row) continue;
    // Counted from the rows made so far, so a skipped record leaves no gap in the numbering.
    int place = static_cast<int>(Players.size()) + 1;
    o->name = "row" + eng::num::formatInt(place);
    row->init(place, fields[0], fields[1], fields[2]);
    o->transform.localScale = eng::Vec3::one();
    Players.push_back(row);
  }
  // Set even if no row was made: an empty list is a valid answer and shows as a single empty page.
  playersListIsSet = true;
  if (playerPosIsSet) startUi();
}

void uiHallOfFame::startUi() {
  uiLoad::hide();
  // These panels are set again because fail may have switched them the other way on an earlier
  // start.
  gui::setActive(panelError, false);
  gui::setActive(playerPos, true);
  gui::setActive(playersList, true);
  showPage();
  show();
  popIn();
}

// Said once, whichever answer failed first; the other is dropped when it comes.
void uiHallOfFame::fail() {
  // Makes the callbacks from answer() drop whatever still arrives for this start.
  failed_ = true;
  uiLoad::hide();
  gui::setActive(panelError, true);
  gui::setActive(playerPos, false);
  gui::setActive(playersList, false);
  gui::setActive(btnPrevPage, false);
  gui::setActive(btnNextPage, false);
  if (txtPage) txtPage->gameObject().setActive(false);
  show();
  popIn();
}

int uiHallOfFame::pages() const {
  int n = static_cast<int>(Players.size());
  // Rounds up: 8 rows give 15 / 8 = 1 page, 9 give 16 / 8 = 2. No rows still count as one page,
  // which keeps the upper bound in showPage from falling below 0.
  return n == 0 ? 1 : (n + kRowsPerPage - 1) / kRowsPerPage;
}

void uiHallOfFame::showPage() {
  // The handlers change Page without checking it, so the limits are applied here: -1 becomes 0,
  // and 3 with three pages becomes 2.
  Page = std::clamp(Page, 0, pages() - 1);
  for (size_t i = 0; i < Players.size(); ++i)
    if (Players[i]) Players[i]->gameObject().setActive(static_cast<int>(i) / kRowsPerPage == Page);
  // Page counts from 0 while the label counts from 1: with 20 rows, Page 1 shows indexes 8 to 15,
  // reads "2 / 3" and has both buttons on.
  gui::setActive(btnPrevPage, Page > 0);
  gui::setActive(btnNextPage, Page < pages() - 1);
  if (txtPage) {
    txtPage->gameObject().setActive(pages() > 1);
    txtPage->text = eng::num::formatInt(Page + 1) + " / " + eng::num::formatInt(pages());
  }
}

void uiHallOfFame::show() { gameObject().setActive(true); }
void uiHallOfFame::hide() { gameObject().setActive(false); }

void uiHallOfFame::btnPrev() {
  gui::click();
  --Page;
  showPage();
}

void uiHallOfFame::btnNext() {
  gui::click();
  // May step past the last page; showPage brings it back.
  ++Page;
  showPage();
}

void uiHallOfFame::btnClose() {
  gui::click();
  if (ui::Main) {
    // The flag given to init decides whether the main menu is opened or just refreshed.
    if (ShowMainMenu)
      ui::Main->showMainMenu(false);
    else
      ui::Main->refreshMainMenu();
  }
  eng::destroy(&gameObject());
}

namespace {
// Rows have no handlers of their own; the class is registered with just its base.
eng::Class<uiPlayerListElement> regRow("uiPlayerListElement",
                                       [](eng::Class<uiPlayerListElement>& c) { c.base<uiWidget>(); });
eng::Class<uiHallOfFame> reg("uiHallOfFame", [](eng::Class<uiHallOfFame>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiHallOfFame::btnClose);
  c.handler("btnPrev", &uiHallOfFame::btnPrev);
  c.handler("btnNext", &uiHallOfFame::btnNext);
});
}  // namespace
