#pragma once
#include <memory>

class MusicData;
class NoteData;
class OpponentAi;

// What the song engine tells the in-song screen of the current song, and the one thing it asks of it. The
// screen takes these beside its panel base; a tool or a test may listen to the same reports. Every call has
// a body that does nothing, so a listener answers only what it needs.
class InGameReports {
 public:
  virtual ~InGameReports() = default;
  // The song is about to run: the engine is active and the song's audio is scheduled.
  virtual void init(std::shared_ptr<OpponentAi> /*_opponent*/, std::shared_ptr<MusicData> /*_song*/) {}
  // A touch hit the note at song time `_time`, inside its window; for a hold note this is the press.
  virtual void successNote(float /*_time*/, NoteData& /*_note*/) {}
  // A note of lane `_noteIndex` closed its window untouched, or a touch found nothing to hit in that lane.
  virtual void missedNote(int /*_noteIndex*/) {}
  // One tick of a held note (in the frame of the press, then every fifth frame).
  virtual void holdingNote() {}
  // The opponent's result for the note whose window has just opened, a JudgeGrade: 0 miss, 1 PERFECT .. 4 Fair.
  virtual void opponentNoteInResult(int /*_tapResult*/, NoteData& /*_note*/) {}
  // The song's audio reached its end.
  virtual void songOver(bool /*_isPractice*/) {}
  // Whether the opponent's points are at least the player's (a tie counts as ahead).
  virtual bool isAI_ptsHigher() { return false; }
};
