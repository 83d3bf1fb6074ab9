/*
 * Drives the screen of one location and acts as the hub for the boxes and song rows it opens.
 * MsgActive is the shared gate: while it is set, rows refuse their preview buttons and several
 * boxes refuse to open, so each path that sets it needs one that clears it. StoppedMainLoop
 * records that a preview silenced the main loop, so that leaving can bring it back. A chosen song
 * waits in SongToPLay while its information box is up, and tryToPlay then charges for it and leads
 * on.
 */
#include "screens/career/uiLocationDuelTour.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/ui/GridList.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiLocSong.h"
#include "screens/career/uiSongInfo.h"
#include "screens/career/uiTourBtn.h"
#include "screens/career/uiTourCostRewardCard.h"
#include "screens/career/uiWorldMap.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgBoxTourLocked.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// In the same order as kSizes: init pairs path and size by index, so the third path goes with 16.
const char* const kTourButtons[4] = {"chooseNbPlayers/btnTour4Players", "chooseNbPlayers/btnTour8Players",
                                     "chooseNbPlayers/btnTour16Players", "chooseNbPlayers/btnTour32Players"};

using gui::click;
using gui::setActive;

PlayerData* player() { return GameAPI::player(); }
}  // namespace

void uiLocationDuelTour::init(int _locId, eng::Ref<uiWidget> _map) {
  Map = _map;
  // May be null for an unknown location. The title is then empty, the picture is left alone and no
  // song counts as locked.
  LocationData = GameLocations::getLocation(_locId);
  chooseNbPlayers = getObj("chooseNbPlayers");
  songsForDuel = getObj("songsForDuel");
  setActive(chooseNbPlayers, true);
  setActive(songsForDuel, false);
  SongElementAsset = eng::Resources::load("GUI/uiLocSong");
  GridWithInstruments = getObj("songsForDuel/songsList/gridWithElements");
  txtTitle = getText("txtTitle");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  txtPlayerCash = getText("playerStatus/txtTotalCash");
  if (txtTitle) txtTitle->text = LocationData ? LocationData->LocName : "";
  // The city's own picture beside its songs.
  if (auto pic = getImage("locationCard/locationPicture"); pic && LocationData)
    pic->sprite = "Sprites/Locations/" + std::to_string(LocationData->LocIndex);
  if (const PlayerData* p = player()) {
    if (txtPlayerFame) txtPlayerFame->text = eng::num::formatInt(p->FameLevel);
    if (txtPlayerCash) txtPlayerCash->text = eng::num::formatInt(p->Cash);
  }
  StoppedMainLoop = false;
  MsgActive = false;
  setFullScreen();
  // Counted once here and handed to all four size buttons.
  int locked = getNbSongsLocked();
  // A size button without its component has nothing to open and is not offered.
  for (size_t i = 0; i < TourButtons.size(); ++i) {
    TourButtons[i] = getObj(kTourButtons[i]);
    auto b = TourButtons[i] ? TourButtons[i]->getComponent<uiTourBtn>() : eng::Ref<uiTourBtn>();
    if (b) b->init(kSizes[i], locked, self<uiLocationDuelTour>());
    setActive(TourButtons[i], static_cast<bool>(b));
  }
  gameObject().setActive(true);
  popIn();
}

// Counts the location's songs that are still locked for this player: with five songs of which two
// are locked it gives 2. Ids the catalogue does not know are skipped, and without a location or
// player the result is 0.
int uiLocationDuelTour::getNbSongsLocked() const {
  const PlayerData* p = player();
  if (!LocationData || !p) return 0;
  int n = 0;
  for (int id : LocationData->MusicIds)
    if (auto s = GameSongs::getMusicData(id); s && p->isSongLocked(*s)) ++n;
  return n;
}

void uiLocationDuelTour::btn_duel() {
  click();
  // The rows are built at the tap and not in init, so they take the lock and pack state of this
  // moment. A repeated tap replaces the rows instead of adding to them.
  setSongsList();
  setActive(chooseNbPlayers, false);
  setActive(songsForDuel, true);
}

void uiLocationDuelTour::clearRows() {
  for (auto& r : SongItems)
    if (r) r->destroy();
  SongItems.clear();
  // The row it pointed to has just been destroyed with the others.
  CurrentPlayingSong = {};
}

void uiLocationDuelTour::setSongsList() {
  clearRows();
  if (!LocationData) return;
  // Two lists keep the catalogue order within each group: ids 1, 2, 3 with 2 locked give rows 1,
  // 3, 2.
  std::vector<std::shared_ptr<MusicData>> open, locked;
  for (int id : LocationData->MusicIds) {
    auto s = GameSongs::getMusicData(id);
    if (!s) continue;
    (GameSongs::isSongUnlocked(id) ? open : locked).push_back(s);
  }
  auto* grid = GridWithInstruments ? GridWithInstruments->getComponent<eng::GridList>().get() : nullptr;
  if (!SongElementAsset || !GridWithInstruments) return;
  for (auto* list : {&open, &locked}) {
    for (const auto& s : *list) {
      // Without a grid component the rows are still made, directly under the list object.
      eng::Ref<eng::Object> o = grid ? grid->add(*SongElementAsset)
                                     : eng::Resources::instantiate(*SongElementAsset, GridWithInstruments.get());
      auto row = o ? o->getComponent<uiLocSong>() : eng::Ref<uiLocSong>();
      if (!row) continue;
      // Rows are named by song, so each can be told apart.
      o->name = "song" + std::to_string(s->Id);
      row->initWidget();
      // The address of the list being walked tells whether its songs are locked.
      row->init(s, self<uiWidget>(), list == &locked);
      o->transform.localScale = {1, 1, 1};
      SongItems.push_back(row);
    }
  }
}

void uiLocationDuelTour::showMsgSongInfo(std::shared_ptr<MusicData> _song) {
  if (MsgActive) return;
  auto box = SongInfo.as<uiSongInfo>();
  // A box still alive from an earlier tap is used again; otherwise a new one is made and kept in
  // both variables.
  if (!box) SongInfo = box = uiSongInfo::activate();
  if (!box) {
    eng::Log::write("no screen uiSongInfo");
    return;
  }
  SongToPLay = _song;
  box->init(_song, self<uiWidget>());
  hide();
  stopCurrentPlaying();
  // Set only after stopCurrentPlaying, because a row refuses to stop while MsgActive is true and
  // its preview would play on behind the box.
  MsgActive = true;
}

void uiLocationDuelTour::showLockedMsg(int _songId) {
  if (MsgActive) return;
  MsgActive = true;
  auto box = MsgSongLocked.as<uiMsgSongLocked>();
  if (!box) MsgSongLocked = box = uiMsgSongLocked::activate();
  if (!box) {
    // Without a box nothing would ever clear the flag, and later messages and preview taps would
    // stay blocked.
    MsgActive = false;
    return;
  }
  box->init3(_songId, self<uiWidget>());
}

void uiLocationDuelTour::isCurrentPlaying(const eng::Ref<uiLocSong>& _cps) {
  // A row that announces itself twice is not stopped by its own call; only a different row is.
  if (CurrentPlayingSong && !(CurrentPlayingSong == _cps)) stopCurrentPlaying();
  CurrentPlayingSong = _cps;
}

void uiLocationDuelTour::stopCurrentPlaying() {
  // The reference is kept when the row refuses to stop, as it does while a message is open.
  if (CurrentPlayingSong && CurrentPlayingSong->btnDoStopSong()) CurrentPlayingSong = {};
}

void uiLocationDuelTour::stopMainLoop() {
  // Moving from one preview to the next may come here twice, and the loop is stopped only once.
  if (StoppedMainLoop) return;
  eng::Log::write("stopMainLoop");
  StoppedMainLoop = true;
  if (ui::Main) ui::Main->stopLoop();
}

void uiLocationDuelTour::playMainLoop() {
  eng::Log::write("playMainLoop");
  StoppedMainLoop = false;
  if (ui::Main) ui::Main->playLoop();
}

void uiLocationDuelTour::tryToPlay() {
  click();
  // Cleared, and the screen shown, before the checks, so that a player who cannot pay lands back
  // on a working screen.
  MsgActive = false;
  show();
  PlayerData* p = player();
  if (!p || !SongToPLay) return;
  // Cash equal to the price is enough: 50 against a cost of 50 passes and leaves 0. Nothing has
  // been charged when the check fails.
  if (p->Cash < SongToPLay->CostToPlay) {
    showMsgNotEnoughMoney();
    return;
  }
  p->addCash(-SongToPLay->CostToPlay);
  if (ui::Main) ui::Main->entryPaid(SongToPLay->CostToPlay);
  clearRows();
  if (p->ShowedTutorial) {
    if (ui::Main) ui::Main->showWearLuckyCharm(SongToPLay);
    destroy();
    return;
  }
  showTutorial();
  hide();
}

eng::Ref<uiWidget> uiLocationDuelTour::notEnoughMoneyBox() {
  // Both money messages share this one box and differ only in the init they call on it.
  if (!NotEnoughCashMsgBox) NotEnoughCashMsgBox = uiMsgBoxNotEnoughMoney::activate();
  return NotEnoughCashMsgBox;
}

void uiLocationDuelTour::showMsgNotEnoughMoney() {
  auto box = notEnoughMoneyBox().as<uiMsgBoxNotEnoughMoney>();
  if (!box) return;
  box->init3(self<uiWidget>());
  MsgActive = true;
}

void uiLocationDuelTour::shoxMsgNotEnoughMoneyForTournament() {
  auto box = notEnoughMoneyBox().as<uiMsgBoxNotEnoughMoney>();
  if (!box) return;
  box->init4(self<uiWidget>());
  MsgActive = true;
}

// The flag is saved as the popup opens, so it shows once per profile even if the game ends while it is up.
void uiLocationDuelTour::showTutorial() {
  auto t = uiTutorial::activate();
  Tutorial = t;
  if (t) t->init2(self<uiWidget>());
  if (PlayerData* p = player()) p->showed_tutorial();
  // Without the popup the player goes straight on, as its close would.
  if (!t) {
    eng::Log::write("no screen uiTutorial");
    doneTutorial();
  }
}

void uiLocationDuelTour::doneTutorial() {
  if (ui::Main) ui::Main->showWearLuckyCharm(SongToPLay);
  MsgActive = false;
  destroy();
}

void uiLocationDuelTour::showTournamentLockedMsg(int _nbPlayers) {
  if (MsgActive) return;
  MsgActive = true;
  auto box = MsgTourLocked.as<uiMsgBoxTourLocked>();
  if (!box) MsgTourLocked = box = uiMsgBoxTourLocked::activate();
  if (!box) {
    MsgActive = false;
    return;
  }
  box->init(_nbPlayers, LocationData ? LocationData->LocName : "", self<uiWidget>());
}

void uiLocationDuelTour::showTourCostRewardCard(int _nbPlayers) {
  auto card = TourCard.as<uiTourCostRewardCard>();
  if (!card) TourCard = card = uiTourCostRewardCard::activate();
  if (!card) {
    eng::Log::write("no screen uiTourCostRewardCard");
    return;
  }
  // Looked up on the first card and kept, since the location does not change with the number of
  // bands.
  if (!TourData && LocationData) TourData = GameTournaments::getTournament(LocationData->LocIndex);
  card->init(_nbPlayers, TourData, LocationData ? LocationData->LocName : "", self<uiLocationDuelTour>());
  hide();
  MsgActive = true;
}

// For boxes that hid the screen: it has to be shown again, which also brings the cash figure up to
// date. doneLockedMsg serves messages shown over a visible screen and only clears the flag.
void uiLocationDuelTour::deactivateMsg() {
  MsgActive = false;
  show();
}

void uiLocationDuelTour::doneLockedMsg() { MsgActive = false; }

void uiLocationDuelTour::refresh() {
  if (const PlayerData* p = player(); p && txtPlayerCash) txtPlayerCash->text = eng::num::formatInt(p->Cash);
}

void uiLocationDuelTour::show() {
  refresh();
  gameObject().setActive(true);
}

void uiLocationDuelTour::hide() { gameObject().setActive(false); }

void uiLocationDuelTour::destroy() { eng::destroy(&gameObject()); }

void uiLocationDuelTour::leave(bool showMap) {
  // Comes before the rows are cleared, since it needs the playing row alive.
  stopCurrentPlaying();
  if (auto box = MsgSongLocked.as<uiMsgSongLocked>()) box->btnClose();
  if (NotEnoughCashMsgBox) eng::destroy(&NotEnoughCashMsgBox->gameObject());
  NotEnoughCashMsgBox = {};
  if (auto box = SongInfo.as<uiSongInfo>()) box->btnClose();
  if (auto box = MsgTourLocked.as<uiMsgBoxTourLocked>()) box->btnClose();
  // Catches the case where the row refused to stop because a message was open, which leaves the
  // main loop silent.
  if (StoppedMainLoop) playMainLoop();
  clearRows();
  destroy();
  // The map is shown for the close button only; close() leaves that to its caller.
  if (showMap)
    if (auto map = Map.as<uiWorldMap>()) map->show();
}

void uiLocationDuelTour::btn_close() {
  click();
  leave(true);
}

void uiLocationDuelTour::close() { leave(false); }

namespace {
eng::Class<uiLocationDuelTour> reg("uiLocationDuelTour", [](eng::Class<uiLocationDuelTour>& c) {
  c.base<uiWidget>();
  c.handler("btn_duel", &uiLocationDuelTour::btn_duel);
  c.handler("btn_close", &uiLocationDuelTour::btn_close);
});
}  // namespace
