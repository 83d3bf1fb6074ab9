/*
 * Runs the home screen in two modes, switched by doneDownload. While it is false, Update polls the
 * music loader, shows the percentage and keeps the gated buttons hidden; the three verify methods
 * return at once. When it is true, each show() that is not offline tests the gift, the quests and
 * the special offer against times and counters in the player's profile. init must find the widgets
 * first, then call needsToDownload to settle the flag, then apply it, then show. The button
 * handlers only click and pass control to ui::Main.
 */
#include "screens/menus/uiMainMenu.h"

#include <cmath>

#include "catalogues/GameLocations.h"
#include "catalogues/GameQuests.h"
#include "catalogues/GameSongs.h"
#include "core/BackgroundLoader.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/SceneObjects.h"
#include "screens/menus/uiQuestMarkBtns.h"
#include "screens/menus/uiQuestsBtn.h"
#include "services/GameAPI.h"
#include "services/Purchaser.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
using gui::click;
using gui::setActive;

// The component of a marker button on the menu's child of that name.
template <class T>
eng::Ref<T> markerButton(const eng::Ref<eng::Object>& o) {
  return o ? o->getComponent<T>() : eng::Ref<T>();
}

// The whole days, hours and minutes of the time from `since` to now, each truncated toward zero as a time
// span's parts are (all negative when `since` lies in the future).
struct Span {
  // These are parts, not totals: 90061 seconds give 1 day, 1 hour and 1 minute. A test for a
  // minimum time must therefore look at the larger parts too.
  long long days, hours, minutes;
};
Span spanSince(eng::DateTime since) {
  auto secs = static_cast<long long>(std::trunc(eng::UtcClock::now().secondsSince(since)));
  return {secs / 86400, (secs / 3600) % 24, (secs / 60) % 60};
}

// Tests of a quest's completion by type; types 7 to 13 are flagged ready by the profile and the song's end.
bool questMet(const QuestData& q, const PlayerData& p) {
  switch (q.Type) {
    case 1:
      // The win counter runs over the whole career, so the quest's starting value is taken off.
      // With InitialQtyX 10 and QtyX 3, 12 wins give 2 and fail, 13 give 3 and pass.
      return p.NbWonBattles - q.InitialQtyX >= q.QtyX;
    case 2: {
      static constexpr int kSizes[] = {4, 8, 16, 32};
      // The position of the size in kSizes is also the index into NbWonTour: a QtyY of 16 reads
      // NbWonTour[2]. Any other size leaves the quest unmet.
      for (int k = 0; k < 4; ++k)
        if (q.QtyY == kSizes[k]) return p.NbWonTour[k] - q.InitialQtyX >= q.QtyX;
      return false;
    }
    case 3:
      return GameLocations::getNumberOfUnlockedLocs() >= q.QtyX;
    case 4:
      return GameLocations::isLocationUnlocked(q.LocId);
    case 5:
      return GameSongs::isSongUnlocked(q.SongId);
    case 6:
      // The range test comes first because Difficulty, counted from 1, becomes an array index
      // counted from 0.
      return q.Difficulty >= 1 && q.Difficulty <= 4 && p.NbWinBattlesOnMode[q.Difficulty - 1] - q.InitialQtyX >= q.QtyX;
    default:
      return q.Type >= 7 && q.Type <= 13 && q.ReadyToCollect;
  }
}
}  // namespace

void uiMainMenu::init() {
  setFullScreen();
  btnDailyGift = getObj("uiGiftBtn");
  btnSpecialOffer = getObj("uiSpecialOfferBtn");
  btnQuests = markerButton<uiQuestsBtn>(getObj("uiQuestsBtn"));
  btn_Equipment = markerButton<uiEquipmentBtn>(getObj("uiEquipmentBtn"));
  btn_Band = markerButton<uiBandBtn>(getObj("uiBandBtn"));
  btn_Play = getObj("btnPlay");
  btn_Practice = getObj("btnPractice");
  btn_Shop = getObj("btnShop");
  txtPlayerCash = getText("playerStatus2/txtTotalCash");
  txtPlayerFame = getText("playerStatus2/txtTotalFame");
  txtBandName = getText("playerStatus1/txtBandName");
  txtPlayerTotalPoints = getText("playerStatus1/txtTotalPoints");
  txtDownloadMusic = getText("downloadingMusic/txtDownloadMusic");
  DownloadProgress = getObj("downloadingMusic");
  if (btnQuests) btnQuests->init();
  if (btn_Equipment) btn_Equipment->init();
  if (btn_Band) btn_Band->init();
  // This order matters: needsToDownload may clear doneDownload, setBtnsAndDownload applies it to
  // every gated button, and show() then turns off the gift or offer button if it is not due. With
  // show() earlier, its results would be overwritten.
  needsToDownload();
  setBtnsAndDownload();
  show();
}

void uiMainMenu::needsToDownload() {
  int count = GameLocations::getAllLocationsCount();
  PlayerData* p = GameAPI::player();
  if (count < 2 || !p || !ui::Main) return;
  // Starts at 1, so location 0 is never asked for, and a catalogue of fewer than two locations
  // leaves nothing to do.
  for (int i = 1; i < count; ++i) {
    auto loc = GameLocations::getLocation(i);
    // Only locations within the player's fame count; one whose FameLvlNeeded equals FameLevel is
    // included.
    if (!loc || p->FameLevel < loc->FameLvlNeeded) continue;
    eng::Log::write("needsToDownload loc.LocIndex " + std::to_string(loc->LocIndex));
    // The controller starts the downloader (after the login, or on the welcome road after its timer); until
    // then there is nothing to ask, and the next opening of the menu asks.
    BackgroundLoader* loader = ui::Main->musicLoader();
    if (loader && !loader->isLoaded(loc->LocIndex)) {
      loader->loadBundle(loc->LocIndex);
      doneDownload = false;
      // Each missing pack overwrites the one before. If packs 1, 2 and 4 are missing, all three
      // are requested and Update watches 4.
      CurLocMusicLoading = loc->LocIndex;
    }
  }
}

// While packs download the gated buttons wait, practice among them.
void uiMainMenu::setBtnsAndDownload() {
  setActive(DownloadProgress, !doneDownload);
  setActive(btnQuests, doneDownload);
  setActive(btn_Equipment, doneDownload);
  setActive(btn_Band, doneDownload);
  for (auto* b : {&btnDailyGift, &btnSpecialOffer, &btn_Play, &btn_Practice, &btn_Shop}) setActive(*b, doneDownload);
}

void uiMainMenu::Update() {
  // Polls only while a download is pending and the menu is visible; a hidden menu catches up when
  // it is shown again.
  if (doneDownload || !gameObject().activeInHierarchy() || !ui::Main || !ui::Main->musicLoader()) return;
  BackgroundLoader* loader = ui::Main->musicLoader();
  // Half-to-even rounding: a progress of 0.125 gives 12.5, shown as 12%.
  int pct = static_cast<int>(eng::num::roundHalfEven(loader->getProgress() * 100));
  if (txtDownloadMusic) txtDownloadMusic->text = "Music download progress: " + std::to_string(pct) + "%";
  // Once this turns true, the call below swaps the progress display for the buttons, and the next
  // frame returns at the top.
  doneDownload = loader->isLoaded(CurLocMusicLoading);
  setBtnsAndDownload();
}

void uiMainMenu::show() {
  // Offline, the quest test is skipped as well, so no quest is flagged or created.
  if (Game::API && Game::API->Offline) {
    setActive(btnDailyGift, false);
    setActive(btnSpecialOffer, false);
  } else {
    verifyDailyGift();
    verifyQuests();
    verifySpecialOffer();
  }
  if (Game::sceneBgs) Game::sceneBgs->setBg(0);
  if (Game::sceneObjects) Game::sceneObjects->showMainMenuFx();
  // The question marks depend on the player's cash and open quests, which other screens may have
  // changed since the menu was last shown.
  if (btn_Equipment) btn_Equipment->refresh();
  if (btn_Band) btn_Band->refresh();
  if (PlayerData* p = GameAPI::player()) {
    if (txtPlayerCash) txtPlayerCash->text = std::to_string(p->Cash);
    if (txtPlayerFame) txtPlayerFame->text = std::to_string(p->FameLevel);
    if (txtBandName) txtBandName->text = GameAPI::NameDecode(p->BandTitle);
    if (txtPlayerTotalPoints) txtPlayerTotalPoints->text = std::to_string(p->TotalPoints);
  }
  gameObject().setActive(true);
}

void uiMainMenu::hide() {
  if (Game::sceneObjects) Game::sceneObjects->hideMainMenuFx();
  gameObject().setActive(false);
}

void uiMainMenu::verifyDailyGift() {
  PlayerData* p = GameAPI::player();
  if (!doneDownload || !p) return;
  Span ts = spanSince(p->LastDateDailyGift);
  eng::Log::write("ts.Days " + std::to_string(ts.days));
  // The gift needs a full 24 hours: after 23 hours 59 minutes days is still 0. A last-gift date in
  // the future also hides it.
  setActive(btnDailyGift, ts.days >= 1);
}

void uiMainMenu::verifySpecialOffer() {
  PlayerData* p = GameAPI::player();
  if (!doneDownload || !p) return;
  Span ts = spanSince(p->LastSpecialOffer);
  bool store = Game::GamePurchaser && Game::GamePurchaser->IsInitialized();
  // The days and hours tests cover spans whose minutes part is small: 1 hour 5 minutes passes
  // through hours, although minutes is 5. Under an hour, 30 minutes fail and 31 pass. An
  // uninitialized store hides the offer whatever the time.
  setActive(btnSpecialOffer, store && (ts.days > 0 || ts.hours > 0 || ts.minutes >= 31));
}

void uiMainMenu::verifyQuests() {
  PlayerData* p = GameAPI::player();
  if (!doneDownload || !p) return;
  bool ready = false;
  // The loop does not stop at the first match, so every met quest is flagged in one pass. The flag
  // is only ever raised here, never cleared.
  for (auto& q : p->CurQuests) {
    if (!q || !questMet(*q, *p)) continue;
    q->ReadyToCollect = true;
    ready = true;
  }
  // A quest ready to collect comes first: no new one is offered in the same pass.
  if (ready) {
    if (btnQuests) btnQuests->showCheck();
    return;
  }
  // With 6 open quests one more may still be created; with 7 none is.
  if (p->CurQuests.size() > 6) return;
  Span ts = spanSince(p->LastTimeCreatedQuest);
  // Minutes are truncated, so 2 minutes 59 seconds still waits and 3 minutes passes. An empty list
  // skips the wait.
  if (ts.days <= 0 && ts.hours <= 0 && ts.minutes <= 2 && !p->CurQuests.empty()) return;
  if (auto q = GameQuests::createNewQuest()) {
    if (btnQuests) btnQuests->showPlus(q);
    // Called only when a quest was really made; a null result leaves the profile untouched here.
    p->createdQuest();
  }
}

void uiMainMenu::btnCareer() {
  click();
  if (ui::Main) ui::Main->showMap();
}
// Despite its name this does not open the map, which is btnCareer's task; it goes to
// showBandEquipToPlay.
void uiMainMenu::btnWorldMap() {
  click();
  if (ui::Main) ui::Main->showBandEquipToPlay();
}
void uiMainMenu::btnEquipment() {
  click();
  if (ui::Main) ui::Main->showEquipment(false, 1);
}
void uiMainMenu::btnPractice() {
  click();
  if (ui::Main) ui::Main->showPractice();
}
void uiMainMenu::btnTournament() {
  click();
  if (ui::Main) ui::Main->showTournament();
}
void uiMainMenu::btnShop() {
  click();
  if (ui::Main) ui::Main->showShop();
}
void uiMainMenu::btnBand() {
  click();
  if (ui::Main) ui::Main->showBandMembers(false, 1);
}
void uiMainMenu::btnHallOfFame() {
  click();
  if (ui::Main) ui::Main->showHallOfFame(false);
}
void uiMainMenu::btnConfig() {
  click();
  if (ui::Main) ui::Main->showConfig();
}

namespace {
// The strings are the keys the handlers are registered under, so renaming a method does not change
// its key.
eng::Class<uiMainMenu> reg("uiMainMenu", [](eng::Class<uiMainMenu>& c) {
  c.base<uiWidget>();
  c.handler("btnCareer", &uiMainMenu::btnCareer);
  c.handler("btnWorldMap", &uiMainMenu::btnWorldMap);
  c.handler("btnEquipment", &uiMainMenu::btnEquipment);
  c.handler("btnPractice", &uiMainMenu::btnPractice);
  c.handler("btnTournament", &uiMainMenu::btnTournament);
  c.handler("btnShop", &uiMainMenu::btnShop);
  c.handler("btnBand", &uiMainMenu::btnBand);
  c.handler("btnHallOfFame", &uiMainMenu::btnHallOfFame);
  c.handler("btnConfig", &uiMainMenu::btnConfig);
});
}  // namespace
