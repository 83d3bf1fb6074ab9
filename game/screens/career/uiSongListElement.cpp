/*
 * Fills one row of the practice list and runs its song preview. A tap on play sets SongIsPlaying
 * and starts two timers: loadSong after 0.1 s, which fetches the audio from the built-in assets or
 * a downloaded pack, and afterLoadingShowStopBtn after 3 s, which swaps the loading text for the
 * stop button. The loaded copy comes back through audioArrived, which keeps it in AudioObject and
 * Source and plays it. init must run before the buttons can work, since screenBusy treats a row
 * without UIPractice as busy. destroy clears active, so a callback that lands later does no more
 * than drop what it was handed.
 */
#include "screens/career/uiSongListElement.h"

#include "catalogues/GameLocations.h"
#include "core/AssetLoaders.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiPractice.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// The stop button shows this long after the tap, whatever the load takes; the load starts a moment after.
constexpr float kShowStopAfter = 3.0f;
constexpr float kLoadAfter = 0.1f;

using gui::setActive;
}  // namespace

void uiSongListElement::init(std::shared_ptr<MusicData> _data, eng::Ref<uiPractice> _uiPractice, bool isLocked) {
  Data = std::move(_data);
  active = true;
  UIPractice = _uiPractice;
  txtSongTitle = getText("txtSongTitle");
  txtSongLocation = getText("txtSongLocation");
  txtSongArtist = getText("txtSongArtist");
  if (Data) {
    gui::setText(txtSongTitle, Data->MusicTitle);
    gui::setText(txtSongArtist, Data->MusicArtist);
    auto loc = GameLocations::getLocationForSong(Data->Id);
    // A song without a location gets an empty text, which replaces whatever the layout holds.
    gui::setText(txtSongLocation, loc ? loc->LocName : std::string());
  }
  txtLocked = getObj("txtLocked");
  btnPlay = getObj("btnPlay");
  btnPlaySong = getObj("btnPlaySong");
  btnStopSong = getObj("btnStopSong");
  btn_QuestionMark = getObj("btnQuestionMark");
  btn_QuestionMark2 = getObj("btnQuestionMark2");
  btn_ChangeDiff = getObj("btnChangeDiff");
  txtLoading = getObj("txtLoading");
  setActive(txtLoading, false);
  setActive(txtLocked, isLocked);
  setActive(btnPlay, !isLocked);
  setActive(btn_QuestionMark, isLocked);
  setActive(btn_QuestionMark2, isLocked);
  // The change-difficulty button is only hidden here, never switched on, so an unlocked row keeps
  // the state its layout gives it.
  if (isLocked) setActive(btn_ChangeDiff, false);
  setActive(btnPlaySong, true);
  setActive(btnStopSong, false);
  SongIsPlaying = false;
  // Only the built-in songs can be previewed while locked.
  if (isLocked && Data && !SongManager::isBuiltInSong(Data->Id)) {
    // This has to stay below the general setup, which switches btnPlaySong on for locked and
    // unlocked rows alike.
    setActive(btnPlaySong, false);
    setActive(btnStopSong, false);
    setActive(txtLoading, false);
    setActive(btnPlay, false);
  }
}

// A null UIPractice counts as busy, so a handler that returns on true can use UIPractice
// afterwards without a check of its own.
bool uiSongListElement::screenBusy() const { return !UIPractice || UIPractice->MsgActive; }

void uiSongListElement::btnGoPlay() {
  if (screenBusy()) return;
  gui::click();
  UIPractice->goPlayPractice(Data);
}

void uiSongListElement::btnDoPlaySong() {
  if (screenBusy()) return;
  gui::click();
  // A second tap during a preview would start another pair of timers, so the flag turns it away.
  if (SongIsPlaying) return;
  SongIsPlaying = true;
  setActive(btnPlaySong, false);
  setActive(btnStopSong, false);
  setActive(txtLoading, true);
  // The timers hold a Ref to the row and test it when they fire, because the row can be destroyed
  // during the 3 s wait.
  eng::Ref<uiSongListElement> me = self<uiSongListElement>();
  Clock::evt(
      [me] {
        if (me) me->afterLoadingShowStopBtn();
      },
      kShowStopAfter, false, true, "");
  Clock::evt(
      [me] {
        if (me) me->loadSong();
      },
      kLoadAfter, false, true, "");
}

// The song's audio template is copied into an object of the row, which goes with the row.
void uiSongListElement::loadSong() {
  if (!active || !Data) return;
  // Audio the row already holds is played again without another load.
  if (Source) {
    play();
    return;
  }
  // One load at a time: a second copy would overwrite AudioObject while the first still hung under
  // the row, out of reach of the stop button.
  if (loading_) return;
  auto loader = BatchLoader::create();
  eng::Ref<uiSongListElement> me = self<uiSongListElement>();
  // If the row is gone when the copy arrives, no one else holds the copy, so the callback destroys
  // it.
  auto arrived = [me](eng::Ref<eng::Object> copy) {
    if (me)
      me->audioArrived(copy);
    else if (copy)
      eng::destroy(copy.get());
  };
  if (SongManager::isBuiltInSong(Data->Id)) {
    loader->LoadAsset(Data->MusicFileEmplacement, arrived);
  } else {
    std::string asset = SongManager::packAssetName(*Data);
    eng::Log::write(asset);
    auto pack = Game::getMusicBundle(Data->AssetBundleId);
    // A pack that is present but lacks the song takes the same path as an absent pack. The return
    // comes before loading_ is set, so a later attempt is not blocked.
    if (!pack || !pack->find(asset)) {
      packMissing();
      return;
    }
    loader->LoadAsset(pack, asset, arrived);
  }
  // Set ahead of WaitForCompletion: if that call delivered the copy at once, setting the flag
  // afterwards would undo the reset in audioArrived and block later loads. The completion callback
  // is empty because arrived handles the result.
  loading_ = true;
  loader->WaitForCompletion([](bool) {});
}

void uiSongListElement::audioArrived(eng::Ref<eng::Object> copy) {
  // Cleared before the checks, so each way out of this method leaves the row able to load again.
  loading_ = false;
  if (!active) {
    if (copy) eng::destroy(copy.get());
    return;
  }
  auto source = copy ? copy->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>();
  // A copy without an AudioSource counts as a failed load and is destroyed. Only a pack song then
  // goes to packMissing, as a built-in song has no pack to ask for again.
  if (!source) {
    if (copy) eng::destroy(copy.get());
    if (Data && !SongManager::isBuiltInSong(Data->Id)) packMissing();
    return;
  }
  eng::Log::write("asset  " + copy->name);
  copy->setParent(&gameObject());
  AudioObject = copy;
  Source = source;
  play();
}

void uiSongListElement::play() {
  if (UIPractice) {
    // The practice screen is told which row plays, and its main loop is stopped, before the
    // preview starts; btnDoStopSong calls playMainLoop to bring the loop back.
    UIPractice->isCurrentPlaying(self<uiSongListElement>());
    UIPractice->stopMainLoop();
  }
  if (Source) Source->Play();
}

// The pack is not here (or lacks the song): the downloader is asked for it again and the row waits, still
// marked as previewing, until the list is built again.
void uiSongListElement::packMissing() {
  if (ui::Main && Data) ui::Main->tryAgainLoading(Data->AssetBundleId);
  setActive(btnPlaySong, false);
  setActive(btnStopSong, false);
  setActive(btnPlay, false);
  setActive(txtLoading, true);
}

void uiSongListElement::afterLoadingShowStopBtn() {
  // A timer that outlives its row or its preview leaves the buttons alone.
  if (!active || !SongIsPlaying) return;
  setActive(btnPlaySong, false);
  setActive(btnStopSong, true);
  setActive(txtLoading, false);
}

void uiSongListElement::btnDoStopSong() {
  if (screenBusy()) return;
  gui::click();
  if (!SongIsPlaying) return;
  if (Source) {
    Source->Stop();
    if (UIPractice) UIPractice->playMainLoop();
    // Source and AudioObject are both dropped, so the next preview loads the song anew instead of
    // taking the replay path in loadSong.
    Source = {};
    SongIsPlaying = false;
    if (AudioObject) eng::destroy(AudioObject.get());
    AudioObject = {};
  }
  setActive(btnPlaySong, true);
  setActive(btnStopSong, false);
  setActive(txtLoading, false);
}

void uiSongListElement::btnQuestionMark() {
  if (screenBusy()) return;
  gui::click();
  if (Data) UIPractice->showLockedMsg(Data->Id);
}

void uiSongListElement::btnChangeDifficulty() {
  if (screenBusy()) return;
  gui::click();
  UIPractice->shoxMsgChangeSongDiff(self<uiSongListElement>());
}

// The level stays on the shared song after the practice, for every screen that reads it.
void uiSongListElement::songDifficulty(int _diff) {
  eng::Log::write("songDifficulty " + eng::num::formatInt(_diff));
  if (!Data) return;
  // The level must be on Data before goPlayPractice, which is handed that same object.
  Data->DifficultyLevel = _diff;
  if (UIPractice) UIPractice->goPlayPractice(Data);
}

void uiSongListElement::destroy() {
  active = false;
  if (AudioObject) eng::destroy(AudioObject.get());
  AudioObject = {};
  Source = {};
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiSongListElement> reg("uiSongListElement", [](eng::Class<uiSongListElement>& c) {
  c.base<uiWidget>();
  c.handler("btnGoPlay", &uiSongListElement::btnGoPlay);
  c.handler("btnDoPlaySong", &uiSongListElement::btnDoPlaySong);
  c.handler("btnDoStopSong", &uiSongListElement::btnDoStopSong);
  c.handler("btnQuestionMark", &uiSongListElement::btnQuestionMark);
  c.handler("btnChangeDifficulty", &uiSongListElement::btnChangeDifficulty);
});
}  // namespace
