/*
 * Builds a song's note list from chart calls given in beats, storing times in seconds. addNote and
 * beginHold both store through append; endHold later fills in the length of the note that
 * beginHold left on the lane. reserveNotes helps only when it runs before the chart calls, and
 * clearNotes must precede a rebuild, or the new notes would follow the old ones.
 */
#include "gameplay/MusicData.h"

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

// bpm must not be 0, since a beat lasts 60 / bpm seconds: 120 gives 0.5.
MusicData::MusicData(int _id, float bpm, float offset, float _totTime, int _combo, int _super, int _mega, int _frenzy)
    : Id(_id),
      BPM(bpm),
      TimePerBeat(60.0f / bpm),
      TimeToSlide(3),
      Offset(offset),
      notesForCombo(_combo),
      notesForSuper(_super),
      notesForMega(_mega),
      notesForFrenzy(_frenzy),
      musicTotalTime(_totTime),
      version_easy(118),
      version_normal(118),
      version_hard(118),
      version_expert(118) {}

void MusicData::resetTest() {
  EquipmentTypeNeeded = 0;
  EquipmentRankNeeded = 0;
  EquipementIdNeeded = 0;
  BandMemberTypeNeeded = 0;
  BandMemberLvlNeeded = 0;
  BandMemberIdNeeded = 0;
  RewardCash += 50;
}

void MusicData::append(int index, float hittime) {
  // Product first, then the sum, each rounded to float.
  float t = TimePerBeat * hittime;
  // With TimePerBeat 0.5 and Offset 1.2, beat 8 lands at 5.2 seconds.
  float at = Offset + t;
  // The block is filled only up to its capacity: growing it would move its notes and leave the
  // pointers already handed out dangling. Notes beyond the reserve are allocated one by one.
  if (block_ && block_->size() < block_->capacity()) {
    block_->emplace_back(index, at, 0.0f);
    Notes.push_back(std::shared_ptr<NoteData>(block_, &block_->back()));
  } else {
    Notes.push_back(std::make_shared<NoteData>(index, at, 0.0f));
  }
}

void MusicData::addNote(int index, float hittime) {
  if (skipped(index)) return;
  append(index, hittime);
}

void MusicData::beginHold(int index, float hittime) {
  if (skipped(index)) return;
  // Begin and BeginNotes have five slots indexed by lane, with slot 0 unused, so lane 5 would
  // write past their end.
  if (index < 1 || index > 4) {
    eng::Log::write("beginHold on lane " + std::to_string(index) + " ignored: no such lane");
    return;
  }
  append(index, hittime);
  Begin[index] = hittime;
  BeginNotes[index] = Notes.back();
}

void MusicData::endHold(int index, float hittime) {
  if (skipped(index)) return;
  if (index < 1 || index > 4 || !BeginNotes[index]) {
    eng::Log::write("endHold on lane " + std::to_string(index) + " at beat " + eng::num::formatGeneral(hittime) +
                    " ignored: no hold open on that lane");
    return;
  }
  // A hold from beat 8 to beat 10 at 0.5 seconds per beat gets a holdtime of 1 second.
  float beats = hittime - Begin[index];
  BeginNotes[index]->holdtime = beats * TimePerBeat;
}

void MusicData::clearNotes() {
  Notes.clear();
  block_.reset();
  Begin.fill(0);
  BeginNotes.fill(nullptr);
}

void MusicData::reserveNotes(size_t count) {
  // Starts a fresh block instead of enlarging the old one, whose notes may still be in use and
  // must not move.
  block_ = std::make_shared<std::vector<NoteData>>();
  block_->reserve(count);
  Notes.reserve(Notes.size() + count);
}

void MusicData::showTotalNotes() const {
  eng::Log::write("showTotalNotes songID: " + std::to_string(Id) + " ---------- song title: " + MusicTitle +
                  " -------- difficulty: " + std::to_string(DifficultyLevel) +
                  " ------------ total notes: " + std::to_string(Notes.size()));
}

float MusicData::hitPrec(int opponentClass, int difficulty) const {
  const float* cells[4][4] = {
      {&HitPrec_Beg_Easy, &HitPrec_Beg_Normal, &HitPrec_Beg_Hard, &HitPrec_Beg_Expert},
      {&HitPrec_Normal_Easy, &HitPrec_Normal_Normal, &HitPrec_Normal_Hard, &HitPrec_Normal_Expert},
      {&HitPrec_Good_Easy, &HitPrec_Good_Normal, &HitPrec_Good_Hard, &HitPrec_Good_Expert},
      {&HitPrec_Expert_Easy, &HitPrec_Expert_Normal, &HitPrec_Expert_Hard, &HitPrec_Expert_Expert}};
  if (opponentClass < 1 || opponentClass > 4 || difficulty < 1 || difficulty > 4) return 0;
  // Class 2 at difficulty 3 reads row 1, column 2, which is HitPrec_Normal_Hard.
  return *cells[opponentClass - 1][difficulty - 1];
}

int MusicData::currentVersion() const {
  switch (DifficultyLevel) {
    case 1:
      return version_easy;
    case 2:
      return version_normal;
    case 3:
      return version_hard;
    default:
      return version_expert;
  }
}
