/*
 * Shows one location's tournament and lets the player step through the field sizes on a single
 * card. init looks up the location and the tournament by the same id, works out once which sizes
 * are locked, and ends in showSize, which the two arrow handlers also use to refill the card.
 * MessageActive is shared by the message boxes and blocks the arrows while one is up. The panel
 * also tracks the song element that is playing, so that one can be stopped when another starts or
 * the panel closes.
 */
#include "screens/career/uiTournamentLocation.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTourCard.h"
#include "screens/career/uiTourNbPlayersCard.h"
#include "screens/career/uiTourSongElement.h"
#include "screens/career/uiTournament.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgBoxTourLocked.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

void uiTournamentLocation::init(int _locId, eng::Ref<uiTournament> _tour) {
  gameObject().setActive(true);
  popIn();
  TourMap = _tour;
  LocationData = GameLocations::getLocation(_locId);
  TournamentData = GameTournaments::getTournament(_locId);
  locationName = getText("txt_locationTitle");
  gui::setText(locationName, LocationData ? LocationData->LocName : "");
  // The city's own picture behind its tournament.
  if (auto pic = getImage("locationCard/locationPicture"); pic && LocationData)
    pic->sprite = "Sprites/Locations/" + std::to_string(LocationData->LocIndex);
  txtPlayerCash = getText("playerStatus/txtTotalCash");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  if (const PlayerData* p = GameAPI::player()) {
    tour::setNumber(txtPlayerCash, p->Cash);
    tour::setNumber(txtPlayerFame, p->FameLevel);
  }
  // The count is taken once and turned into four flags that stay as they are until the next init.
  // This must happen before showSize, which reads them through isLocked.
  int locked = getNbSongsLocked();
  Tour4pIsLocked = tour::isSizeLocked(4, locked);
  Tour8pIsLocked = tour::isSizeLocked(8, locked);
  Tour16pIsLocked = tour::isSizeLocked(16, locked);
  Tour32pIsLocked = tour::isSizeLocked(32, locked);
  // A flag left raised from an earlier opening would block the arrows.
  MessageActive = false;
  showSize(4);
}

// Counts the location's songs that are locked for the player. Ids without music data are passed
// over: of five ids, one unknown and two locked, the result is 2. Without a location or a player
// it is 0, the same as nothing locked.
int uiTournamentLocation::getNbSongsLocked() const {
  const PlayerData* p = GameAPI::player();
  if (!LocationData || !p) return 0;
  int n = 0;
  for (int id : LocationData->MusicIds)
    if (auto s = GameSongs::getMusicData(id); s && p->isSongLocked(*s)) ++n;
  return n;
}

bool uiTournamentLocation::isLocked(int _nbPlayers) const {
  switch (_nbPlayers) {
    case 4:
      return Tour4pIsLocked;
    case 8:
      return Tour8pIsLocked;
    case 16:
      return Tour16pIsLocked;
    // Every size other than 4, 8 and 16 gets the flag of the 32 field.
    default:
      return Tour32pIsLocked;
  }
}

void uiTournamentLocation::showSize(int _nbPlayers) {
  // Stored even when there is no card, since the arrows work out their next step from it.
  CurNbPlayers = _nbPlayers;
  if (TourCard)
    TourCard->init(CurNbPlayers, TournamentData, self<uiTournamentLocation>(),
                   LocationData ? LocationData->LocName : "", isLocked(CurNbPlayers));
}

void uiTournamentLocation::btnNextSong() {
  if (MessageActive) return;
  gui::click();
  // A result of 0 keeps the present size and leaves the card untouched; the click has sounded by
  // then.
  if (int n = tour::nextSize(CurNbPlayers)) showSize(n);
}

void uiTournamentLocation::btnPrevSong() {
  if (MessageActive) return;
  gui::click();
  if (int n = tour::prevSize(CurNbPlayers)) showSize(n);
}

// Unlike the two locked messages below, this one does not look at MessageActive first, so it can
// open while another message is up. It raises the flag only after it has a box.
void uiTournamentLocation::shoxMsgNotEnoughMoney() {
  auto box = NotEnoughCashMsgBox.as<uiMsgBoxNotEnoughMoney>();
  if (!box) NotEnoughCashMsgBox = box = uiMsgBoxNotEnoughMoney::activate();
  if (!box) return;
  box->init(1, "");
  MessageActive = true;
}

void uiTournamentLocation::showTournamentLockedMsg(int _nbPlayers) {
  if (MessageActive) return;
  // Raised before the box is fetched, so it has to be taken back when activation fails; otherwise
  // the arrows would stay blocked with no message on screen.
  MessageActive = true;
  auto box = MsgTourLocked.as<uiMsgBoxTourLocked>();
  if (!box) MsgTourLocked = box = uiMsgBoxTourLocked::activate();
  if (!box) {
    MessageActive = false;
    return;
  }
  box->init(_nbPlayers, LocationData ? LocationData->LocName : "", {});
}

void uiTournamentLocation::showLockedMsg(int _songId) {
  if (MessageActive) return;
  // The same pattern as in showTournamentLockedMsg: raise first, take back on failure.
  MessageActive = true;
  auto box = MsgSongLocked.as<uiMsgSongLocked>();
  if (!box) MsgSongLocked = box = uiMsgSongLocked::activate();
  if (!box) {
    MessageActive = false;
    return;
  }
  box->init(_songId, {}, self<uiWidget>());
}

// Called with the element that is about to count as the playing one. The old one is stopped before
// the reference is replaced, because stopCurrentPlaying acts on whatever CurrentPlayingSong holds.
// Passing the same element again stops nothing.
void uiTournamentLocation::isCurrentPlaying(const eng::Ref<uiTourSongElement>& _cps) {
  if (CurrentPlayingSong && !(CurrentPlayingSong == _cps)) stopCurrentPlaying();
  CurrentPlayingSong = _cps;
}

void uiTournamentLocation::stopCurrentPlaying() {
  if (CurrentPlayingSong) CurrentPlayingSong->btnDoStopSong();
}

void uiTournamentLocation::doneLockedMsg() { MessageActive = false; }
void uiTournamentLocation::deactivateMsg() { MessageActive = false; }

// Takes down what the panel opened before the panel itself: the cash box is destroyed directly,
// the two locked boxes close through their own btnClose, and the playing song is stopped while its
// element is still referenced. The map is shown again before the panel is destroyed.
// uiTournament::close comes through here too.
void uiTournamentLocation::close() {
  gui::click();
  if (NotEnoughCashMsgBox) eng::destroy(&NotEnoughCashMsgBox->gameObject());
  NotEnoughCashMsgBox = {};
  stopCurrentPlaying();
  if (auto box = MsgSongLocked.as<uiMsgSongLocked>()) box->btnClose();
  if (auto box = MsgTourLocked.as<uiMsgBoxTourLocked>()) box->btnClose();
  if (TourCard) TourCard->destroy();
  if (TourMap) TourMap->show();
  eng::destroy(&gameObject());
}

void uiTournamentLocation::hide() {
  gameObject().setActive(false);
  if (NotEnoughCashMsgBox) NotEnoughCashMsgBox->gameObject().setActive(false);
}

namespace {
eng::Class<uiTournamentLocation> reg("uiTournamentLocation", [](eng::Class<uiTournamentLocation>& c) {
  c.base<uiWidget>();
  c.field("TourCard", &uiTournamentLocation::TourCard);
  c.field("TourCard4P", &uiTournamentLocation::TourCard4P);
  c.field("TourCard8P", &uiTournamentLocation::TourCard8P);
  c.field("TourCard16P", &uiTournamentLocation::TourCard16P);
  c.field("TourCard32P", &uiTournamentLocation::TourCard32P);
  c.handler("btnNextSong", &uiTournamentLocation::btnNextSong);
  c.handler("btnPrevSong", &uiTournamentLocation::btnPrevSong);
  c.handler("close", &uiTournamentLocation::close);
});
}  // namespace
