// The song engine's frame and touches: the song clock, spawning and sliding of the notes, the opponent's
// turn at each note, holds and misses, and the judging of every touch at the audio time of its timestamp.
#include <cmath>

#include "core/Game.h"
#include "gameplay/GameCam.h"
#include "gameplay/GameStageBeatBand.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "gameplay/StagePool.h"

namespace {
// Frames between two hold ticks.
constexpr int kHoldTickFrames = 5;
// A missed note leaves once it has slid this far past the hit line.
constexpr float kGoneZ = -5;

// Lane 1 and any number outside 1 to 4 share slot 0, so the result is a valid index for the pools
// and rings.
size_t laneSlot(int lane) { return lane >= 2 && lane <= 4 ? static_cast<size_t>(lane - 1) : 0; }
bool validLane(int lane) { return lane >= 1 && lane <= 4; }

// A note has no object when its pool could give none; it is still judged, and its effects then use
// the fallback point.
eng::Vec3 positionOf(const NoteData& n, eng::Vec3 fallback) {
  return n.Obj ? n.Obj->transform.localPosition : fallback;
}
}  // namespace

void SongManager::pulse() {
  if (!Active) return;
  float a = audioTime();
  if (a > 0) songPlayed = true;
  if (reportsSongStages()) firstInstallSongStage();
  // Audio time 0 means the end only after the audio has been heard once; before its scheduled
  // start it is 0 as well.
  if (Source && (a >= Data->musicTotalTime || (songPlayed && a == 0))) {
    endSong();
    return;
  }
  // The touches of this frame are judged first, each at the moment it happened.
  iManager.pulse();
  if (!Active) return;  // a report may have stopped the song

  float t;
  if (Intro) {
    float c = DrumStick ? DrumStick->time() : 0.0f;
    if (c > 0) IntroPlaying = true;
    // `IntroPlaying` tells the 0 of a count-in that has not begun from the 0 of one that has
    // finished. On the switch the clock goes on from `IntroTime` plus the audio's time, so it does
    // not fall back to 0.
    if (IntroPlaying && (c == 0 || c >= IntroTime)) {
      Intro = false;
      IntroPlaying = false;
      t = IntroTime + audioTime();
      introEnded();
    } else {
      t = c;
    }
  } else {
    t = IntroTime + audioTime();
  }
  // Spawning comes first, so a new note is moved to its proper place in the same frame.
  spawnNotes(t);
  passNotes(t);
  // Only the front note is erased, one a frame, which keeps the spawn order. A finished note
  // behind a live one waits its turn, and `passNotes` skips it by its `Destroyed` flag.
  if (!Notes.empty() && Notes.front()->Remove) Notes.erase(Notes.begin());
}

void SongManager::spawnNotes(float t) {
  while (!NoMoreNotes) {
    const NotePtr& note = Data->Notes[static_cast<size_t>(NoteIndex)];
    // The note starts one travel time before it is due: with an intro of 4, a hit time of 10 and a
    // slide of 2.5 it spawns at 11.5 and reaches the hit line at 14.
    float T0 = IntroTime + note->hittime - TimeToSlide;
    // Stopping at the first note not yet due relies on the notes being sorted by hit time. The
    // loop lets several notes due in one frame all spawn.
    if (t < T0) return;
    size_t slot = laneSlot(note->index);
    float x = validLane(note->index) ? NotePosX[static_cast<size_t>(note->index)] : 0.0f;
    note->Obj = notePools_[slot] ? notePools_[slot]->take() : eng::Ref<eng::Object>{};
    note->Pos0 = {x, NoteBeginY, NoteBeginZ};
    note->Pos1 = {x, NoteBeginY, 0};
    note->T0 = T0;
    if (note->Obj) note->Obj->transform.localPosition = note->Pos0;
    Notes.push_back(note);
    // The window lies around the arrival: due at 14 with an offset of 0.15, it runs from 13.85 to
    // 14.15.
    note->SuccTime = T0 + TimeToSlide - InputOffsetT;
    note->FailTime = T0 + TimeToSlide + InputOffsetT;
    if (note->holdtime > 0 && note->Obj) {
      note->Trail = StagePool::childOf(*note->Obj);
      if (note->Trail) {
        // Hold time turned into length along the lane. The trail is centred at half its length, so
        // it begins at the note and reaches back up the lane: 1.5 s at 10 units a second is 15
        // long, centred at 7.5.
        note->TrailLen = note->holdtime * TimeToDistance;
        note->Trail->setActive(true);
        note->Trail->transform.localScale = {0, 0.3f, note->TrailLen};
        note->Trail->transform.localPosition = {0, 0, note->TrailLen * 0.5f};
      }
    }
    if (++NoteIndex >= static_cast<int>(Data->Notes.size())) NoMoreNotes = true;
  }
}

void SongManager::passNotes(float t) {
  size_t count = Notes.size();
  for (size_t i = 0; i < count; ++i) {
    NoteData& note = *Notes[i];
    if (note.Destroyed) continue;
    if (t >= note.SuccTime && !note.GivenToOpponent && handsNotesToOpponent()) {
      // Set even when no opponent draws, so the hand-over happens once per note.
      note.GivenToOpponent = true;
      if (opponentDraws()) {
        int r = Opponent->noteIn();
        report([&](InGameReports& s) { s.opponentNoteInResult(r, note); });
      }
    }
    // A held note no longer slides: `onDown` put it on the hit line, and only its trail changes
    // until it is completed here or released by the touch handlers.
    if (note.Hold) {
      float h = t - note.HoldTime0;
      eng::Vec3 p = positionOf(note, note.Pos1);
      auto& band = SuccessBands[validLane(note.index) ? static_cast<size_t>(note.index) : 0];
      if (h >= note.holdtime) {
        hitFx(note.index, {p.x, p.y, 0});
        note.destroy();
        note.Remove = true;
        // The finger is still down; emptying its slot keeps a later move or lift from releasing a
        // finished note.
        if (note.HoldTouchIndex >= 0 && note.HoldTouchIndex < InputManager::Slots)
          ActiveHolds[static_cast<size_t>(note.HoldTouchIndex)].reset();
        if (band) band->hide();
        continue;
      }
      if (--note.holdFxTimer <= 0) {
        holdFx(note.index, {p.x, p.y + 0.1f, 0});
        note.holdFxTimer = kHoldTickFrames;
        if (holdEffectScores()) report([](InGameReports& s) { s.holdingNote(); });
      }
      holdFrame(note);
      if (note.Trail) {
        // What is left of the hold, so the far end comes closer: 1.5 s held for 0.5 at 10 units a
        // second leaves 10, centred at 5.
        float len = (note.holdtime - h) * TimeToDistance;
        note.Trail->transform.localScale = {0, 0.3f, len};
        note.Trail->transform.localPosition = {0, 0, len * 0.5f};
      }
      continue;
    }
    // Not clamped: after the arrival time the fraction exceeds 1 and the note slides on to
    // negative z. From z 25 in 2.5 s it moves 10 a second and is at -5 half a second late.
    eng::Vec3 p = note.Pos0 + (note.Pos1 - note.Pos0) * ((t - note.T0) / TimeToSlide);
    if (note.Obj) note.Obj->transform.localPosition = p;
    // The miss is reported once, when the window closes; the note stays visible until it has
    // passed `kGoneZ`.
    if (!note.Failed && t >= note.FailTime) {
      note.Failed = true;
      laneMissed(t, note.index);
    }
    if (note.Failed && p.z < kGoneZ) {
      note.destroy();
      note.Remove = true;
    }
  }
}

void SongManager::hitFx(int lane, eng::Vec3 pos) {
  if (auto& r = hitRings_[laneSlot(lane)]) r->play(pos);
}

void SongManager::holdFx(int lane, eng::Vec3 pos) {
  if (auto& r = holdRings_[laneSlot(lane)]) r->play(pos);
}

// ---- touches ----

bool SongManager::touchOnStage(eng::Vec2 loc, eng::Vec3& p) const {
  // The stage camera is preferred; the main camera stands in while there is none.
  eng::Camera* cam = Game::Cam && Game::Cam->Cam ? Game::Cam->Cam.get() : nullptr;
  eng::Ref<eng::Camera> fallback;
  if (!cam) {
    fallback = eng::Camera::main();
    cam = fallback.get();
  }
  if (!cam) return false;
  eng::Ray ray = cam->screenPointToRay(loc);
  float d = 0;
  if (!StagePlane.raycast(ray, d)) return false;
  p = ray.point(d);
  return true;
}

void SongManager::onDown(int touchindex, eng::Vec2 loc, eng::Vec2) {
  if (!Active) return;
  // Inside the input event this is the time of the touch itself, not of the frame.
  float t = songTime();
  eng::Vec3 p;
  // A touch too far before or behind the hit line is ignored: neither a hit nor a miss.
  if (!touchOnStage(loc, p) || std::fabs(p.z) > InputOffsetZ) return;
  bool judged = false;
  for (int lane = 1; lane <= 4 && !judged; ++lane) {
    if (std::fabs(p.x - NotePosX[static_cast<size_t>(lane)]) >= InputOffsetX) continue;
    // Notes are in spawn order, so the earliest one open in this lane takes the touch. One touch
    // judges at most one note.
    for (const NotePtr& n : Notes) {
      NoteData& note = *n;
      if (note.index != lane || note.Hold || note.Success || t < note.SuccTime || t > note.FailTime) continue;
      judged = true;
      auto& band = SuccessBands[static_cast<size_t>(lane)];
      eng::Vec3 at = positionOf(note, note.Pos1);
      if (note.holdtime != 0) {
        note.HoldTime0 = t;
        note.Hold = true;
        note.HoldTouchIndex = touchindex;
        if (note.Obj) note.Obj->transform.localPosition = {at.x, at.y, 0};
        if (band) band->showHold();
        // Remembered by finger, so that `onMove` and `onUp` can find the note again.
        if (touchindex >= 0 && touchindex < InputManager::Slots) ActiveHolds[static_cast<size_t>(touchindex)] = n;
      } else {
        hitFx(lane, {at.x, at.y, 0});
        note.Success = true;
        if (band) band->showSuccess();
        note.destroy();
        note.Remove = true;
      }
      report([&](InGameReports& s) { s.successNote(t, note); });
      break;
    }
  }
  if (judged) return;
  // On level 1 lane 4 is left out, so an empty touch is blamed on one of the three lanes in play.
  int lanes = Data && Data->DifficultyLevel == 1 ? 3 : 4;
  for (int lane = 1; lane <= lanes; ++lane)
    if (std::fabs(p.x - NotePosX[static_cast<size_t>(lane)]) < InputOffsetX) {
      // Only a touch inside a lane counts as a miss: with lanes at -3 and -1 and an offset of 0.6,
      // a touch at x -2 reports nothing.
      laneMissed(t, lane);
      return;
    }
}

void SongManager::onMove(int touchindex, eng::Vec2 loc, eng::Vec2) {
  if (!Active || touchindex < 0 || touchindex >= InputManager::Slots) return;
  // A copy, not a reference to the slot: `holdInputReleased` takes the note by reference and
  // empties the slot while still using it.
  NotePtr note = ActiveHolds[static_cast<size_t>(touchindex)];
  if (!note) return;
  eng::Vec3 p;
  if (!touchOnStage(loc, p)) return;
  float x = validLane(note->index) ? NotePosX[static_cast<size_t>(note->index)] : 0.0f;
  // A finger exactly on the edge keeps the hold, though a new touch there would not reach the
  // lane.
  if (std::fabs(p.x - x) > InputOffsetX || std::fabs(p.z) > InputOffsetZ) holdInputReleased(note, touchindex);
}

void SongManager::onUp(int touchindex, eng::Vec2, eng::Vec2) {
  if (!Active || touchindex < 0 || touchindex >= InputManager::Slots) return;
  if (NotePtr note = ActiveHolds[static_cast<size_t>(touchindex)]) holdInputReleased(note, touchindex);
}

void SongManager::laneMissed(float /*t*/, int lane) {
  report([lane](InGameReports& s) { s.missedNote(lane); });
}

void SongManager::holdInputReleased(const NotePtr& note, int touchindex) {
  float t = songTime();
  eng::Vec3 at = positionOf(*note, note->Pos1);
  hitFx(note->index, {at.x, at.y, 0});
  note->destroy();
  note->Remove = true;
  if (touchindex >= 0 && touchindex < InputManager::Slots) ActiveHolds[static_cast<size_t>(touchindex)].reset();
  if (validLane(note->index))
    if (auto& band = SuccessBands[static_cast<size_t>(note->index)]) band->hide();
  // Called last, when the effect, the slot and the band are dealt with; the note's data is still
  // readable through the caller's pointer.
  holdLetGo(t, *note);
}
