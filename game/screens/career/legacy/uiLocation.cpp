/*
 * Runs the location screen, with its song panels and one large song card, and the search bar that
 * leads into a battle. The location's song ids fill the panels and the card, and the screen
 * records which of them is playing so that it can stop it. StoppedMainLoop and MessageActive hold
 * the state of the music and of open messages. The search bar calls findOpponent at its start,
 * then only counts down, and Update opens the battle when the time is up.
 */
#include "screens/career/legacy/uiLocation.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "screens/career/legacy/uiSongCard.h"
#include "screens/career/uiWorldMap.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
constexpr int kSongs = 5;
constexpr float kSearchTime = 2.0f;
}  // namespace

void uiLocation::init(int _locId, eng::Ref<uiWorldMap> _map) {
  gameObject().setActive(true);
  popIn();
  Map = _map;
  // The two screens know each other: the map holds this one as its location panel, and btn_close
  // brings the map back.
  if (Map) Map->LocationPanel = self<uiWidget>();
  LocationData = GameLocations::getLocation(_locId);
  locationName = getText("txt_locationTitle");
  gui::setText(locationName, LocationData ? LocationData->LocName : "");
  // Stops at the shorter of the two lists, so panels and song ids need not match in number.
  if (LocationData)
    for (size_t i = 0; i < SongPanels.size() && i < LocationData->MusicIds.size(); ++i)
      if (SongPanels[i]) SongPanels[i]->init(LocationData->MusicIds[i], self<uiLocation>());
  showSong(0);
  // The screen takes the main loop to be playing when it opens; the first stopMainLoop therefore
  // takes effect.
  StoppedMainLoop = false;
  MessageActive = false;
}

void uiLocation::showSong(int index) {
  CurSongIndex = index;
  if (SongCard && LocationData && index < static_cast<int>(LocationData->MusicIds.size()))
    SongCard->init(LocationData->MusicIds[static_cast<size_t>(index)], self<uiLocation>());
}

void uiLocation::btnNextSong() {
  gui::click();
  showSong((CurSongIndex + 1) % kSongs);
  // A preview may have silenced the main loop; moving to another song brings it back.
  playMainLoop();
}

void uiLocation::btnPrevSong() {
  gui::click();
  // Adding kSongs first keeps the value from going negative: from song 0, (0 + 4) % 5 gives song
  // 4.
  showSong((CurSongIndex + kSongs - 1) % kSongs);
  playMainLoop();
}

void uiLocation::isCurrentPlaying(eng::Ref<uiSongPanel> _cps) {
  // A panel that reports itself again is not stopped. The new ref is stored afterwards, because
  // stopCurrentPlaying works on the stored one.
  if (CurrentPlayingSong && !(CurrentPlayingSong == _cps)) stopCurrentPlaying();
  CurrentPlayingSong = _cps;
}

void uiLocation::isCurrentPlayingCard(eng::Ref<uiSongCard> _cps) {
  if (CurrentPlayingSongCard && !(CurrentPlayingSongCard == _cps)) stopCurrentPlaying();
  CurrentPlayingSongCard = _cps;
}

void uiLocation::stopCurrentPlaying() {
  if (CurrentPlayingSong)
    CurrentPlayingSong->btnDoStopSong();
  else if (CurrentPlayingSongCard)
    CurrentPlayingSongCard->btnDoStopSong();
}

void uiLocation::stopMainLoop() {
  // The flag lets the call be repeated freely, and playMainLoop restarts the loop only if this
  // screen stopped it.
  if (StoppedMainLoop) return;
  StoppedMainLoop = true;
  if (ui::Main) ui::Main->stopLoop();
}

void uiLocation::playMainLoop() {
  if (!StoppedMainLoop) return;
  StoppedMainLoop = false;
  if (ui::Main) ui::Main->playLoop();
}

// The box of this screen: its close hands back here.
void uiLocation::shoxMsgNotEnoughMoney() {
  auto box = NotEnoughCashMsgBox.as<uiMsgBoxNotEnoughMoney>();
  // The box is made on first need and kept for the next time.
  if (!box) NotEnoughCashMsgBox = box = uiMsgBoxNotEnoughMoney::activate();
  // Without a box MessageActive stays false, as nothing would be on show to clear it.
  if (!box) return;
  box->init(1, "");
  MessageActive = true;
}

void uiLocation::shoxMsgChangeSongDiff(eng::Ref<uiSongPanel> _sp) {
  if (!UIChangeSongDiff) UIChangeSongDiff = GameGUI::load("uiChangeSongDifficulty");
  if (!UIChangeSongDiff) eng::Log::write("no screen uiChangeSongDifficulty");
  MessageActive = true;
  // Remembered so that songDifficulty can pass the choice to the panel that asked.
  CurSongPanelChangeDiff = _sp;
}

void uiLocation::songDifficulty(int _diff) {
  if (CurSongPanelChangeDiff) CurSongPanelChangeDiff->songDifficulty(_diff);
  MessageActive = false;
}

void uiLocation::deactivateMsg() { MessageActive = false; }

void uiLocation::close() {
  // The message box, the loop and the card are dealt with before the screen's own object is
  // destroyed.
  if (NotEnoughCashMsgBox) eng::destroy(&NotEnoughCashMsgBox->gameObject());
  NotEnoughCashMsgBox = {};
  playMainLoop();
  if (SongCard) SongCard->destroy();
  eng::destroy(&gameObject());
}

void uiLocation::btn_close() {
  gui::click();
  close();
  if (Map) Map->show();
}

void uiLocation::show() { gameObject().setActive(true); }

void uiLocation::hide() {
  gameObject().setActive(false);
  if (NotEnoughCashMsgBox) NotEnoughCashMsgBox->gameObject().setActive(false);
}

// ---- the search bar ----

void uiLookingForOpponent::init(std::shared_ptr<MusicData> _song, int _nbOpponents) {
  Song = std::move(_song);
  Bar = getImage("bar");
  txtTitle = getText("txtTitle");
  txtPct = getText("txtPct");
  // One opponent and several have their own titles; a count of 0 or less leaves the text as it is.
  if (_nbOpponents == 1)
    gui::setText(txtTitle, "Syncronizing with opponent...");
  else if (_nbOpponents > 1)
    gui::setText(txtTitle, "Looking for opponents...");
  // TotalTime stays fixed as the divisor for the bar, while TimeLeft runs down from the same
  // value.
  TimeLeft = TotalTime = kSearchTime;
  gui::setText(txtPct, "0%");
  if (Bar) Bar->fillAmount = 0;
  findOpponent();
  Active = true;
  gameObject().setActive(true);
}

void uiLookingForOpponent::Update() {
  if (!Active) return;
  TimeLeft -= eng::Time::deltaTime();
  if (TimeLeft <= 0) {
    if (Bar) Bar->fillAmount = 1;
    gui::setText(txtPct, "100%");
    gameObject().setActive(false);
    // Cleared before the battle opens, so that a later Update cannot open it a second time.
    Active = false;
    if (ui::Main) ui::Main->showBattleUi(Song, Opponent, nullptr, 0);
    return;
  }
  // With 0.5 of 2 seconds left the bar stands at 0.75 and the text reads 75.0%.
  float fill = (TotalTime - TimeLeft) / TotalTime;
  if (Bar) Bar->fillAmount = fill;
  gui::setText(txtPct, eng::num::formatFixed(fill * 100, 1) + "%");
}

void uiLookingForOpponent::hide() {
  if (!Instance) return;
  // With Active off, Update returns at once, so the 0 written to TimeLeft does not open the
  // battle.
  Instance->Active = false;
  Instance->gameObject().setActive(false);
  Instance->TimeLeft = 0;
}

void uiLookingForOpponent::hideIn(float delay) {
  // Only the time left changes. The search goes on, and Update closes the bar and opens the battle
  // once the delay has run out; a delay of 0.5 moves the bar to 75%.
  if (Instance) Instance->TimeLeft = delay;
}

namespace {
eng::Class<uiLocation> reg("uiLocation", [](eng::Class<uiLocation>& c) {
  c.base<uiWidget>();
  // init does not look up the panels and the card: they reach the screen through these registered
  // fields.
  c.field("SongPanels", &uiLocation::SongPanels);
  c.field("SongCard", &uiLocation::SongCard);
  c.handler("btnNextSong", &uiLocation::btnNextSong);
  c.handler("btnPrevSong", &uiLocation::btnPrevSong);
  c.handler("btn_close", &uiLocation::btn_close);
});
eng::Class<uiLookingForOpponent> regSearch("uiLookingForOpponent",
                                           [](eng::Class<uiLookingForOpponent>& c) { c.base<uiWidget>(); });
}  // namespace
