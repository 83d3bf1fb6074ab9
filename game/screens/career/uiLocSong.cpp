/*
 * Runs one song row, whose main work is an audio preview loaded on demand. A tap on play sets
 * SongIsPlaying and starts two timers, one to load the audio and one to show the stop button.
 * SongIsPlaying means the preview is wanted, not that sound is heard, and each later step tests it
 * before acting. The owning screen keeps track of which row plays and stops or restarts the main
 * loop around it.
 */
#include "screens/career/uiLocSong.h"

#include "core/AssetLoaders.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiLocationDuelTour.h"
#include "ui/Widgets.h"

namespace {
// The stop control shows this long after the tap, whatever the load takes; the load starts a moment after.
constexpr float kShowStopAfter = 3.0f;
constexpr float kLoadAfter = 0.1f;

using gui::click;
using gui::setActive;
}  // namespace

void uiLocSong::init(std::shared_ptr<MusicData> _data, eng::Ref<uiWidget> _uiLoc, bool isLocked) {
  Data = std::move(_data);
  UILocDuelTour = _uiLoc;
  txtSongTitle = getText("txtSongTitle");
  txtSongArtist = getText("txtSongArtist");
  btnPlaySong = getObj("unlockObjs/btnPlaySong");
  btnStopSong = getObj("unlockObjs/btnStopSong");
  unlockObjs = getObj("unlockObjs");
  lockObjs = getObj("lockObjs");
  txtLoading = getObj("txtLoading");
  if (Data) {
    if (txtSongTitle) txtSongTitle->text = Data->MusicTitle;
    if (txtSongArtist) txtSongArtist->text = Data->MusicArtist;
  }
  // The two groups exclude each other: a row shows either its play and stop buttons or its locked
  // content.
  setActive(unlockObjs, !isLocked);
  setActive(lockObjs, isLocked);
  setActive(btnPlaySong, true);
  setActive(btnStopSong, false);
  SongIsPlaying = false;
  setActive(txtLoading, false);
  // A song whose pack has not arrived offers nothing until the list is built again.
  if (Data && !SongManager::isBuiltInSong(Data->Id) && !(ui::Main && ui::Main->isDoneLoading(Data->AssetBundleId))) {
    // A missing main flow counts as not loaded too. lockObjs is left as set above, so a locked
    // song keeps its locked content beside the loading note.
    setActive(btnPlaySong, false);
    setActive(btnStopSong, false);
    setActive(txtLoading, true);
    setActive(unlockObjs, false);
  }
}

bool uiLocSong::screenBusy() const {
  // The screen is held as a plain widget, so this casts across to its message side. A screen that
  // is gone or is no message caller counts as busy, which blocks the row's preview buttons.
  auto* s = dynamic_cast<uiMsgCaller*>(UILocDuelTour.get());
  return !s || s->MsgActive;
}

void uiLocSong::btnSelect() {
  click();
  if (auto loc = UILocDuelTour.as<uiLocationDuelTour>()) loc->showMsgSongInfo(Data);
}

void uiLocSong::btnDoPlaySong() {
  eng::Log::write("btnDoPlaySong");
  if (screenBusy() || SongIsPlaying) return;
  // Set at the tap rather than when sound starts, so a second tap during the load is refused
  // above.
  SongIsPlaying = true;
  click();
  setActive(btnPlaySong, false);
  setActive(btnStopSong, false);
  setActive(txtLoading, true);
  eng::Ref<uiLocSong> me = self<uiLocSong>();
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

// The copy of the song's audio is made asynchronously; it plays only if the row still wants it when it
// arrives, and goes with the row (it is the row's child).
void uiLocSong::loadSong() {
  if (!SongIsPlaying) return;
  // btn_DoStopSong keeps the audio it stopped, so playing again after it starts here without a new
  // load.
  if (Source || !Data) {
    startPreview();
    return;
  }
  // One load at a time. With play, stop and play again before the copy arrives, the second call
  // returns here and the first copy serves the second tap.
  if (loading_) return;
  loading_ = true;
  auto loader = BatchLoader::create();
  eng::Ref<uiLocSong> me = self<uiLocSong>();
  auto arrived = [me](eng::Ref<eng::Object> copy) {
    if (!me || !me->SongIsPlaying) {
      // The copy has no parent yet at this point, so an unwanted one has to be destroyed by hand.
      if (copy) eng::destroy(copy.get());
      if (me) me->loading_ = false;
      return;
    }
    // Cleared on a failed load as well, or the row could never load again.
    me->loading_ = false;
    if (!copy) return;
    copy->setParent(&me->gameObject());
    me->AudioObject = copy;
    me->Source = copy->getComponent<eng::AudioSource>();
    me->startPreview();
  };
  // Built-in songs load by their path alone, others from their music bundle by full asset path:
  // "a/b" becomes "assets/resources/a/b.prefab".
  if (SongManager::isBuiltInSong(Data->Id))
    loader->LoadAsset(Data->MusicFileEmplacement, arrived);
  else
    loader->LoadAsset(Game::getMusicBundle(Data->AssetBundleId),
                      "assets/resources/" + Data->MusicFileEmplacement + ".prefab", arrived);
  loader->WaitForCompletion([](bool) {});
}

void uiLocSong::startPreview() {
  auto loc = UILocDuelTour.as<uiLocationDuelTour>();
  if (!loc || !SongIsPlaying) return;
  // This comes before stopMainLoop because stopping another row's preview starts the main loop
  // again; in the other order the loop would play under the new preview.
  loc->isCurrentPlaying(self<uiLocSong>());
  loc->stopMainLoop();
  if (Source) Source->Play();
}

void uiLocSong::afterLoadingShowStopBtn() {
  // A preview stopped before the timer fires keeps its play button.
  if (!SongIsPlaying) return;
  setActive(btnPlaySong, false);
  setActive(btnStopSong, true);
  setActive(txtLoading, false);
}

// Returns true only if a preview was really stopped; the screen forgets its current row on that
// result alone. The audio copy is released, so the next play loads a new one.
bool uiLocSong::btnDoStopSong() {
  if (screenBusy() || !SongIsPlaying) return false;
  eng::Log::write("btnDoStopSong");
  click();
  if (Source) {
    Source->Stop();
    if (auto loc = UILocDuelTour.as<uiLocationDuelTour>()) loc->playMainLoop();
    Source = {};
    SongIsPlaying = false;
    if (AudioObject) eng::destroy(AudioObject.get());
    AudioObject = {};
  } else {
    // Stopped before its audio arrived: the copy, when it comes, is dropped.
    SongIsPlaying = false;
  }
  setActive(btnPlaySong, true);
  setActive(btnStopSong, false);
  setActive(txtLoading, false);
  return true;
}

void uiLocSong::btn_DoStopSong() {
  if (screenBusy() || !SongIsPlaying) return;
  eng::Log::write("btnDoStopSong");
  click();
  if (Source) {
    Source->Stop();
    if (auto loc = UILocDuelTour.as<uiLocationDuelTour>()) loc->playMainLoop();
    SongIsPlaying = false;
  }
  setActive(btnPlaySong, true);
  setActive(btnStopSong, false);
}

void uiLocSong::btnQuestionMark() {
  eng::Log::write("btnQuestionMark");
  if (screenBusy()) return;
  click();
  if (auto loc = UILocDuelTour.as<uiLocationDuelTour>(); loc && Data) loc->showLockedMsg(Data->Id);
}

void uiLocSong::destroy() {
  if (AudioObject) eng::destroy(AudioObject.get());
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiLocSong> reg("uiLocSong", [](eng::Class<uiLocSong>& c) {
  c.base<uiWidget>();
  c.handler("btnSelect", &uiLocSong::btnSelect);
  c.handler("btnDoPlaySong", &uiLocSong::btnDoPlaySong);
  // tapStop drops the bool result, which gives this handler the same void form as the others.
  c.handler("btnDoStopSong", &uiLocSong::tapStop);
  c.handler("btn_DoStopSong", &uiLocSong::btn_DoStopSong);
  c.handler("btnQuestionMark", &uiLocSong::btnQuestionMark);
});
}  // namespace
