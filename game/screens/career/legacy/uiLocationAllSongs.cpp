/*
 * Runs the list form of a location screen, from building its rows to handing a paid song on to the
 * lucky-charm choice. The list panel looks up the location and gives each song with data a row,
 * locked or open. Play takes the price in the row, then the list hides while the difficulty picker
 * is up, and the picker reports back through songDifficulty; a tutorial may come in between.
 * MsgActive is the shared gate that makes the rows ignore their buttons. StoppedMainLoop remembers
 * that a preview has silenced the main loop, so leaving can restart it.
 */
#include "screens/career/legacy/uiLocationAllSongs.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/ui/GridList.h"
#include "gameplay/MusicData.h"
#include "screens/career/TourParts.h"
#include "screens/career/legacy/LegacyParts.h"
#include "screens/career/uiWorldMap.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

// ---- a row ----

void uiLocSongListElement::init(std::shared_ptr<MusicData> _data, eng::Ref<uiLocationAllSongs> _uiLoc, bool isLocked) {
  UILocAllSongs = _uiLoc;
  Data = std::move(_data);
  txtSongTitle = getText("txtSongTitle");
  txtCost = getText("unlockObjs/txtCost");
  txtRewardCash = getText("unlockObjs/txtRewardCash");
  txtRewardFame = getText("unlockObjs/txtRewardFame");
  btnPlaySong = getObj("btnPlaySong");
  btnStopSong = getObj("btnStopSong");
  unlockObjs = getObj("unlockObjs");
  lockObjs = getObj("lockObjs");
  gui::setText(txtSongTitle, Data ? Data->MusicTitle : "");
  gui::setActive(unlockObjs, !isLocked);
  gui::setActive(lockObjs, isLocked);
  // Price and reward texts sit under unlockObjs, which a locked row hides, so they are filled for
  // open rows only.
  if (!isLocked && Data) {
    tour::setNumber(txtCost, Data->CostToPlay);
    tour::setNumber(txtRewardCash, Data->RewardCash);
    tour::setNumber(txtRewardFame, Data->RewardFame);
  }
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
}

// A row without its list counts as blocked too, so handlers that pass this check can use
// UILocAllSongs without testing it again.
bool uiLocSongListElement::blocked() const { return !UILocAllSongs || UILocAllSongs->MsgActive; }

void uiLocSongListElement::btnGoPlay() {
  if (blocked()) return;
  gui::click();
  PlayerData* p = GameAPI::player();
  if (!p || !Data) return;
  // The comparison is strict, so exact cash is enough: 100 cash against a cost of 100 goes through
  // and leaves 0.
  if (p->Cash < Data->CostToPlay) {
    eng::Log::write("not enough money");
    UILocAllSongs->shoxMsgNotEnoughMoney();
    return;
  }
  // The price is taken before the difficulty is chosen; the later steps no longer look at the
  // player's cash.
  p->addCash(-Data->CostToPlay);
  if (ui::Main) ui::Main->entryPaid(Data->CostToPlay);
  UILocAllSongs->shoxMsgChangeSongDiff(Data);
}

// The copy of the song's audio is made once and kept with the row; a song without audio stays silent.
void uiLocSongListElement::btnDoPlaySong() {
  if (blocked() || !Data) return;
  gui::click();
  if (Source) {
    startPreview();
    return;
  }
  // A second tap while the copy is still loading is dropped, so a row never has two loads running.
  // The flag is cleared on failure as well, which lets a later tap try again.
  if (loading_) return;
  loading_ = true;
  eng::Ref<uiLocSongListElement> me = self<uiLocSongListElement>();
  legacy::loadPreview(*Data, &gameObject(), [me](eng::Ref<eng::Object> copy) {
    // The answer may come after the row has been destroyed, for instance when the list was rebuilt
    // or left.
    if (!me) return;
    me->loading_ = false;
    if (!copy) {
      eng::Log::write("no preview for " + (me->Data ? me->Data->MusicTitle : std::string()));
      return;
    }
    me->AudioObject = copy;
    me->Source = copy->getComponent<eng::AudioSource>();
    me->startPreview();
  });
}

void uiLocSongListElement::startPreview() {
  // This also runs from the load callback, long after blocked() was checked, so the list is tested
  // again.
  if (!UILocAllSongs) return;
  // This must come before stopMainLoop. Changing rows stops the previous one, and its
  // btnDoStopSong restarts the main loop; in the opposite order the loop would play under the new
  // preview.
  UILocAllSongs->isCurrentPlaying(self<uiLocSongListElement>());
  UILocAllSongs->stopMainLoop();
  if (Source) Source->Play();
  gui::setActive(btnPlaySong, false);
  gui::setActive(btnStopSong, true);
}

// Besides the button, stopCurrentPlaying calls this, so a stop asked for by the list is also
// ignored while MsgActive is set.
void uiLocSongListElement::btnDoStopSong() {
  if (blocked()) return;
  gui::click();
  UILocAllSongs->playMainLoop();
  if (Source) Source->Stop();
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
}

void uiLocSongListElement::btnQuestionMark() {
  if (blocked() || !Data) return;
  gui::click();
  UILocAllSongs->showLockedMsg(Data->Id);
}

void uiLocSongListElement::destroy() {
  // The audio copy is an object of its own, so it is destroyed explicitly before the row.
  if (AudioObject) eng::destroy(AudioObject.get());
  AudioObject = {};
  Source = {};
  eng::destroy(&gameObject());
}

// ---- the list ----

void uiLocationAllSongs::init(int _locId, eng::Ref<uiWorldMap> _map) {
  Map = _map;
  if (Map) Map->LocationPanel = self<uiWidget>();
  LocationData = GameLocations::getLocation(_locId);
  SongElementAsset = eng::Resources::load("GUI/uiLocSongListElement");
  GridWithInstruments = getObj("songsList/gridWithElements");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  txtPlayerCash = getText("playerStatus/txtTotalCash");
  if (const PlayerData* p = GameAPI::player()) {
    tour::setNumber(txtPlayerFame, p->FameLevel);
    tour::setNumber(txtPlayerCash, p->Cash);
  }
  gui::setText(getText("txtTitle"), LocationData ? LocationData->LocName : "");
  StoppedMainLoop = false;
  MsgActive = false;
  setFullScreen();
  setSongsList();
  gameObject().setActive(true);
  popIn();
}

void uiLocationAllSongs::clearRows() {
  for (auto& r : SongItems)
    if (r) r->destroy();
  // Both the rows and CurrentPlayingSong are dropped, so a later stopCurrentPlaying finds nothing
  // instead of a destroyed row.
  SongItems.clear();
  CurrentPlayingSong = {};
}

void uiLocationAllSongs::setSongsList() {
  // Old rows go first, so building the list again does not double it.
  clearRows();
  if (!LocationData || !SongElementAsset || !GridWithInstruments) return;
  std::vector<std::shared_ptr<MusicData>> open, locked;
  // Ids without song data are skipped. Open songs come before locked ones, and each group keeps
  // the location's order: ids 4, 7, 9 with 7 locked give rows 4, 9, 7.
  for (int id : LocationData->MusicIds)
    if (auto s = GameSongs::getMusicData(id)) (GameSongs::isSongUnlocked(id) ? open : locked).push_back(s);
  auto grid = GridWithInstruments->getComponent<eng::GridList>();
  for (auto* list : {&open, &locked}) {
    for (const auto& s : *list) {
      eng::Ref<eng::Object> o = grid ? grid->add(*SongElementAsset)
                                     : eng::Resources::instantiate(*SongElementAsset, GridWithInstruments.get());
      auto row = o ? o->getComponent<uiLocSongListElement>() : eng::Ref<uiLocSongListElement>();
      if (!row) continue;
      o->name = "song" + std::to_string(s->Id);
      o->transform.localScale = {1, 1, 1};
      row->initWidget();
      // The address of the list being walked tells whether the row is locked, so the unlock test
      // is not repeated.
      row->init(s, self<uiLocationAllSongs>(), list == &locked);
      SongItems.push_back(row);
    }
  }
  ListSet = true;
}

void uiLocationAllSongs::refresh() {
  // Only the cash is rewritten; the fame text keeps the value set in init.
  if (const PlayerData* p = GameAPI::player()) tour::setNumber(txtPlayerCash, p->Cash);
}

void uiLocationAllSongs::show() {
  // The cash may have changed while the list was hidden, for example when the player paid and then
  // went back from the picker.
  refresh();
  gameObject().setActive(true);
}

void uiLocationAllSongs::hide() { gameObject().setActive(false); }

void uiLocationAllSongs::shoxMsgNotEnoughMoney() {
  auto box = NotEnoughCashMsgBox.as<uiMsgBoxNotEnoughMoney>();
  if (!box) NotEnoughCashMsgBox = box = uiMsgBoxNotEnoughMoney::activate();
  if (!box) return;
  box->init2(self<uiWidget>());
  // The gate closes only once a box exists; without one nothing would open it again and the rows
  // would stay dead.
  MsgActive = true;
}

void uiLocationAllSongs::shoxMsgChangeSongDiff(std::shared_ptr<MusicData> _songToPlay) {
  if (MsgActive) return;
  if (!UIChangeSongDiff) UIChangeSongDiff = uiChangeSongDifficulty2::activate();
  if (!UIChangeSongDiff) {
    // Leaving here, before hide, keeps the list on screen when there is no picker to take its
    // place.
    eng::Log::write("no screen uiChangeSongDifficulty2");
    return;
  }
  SongToPLay = std::move(_songToPlay);
  UIChangeSongDiff->init(self<uiLocationAllSongs>(), SongToPLay);
  stopCurrentPlaying();
  // Stopping a row already restarts the loop and clears the flag, so this covers only a loop that
  // is still stopped.
  if (StoppedMainLoop) playMainLoop();
  hide();
}

// The difficulty's reward goes into the shared song, which the payout after the song reads.
void uiLocationAllSongs::songDifficulty(int _diff) {
  if (SongToPLay) {
    SongToPLay->DifficultyLevel = _diff;
    legacy::Reward r = legacy::rewardAt(*SongToPLay, _diff);
    SongToPLay->RewardCash = r.cash;
    SongToPLay->RewardFame = r.fame;
  }
  // The rows and their preview copies are not needed once the difficulty is settled, though the
  // panel itself stays for the steps that follow.
  clearRows();
  const PlayerData* p = GameAPI::player();
  if (p && !p->ShowedTutorial) {
    showTutorial();
    // The flow pauses here; doneTutorial makes the same lucky-charm call once the tutorial is
    // over.
    return;
  }
  if (ui::Main) ui::Main->showWearLuckyCharm(SongToPLay);
  MsgActive = false;
}

void uiLocationAllSongs::showTutorial() {
  auto t = uiTutorial::activate();
  Tutorial = t;
  if (t) t->init(nullptr, {}, self<uiWidget>());
  if (PlayerData* p = GameAPI::player()) p->showed_tutorial();
  if (!t) {
    eng::Log::write("no screen uiTutorial");
    // With no tutorial to report back, the end is called directly so that the paid song still goes
    // on.
    doneTutorial();
  }
}

void uiLocationAllSongs::doneTutorial() {
  if (ui::Main) ui::Main->showWearLuckyCharm(SongToPLay);
  MsgActive = false;
}

void uiLocationAllSongs::showLockedMsg(int _songId) {
  if (MsgActive) return;
  MsgActive = true;
  auto box = MsgSongLocked.as<uiMsgSongLocked>();
  if (!box) MsgSongLocked = box = uiMsgSongLocked::activate();
  if (!box) {
    // The gate was closed before the box was requested, so a failed request has to open it again.
    MsgActive = false;
    return;
  }
  box->init2(_songId, self<uiWidget>());
}

void uiLocationAllSongs::doneLockedMsg() {
  eng::Log::write("Done msg locked");
  MsgActive = false;
}

void uiLocationAllSongs::deactivateMsg() { MsgActive = false; }

void uiLocationAllSongs::isCurrentPlaying(const eng::Ref<uiLocSongListElement>& _cps) {
  // The same row starting again is not stopped first; only a different one is.
  if (CurrentPlayingSong && !(CurrentPlayingSong == _cps)) stopCurrentPlaying();
  CurrentPlayingSong = _cps;
}

void uiLocationAllSongs::stopCurrentPlaying() {
  if (CurrentPlayingSong) CurrentPlayingSong->btnDoStopSong();
}

void uiLocationAllSongs::stopMainLoop() {
  // A loop already stopped is left alone, so repeated previews send a single stop.
  if (StoppedMainLoop) return;
  StoppedMainLoop = true;
  if (ui::Main) ui::Main->stopLoop();
}

void uiLocationAllSongs::playMainLoop() {
  StoppedMainLoop = false;
  if (ui::Main) ui::Main->playLoop();
}

void uiLocationAllSongs::leave(bool showMap) {
  stopCurrentPlaying();
  if (auto box = MsgSongLocked.as<uiMsgSongLocked>()) box->btnClose();
  if (NotEnoughCashMsgBox) eng::destroy(&NotEnoughCashMsgBox->gameObject());
  NotEnoughCashMsgBox = {};
  // With a message up, MsgActive makes the stop above do nothing. The flag is then still set, and
  // the loop is restarted here instead.
  if (StoppedMainLoop) playMainLoop();
  clearRows();
  eng::destroy(&gameObject());
  if (showMap && Map) Map->show();
}

void uiLocationAllSongs::btn_close() {
  gui::click();
  leave(true);
}

// Unlike the close button, this leaves the map as it is.
void uiLocationAllSongs::close() { leave(false); }

// ---- the picker ----

void uiChangeSongDifficulty2::init(eng::Ref<uiLocationAllSongs> _uiLocAllSongs, std::shared_ptr<MusicData> _song) {
  UILocAllSongs = _uiLocAllSongs;
  txtSongTitle = getText("txtSongTitle");
  gui::setText(txtSongTitle, _song ? _song->MusicTitle : "");
  const char* levels[4] = {"easy", "medium", "hard", "expert"};
  // Pointers to the members let one loop fill all four pairs; the order must match levels, and
  // index i stands for difficulty i + 1. At i = 2 the texts under "hard" get rewardAt(song, 3).
  eng::Ref<eng::Text>* fame[4] = {&txtRewardFameEasy, &txtRewardFameMedium, &txtRewardFameHard, &txtRewardFameExpert};
  eng::Ref<eng::Text>* cash[4] = {&txtRewardCashEasy, &txtRewardCashMedium, &txtRewardCashHard, &txtRewardCashExpert};
  for (int i = 0; i < 4; ++i) {
    *fame[i] = getText(std::string(levels[i]) + "/txtRewardFame");
    *cash[i] = getText(std::string(levels[i]) + "/txtRewardCash");
    if (!_song) continue;
    legacy::Reward r = legacy::rewardAt(*_song, i + 1);
    tour::setNumber(*fame[i], r.fame);
    tour::setNumber(*cash[i], r.cash);
  }
  btnBack = getObj("btnBack");
  gameObject().setActive(true);
  popIn();
}

void uiChangeSongDifficulty2::choose(int _diff) {
  // The list gets the choice while the picker still exists; the picker is destroyed last.
  if (UILocAllSongs) UILocAllSongs->songDifficulty(_diff);
  gui::click();
  eng::destroy(&gameObject());
}

void uiChangeSongDifficulty2::btnEasy() { choose(1); }
void uiChangeSongDifficulty2::btnMedium() { choose(2); }
void uiChangeSongDifficulty2::btnHard() { choose(3); }
void uiChangeSongDifficulty2::btnExpert() { choose(4); }

// The price stays paid.
void uiChangeSongDifficulty2::btn_back() {
  if (UILocAllSongs) UILocAllSongs->show();
  gui::click();
  eng::destroy(&gameObject());
}

// Destroys the picker without bringing the list back, which btn_back does.
void uiChangeSongDifficulty2::close() { eng::destroy(&gameObject()); }
void uiChangeSongDifficulty2::hide() { gameObject().setActive(false); }

namespace {
// Handlers are registered under string names, so renaming a method does not rename its string.
eng::Class<uiLocSongListElement> regRow("uiLocSongListElement", [](eng::Class<uiLocSongListElement>& c) {
  c.base<uiWidget>();
  c.handler("btnGoPlay", &uiLocSongListElement::btnGoPlay);
  c.handler("btnDoPlaySong", &uiLocSongListElement::btnDoPlaySong);
  c.handler("btnDoStopSong", &uiLocSongListElement::btnDoStopSong);
  c.handler("btnQuestionMark", &uiLocSongListElement::btnQuestionMark);
});
eng::Class<uiLocationAllSongs> reg("uiLocationAllSongs", [](eng::Class<uiLocationAllSongs>& c) {
  c.base<uiWidget>();
  c.handler("btn_close", &uiLocationAllSongs::btn_close);
});
eng::Class<uiChangeSongDifficulty2> regPicker("uiChangeSongDifficulty2", [](eng::Class<uiChangeSongDifficulty2>& c) {
  c.base<uiWidget>();
  c.handler("btnEasy", &uiChangeSongDifficulty2::btnEasy);
  c.handler("btnMedium", &uiChangeSongDifficulty2::btnMedium);
  c.handler("btnHard", &uiChangeSongDifficulty2::btnHard);
  c.handler("btnExpert", &uiChangeSongDifficulty2::btnExpert);
  c.handler("btn_back", &uiChangeSongDifficulty2::btn_back);
});
}  // namespace
