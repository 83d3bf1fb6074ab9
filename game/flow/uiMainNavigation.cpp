// The hub through which the screens open each other: open or reuse a screen, hide the main menu, and the
// offline gate. Screens of later parts of the game are opened by their template name; while a template is
// missing the controller logs one line and stays where it is.
#include "core/Game.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "flow/uiMain.h"
#include "flow/uiMainScreens.h"
#include "screens/account/uiConfig.h"
#include "screens/account/uiEnterBandName.h"
#include "screens/account/uiHallOfFame.h"
#include "screens/band/uiBandEquipToPlay.h"
#include "screens/band/uiBandMembers.h"
#include "screens/band/uiEquipment.h"
#include "screens/career/uiDailyGift.h"
#include "screens/career/uiNewQuest.h"
#include "screens/career/uiPostSongOffer.h"
#include "screens/career/uiPractice.h"
#include "screens/career/uiQuests.h"
#include "screens/career/uiTournament.h"
#include "screens/career/uiWearLuckyCharm.h"
#include "screens/career/uiWorldMap.h"
#include "screens/menus/uiMainMenu.h"
#include "screens/menus/uiNewVersion.h"
#include "screens/menus/uiOffline.h"
#include "screens/menus/uiOfflineFirstTime.h"
#include "screens/menus/uiWelcome.h"
#include "screens/menus/uiWelcomeBack.h"
#include "screens/menus/uiWelcomeNewPlayer.h"
#include "screens/shop/uiShop.h"
#include "screens/shop/uiSpecialPack1.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/uiMsgCaller.h"

using namespace uiMainScreens;

namespace {
// With no API object yet this answers false, so the gate lets the screen through instead of
// calling the player offline.
bool offline() { return Game::API && Game::API->Offline; }

// Gives the field's screen as its concrete class. An empty result means the field is empty or
// holds another class, and the callers that open screens then make a new one and overwrite the
// field.
template <class T>
eng::Ref<T> typed(eng::Ref<uiWidget>& field) {
  return field.as<T>();
}

// The screen kept in the field, or a new one from its class's activate; empty, with a log line, when there is
// none to make.
template <class T>
eng::Ref<T> openOrReuse(eng::Ref<uiWidget>& field, const char* name) {
  auto s = typed<T>(field);
  if (!s) field = s = T::activate();
  if (!s) eng::Log::write(std::string("no screen ") + name);
  return s;
}
}  // namespace

// True means the request has already been answered with the offline screen, so the caller must
// return before it touches its own screen, the backdrop or the music.
bool uiMainBase::offlineGate() {
  if (!offline()) return false;
  hideMainMenu();
  showOfflineUi();
  return true;
}

// The panel is opened before the menu is hidden: if it cannot be made, the menu and the backdrop
// stay and the player is not left on an empty stage.
void uiMainBase::openGated(eng::Ref<uiWidget>& field, const char* name, int backdrop) {
  if (offlineGate()) return;
  if (!openScreen(field, name)) return;
  hideMainMenu();
  setBackdrop(backdrop);
}

// Shared by both controllers. A kept menu is initialised again on each call, so it shows the
// current state. Without a menu the return comes before OnMenu is set, and the music stays as it
// was.
void uiMainBase::openMainMenu(bool music) {
  auto menu = typed<uiMainMenu>(MainMenu);
  if (!menu) {
    menu = uiMainMenu::activate();
    MainMenu = menu;
  }
  if (!menu) {
    eng::Log::write("no screen uiMainMenu");
    return;
  }
  menu->init();
  // With music false neither OnMenu nor the running loop is touched; the online controller's
  // version without arguments passes true.
  if (music) {
    OnMenu = true;
    nextLoop();
  }
}

void uiMain::showMainMenu(bool _playLoop) { openMainMenu(_playLoop); }

// Looks the field up through a table of member pointers, so a new FlowScreen value needs its row
// here; without one the caller gets an empty reference, as for a screen not opened yet. The
// reference is returned by value: assigning to it does not change the field.
eng::Ref<uiWidget> uiMainBase::screen(FlowScreen _which) const {
  static constexpr std::pair<FlowScreen, eng::Ref<uiWidget> uiMainBase::*> kFields[] = {
      {FlowScreen::Map, &uiMainBase::Map},
      {FlowScreen::Tournament, &uiMainBase::Tournament},
      {FlowScreen::Equipment, &uiMainBase::Equipment},
      {FlowScreen::BandMembers, &uiMainBase::BandMembers},
      {FlowScreen::Shop, &uiMainBase::Shop},
      {FlowScreen::WearCharm, &uiMainBase::WearCharm}};
  for (const auto& [which, field] : kFields)
    if (which == _which) return this->*field;
  return {};
}

void uiMainBase::hideMainMenu() {
  if (auto menu = typed<uiMainMenu>(MainMenu)) menu->hide();
}

// Shows the kept menu without init and without making one, unlike openMainMenu; with no menu only
// the log line is left.
void uiMain::refreshMainMenu() {
  auto menu = typed<uiMainMenu>(MainMenu);
  eng::Log::write(std::string("MainMenu ") + (menu ? "uiMainMenu" : "null"));
  if (menu) menu->show();
}

// Each screen hides with its own hide, which puts away the boxes it has opened as well.
void uiMainBase::hideGUI() {
  hideMainMenu();
  // The fields stay filled, so the next opening reuses these panels. Screens outside the list,
  // such as Quests, Config or Battle, are not touched; onlineStopped hides Battle and TourKeys
  // itself for that reason.
  for (auto* f : {&Map, &Equipment, &Practice, &Shop, &BandMembers, &HallOfFame, &Tournament}) {
    if (!*f) continue;
    // The order matters: a screen that can call message boxes is closed through that interface,
    // the hall of fame through its own hide, and whatever is left is just switched inactive.
    if (uiMsgCaller* screen = msgbox::caller(*f))
      screen->hide();
    else if (auto fame = typed<uiHallOfFame>(*f))
      fame->hide();
    else
      hideScreen(*f);
  }
}

// The pattern of most openers here: gate first, then the screen, and only once it exists is the
// menu hidden, the backdrop changed and init run. A failure before that leaves the current view
// alone.
void uiMainBase::showMap() {
  if (offlineGate()) return;
  auto map = openOrReuse<uiWorldMap>(Map, "uiWorldMap");
  if (!map) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  map->init();
}
void uiMain::showEquipment(bool _fromPlayUi, int _typeToShow) { openEquipment(_fromPlayUi, _typeToShow); }
void uiMain::showBandMembers(bool _fromPlayUi, int _typeToShow) { openBandMembers(_fromPlayUi, _typeToShow); }

// The body behind both controllers' showEquipment. The online one has a version without arguments
// that passes false and 1. A missing screen ends the call before the menu is hidden.
void uiMainBase::openEquipment(bool _fromPlayUi, int _typeToShow) {
  if (offlineGate()) return;
  auto s = typed<uiEquipment>(Equipment);
  if (!s) Equipment = s = uiEquipment::activate();
  if (!s) return;
  hideMainMenu();
  setBackdrop(kEquipmentBg);
  s->init(_fromPlayUi, _typeToShow);
}

void uiMainBase::openBandMembers(bool _fromPlayUi, int _typeToShow) {
  if (offlineGate()) return;
  auto s = typed<uiBandMembers>(BandMembers);
  if (!s) BandMembers = s = uiBandMembers::activate();
  if (!s) return;
  hideMainMenu();
  setBackdrop(kBandBg);
  s->init(_fromPlayUi, _typeToShow);
}

void uiMainBase::showTournament() {
  if (offlineGate()) return;
  auto map = openOrReuse<uiTournament>(Tournament, "uiTournament");
  if (!map) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  map->init();
}
void uiMainBase::showShop() {
  if (offlineGate()) return;
  auto s = typed<uiShop>(Shop);
  if (!s) Shop = s = uiShop::activate();
  if (!s) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  s->init();
}

// Follows the same order as the shop, but keeps its panel in its own field, so neither replaces
// the other.
void uiMain::showSpecialOffer() {
  if (offlineGate()) return;
  auto s = typed<uiSpecialPack1>(SpecialPack1);
  if (!s) SpecialPack1 = s = uiSpecialPack1::activate();
  if (!s) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  s->init();
}

void uiMainBase::showDailyGift() {
  if (offlineGate()) return;
  auto gift = openOrReuse<uiDailyGift>(DailyGift, "uiDailyGift");
  if (!gift) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  gift->init();
}

void uiMainBase::showQuests() {
  if (offlineGate()) return;
  auto list = openOrReuse<uiQuests>(Quests, "uiQuests");
  if (!list) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  list->init();
}

// The quest is handed over only after the gate and the opening have succeeded; on an early return
// it is dropped with the parameter.
void uiMainBase::showNewQuest(std::shared_ptr<QuestData> _newQuest) {
  if (offlineGate()) return;
  auto box = openOrReuse<uiNewQuest>(NewQuest, "uiNewQuest");
  if (!box) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  box->init(std::move(_newQuest));
}
void uiMain::showConfig() {
  if (offlineGate()) return;
  auto s = openOrReuse<uiConfig>(Config, "uiConfig");
  if (!s) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  s->init();
}
void uiMain::showBandEquipToPlay() {
  if (offlineGate()) return;
  auto check = openOrReuse<uiBandEquipToPlay>(BandEquipToPlay, "uiBandEquipToPlay");
  if (!check) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  check->init();
}

// Practice stays open to offline play.
void uiMainBase::showPractice() {
  auto practice = openOrReuse<uiPractice>(Practice, "uiPractice");
  if (!practice) return;
  hideMainMenu();
  setBackdrop(kScreenBg);
  practice->init();
}

void uiMain::showHallOfFame(bool _showMainMenu) { openHallOfFame(_showMainMenu, true); }

// The online controller passes music false and keeps whatever is playing.
void uiMainBase::openHallOfFame(bool _showMainMenu, bool music) {
  if (offlineGate()) return;
  auto s = openOrReuse<uiHallOfFame>(HallOfFame, "uiHallOfFame");
  if (!s) return;
  hideMainMenu();
  // Coming from the main menu OnMenu is already true, so nextLoop is not called again and the menu
  // music runs on; coming from elsewhere the menu loop starts here.
  if (music && !OnMenu) {
    OnMenu = true;
    nextLoop();
  }
  setBackdrop(kScreenBg);
  s->init(_showMainMenu);
}

// The lucky-charm choice before a duel, or before a tournament (no song then). Outside a tournament it comes
// from the world map, which makes way for it; a tournament's choice comes from the tournament screen.
void uiMainBase::showWearLuckyCharm(std::shared_ptr<MusicData> _song) {
  // During a tournament the map field is left alone. There is no offline gate on this path, and
  // the main menu is not hidden here.
  if (!OnTournament)
    if (auto map = typed<uiWorldMap>(Map)) map->hide();
  auto choice = openOrReuse<uiWearLuckyCharm>(WearCharm, "uiWearLuckyCharm");
  if (!choice) return;
  setBackdrop(kScreenBg);
  choice->init(std::move(_song));
}

// Neither gated nor hiding the menu: the name entry can open while offline and lies over whatever
// is showing.
void uiMainBase::showEnterBandName() {
  auto s = openOrReuse<uiEnterBandName>(EnterBandName, "uiEnterBandName");
  if (!s) return;
  setBackdrop(kScreenBg);
  s->init();
}

// The offers keep the backdrop of the result screen behind them.
void uiMain::showVictoryOffer(int _cash) {
  if (auto offer = openOrReuse<uiVictoryOffer>(VictoryOffer, "uiVictoryOffer")) offer->init(_cash);
}
void uiMain::showConsolationOffer(int _cash) {
  if (auto offer = openOrReuse<uiConsolationOffer>(ConsolationOffer, "uiConsolationOffer")) offer->init(_cash);
}

// Does nothing once the welcome is gone, so a late call is harmless.
void uiMainBase::showWelcomeNextPanel() {
  if (auto w = typed<uiWelcome>(Welcome)) w->showCurPanel();
}

// ---- the first screens ----

void uiMain::askIfNewPlayer() {
  // Made anew on each call, without looking at the field first; the field then refers to the
  // latest one.
  auto q = uiWelcomeNewPlayer::activate();
  WelcomeNewPlayer = q;
  if (q) q->init();
}

void uiMain::showWelcomeNewPlayer() {
  auto w = uiWelcome::activate();
  Welcome = w;
  if (w) w->init();
}

void uiMainBase::showWelcomeBack() {
  auto w = typed<uiWelcomeBack>(WelcomeBack);
  if (!w) WelcomeBack = w = uiWelcomeBack::activate();
  if (w) w->init();
}

void uiMain::showOfflineFirstTime() {
  auto s = typed<uiOfflineFirstTime>(UIOfflineFirstTime);
  if (!s) UIOfflineFirstTime = s = uiOfflineFirstTime::activate();
  if (s) s->init();
}

void uiMain::showNewVersionUi(bool _mandatory, std::string _urlToUpdate) {
  auto s = typed<uiNewVersion>(NewVersion);
  if (!s) NewVersion = s = uiNewVersion::activate();
  if (s) s->init(_mandatory, std::move(_urlToUpdate));
}

// Must stay ungated: offlineGate calls it while offline, so a gate here would call itself without
// end.
void uiMainBase::showOfflineUi() {
  auto s = typed<uiOffline>(Offline);
  if (!s) Offline = s = uiOffline::activate();
  if (s) s->init();
}

// The API is switched to offline play before the menu is built, so the new menu's init already
// runs in that state. The menu is initialised directly, not through openMainMenu, which leaves
// OnMenu and the music unchanged.
void uiMainBase::playOffline() {
  if (Game::API) Game::API->playOffline();
  // A fresh menu for the offline profile; the old one goes, so no hidden copy is left behind.
  if (MainMenu) eng::destroy(&MainMenu->gameObject());
  auto menu = uiMainMenu::activate();
  MainMenu = menu;
  if (menu) menu->init();
}
