#include "screens/menus/uiWelcome.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameSongs.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
const bool kHooked = (eng::Engine::onReset([] { uiWelcome::AccountRequested = false; }, "game.uiWelcome"), true);

using gui::click;

void reportScreen(int screen) {
  if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallScreenX(screen);
}

// The starter band: member id and contract kind, then instrument type and contract kind (instrument 0 each).
struct Hire {
  int id, kind;
};
constexpr Hire kStarterMembers[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}};
constexpr Hire kStarterInstruments[] = {{1, 0}, {2, 2}, {3, 2}};
constexpr int kFirstSong = 10;
constexpr float kDownloaderDelay = 10;
}  // namespace

void uiWelcome::init() {
  CurrentPanelInd = 0;
  std::array<eng::Ref<eng::Object>*, 7> panels{&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel6, &Panel7};
  for (size_t i = 0; i < panels.size(); ++i) *panels[i] = getObj("panel" + std::to_string(i + 1));
  AllPanels = {Panel1, Panel6, Panel7};
  showCurPanel();
  popIn();
}

void uiWelcome::showCurPanel() {
  for (size_t i = 0; i < AllPanels.size(); ++i)
    if (AllPanels[i]) AllPanels[i]->setActive(static_cast<int>(i) == CurrentPanelInd);
  show();
}

void uiWelcome::show() { gameObject().setActive(true); }
void uiWelcome::hide() { gameObject().setActive(false); }

void uiWelcome::goTo(int index) {
  CurrentPanelInd = index;
  showCurPanel();
}

// The account is asked for once per first run, however often the player comes back to the first panel.
void uiWelcome::requestAccount() {
  PlayerData* p = GameAPI::player();
  if (!AccountRequested && p && p->Unid.empty() && Game::API) {
    AccountRequested = true;
    Game::API->registerAccount();
  }
}

void uiWelcome::btnLetsRock() {
  click();
  hide();
  CurrentPanelInd = 1;
  requestAccount();
  reportScreen(1);
  showCurPanel();
}

void uiWelcome::btnMapLocation() {
  click();
  goTo(2);
}
void uiWelcome::btnChooseSong() {
  click();
  goTo(3);
}
void uiWelcome::btnOkRewards() {
  click();
  goTo(4);
}
void uiWelcome::btnWearLuckyCharm() {
  click();
  goTo(5);
}

void uiWelcome::btnNextHowToPlay() {
  click();
  CurrentPanelInd = 2;
  reportScreen(2);
  showCurPanel();
}

void uiWelcome::btnNext() {
  click();
  int next = CurrentPanelInd + 1;
  goTo(next > static_cast<int>(AllPanels.size()) - 1 ? 0 : next);
}

void uiWelcome::btnPrev() {
  click();
  int prev = CurrentPanelInd - 1;
  goTo(prev < 0 ? static_cast<int>(AllPanels.size()) - 1 : prev);
}

void uiWelcome::btnLetsPlay() {
  click();
  finish(true);
}

// Closing the welcome ends it as its last step does, so the player is never left with no screen and no band.
// Where the first duel would ask matchmaking for a match (the online stage), closing asks for none: the menu.
void uiWelcome::btnClose() {
  click();
  finish(!(ui::Main && ui::Main->matchesOnline()));
}

// The starter band and the first duel. An account is asked for first when the player left before the first
// panel's button asked for one.
void uiWelcome::finish(bool _toFirstDuel) {
  requestAccount();
  PlayerData* p = GameAPI::player();
  if (p) {
    for (const Hire& h : kStarterMembers)
      if (auto m = GameBandMembers::getMember(h.id)) p->addBandMember(*m, h.kind);
    for (const Hire& h : kStarterInstruments)
      if (auto e = GameEquipment::getEquipment(h.id, 0)) p->addEquipment(*e, h.kind);
    p->showed_welcome();
    p->showed_tutorial();
    p->wearLuckyCharm(0);
  }
  if (ui::Main) {
    if (_toFirstDuel)
      ui::Main->showBattleUi(GameSongs::getMusicData(kFirstSong), nullptr, nullptr, 0);
    else
      ui::Main->showMainMenu(true);
    ui::Main->delayedStartBackgroundLoader(kDownloaderDelay);
  }
  reportScreen(3);
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiWelcome> reg("uiWelcome", [](eng::Class<uiWelcome>& c) {
  c.base<uiWidget>();
  c.handler("btnLetsRock", &uiWelcome::btnLetsRock);
  c.handler("btnMapLocation", &uiWelcome::btnMapLocation);
  c.handler("btnChooseSong", &uiWelcome::btnChooseSong);
  c.handler("btnOkRewards", &uiWelcome::btnOkRewards);
  c.handler("btnWearLuckyCharm", &uiWelcome::btnWearLuckyCharm);
  c.handler("btnNextHowToPlay", &uiWelcome::btnNextHowToPlay);
  c.handler("btnNext", &uiWelcome::btnNext);
  c.handler("btnPrev", &uiWelcome::btnPrev);
  c.handler("btnLetsPlay", &uiWelcome::btnLetsPlay);
  c.handler("btnClose", &uiWelcome::btnClose);
});
}  // namespace
