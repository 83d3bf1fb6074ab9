#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/NoteData.h"

// One song: its catalogue row and the note list of the difficulty about to be played. Each song is a chart
// class derived from this one; the catalogue keeps one shared object per song for the whole run.
//
// Notes are held by shared pointers so a note the song engine has taken onto the stage stays the same object
// (and stays valid) while the chart appends more notes or a later init rebuilds the list.
class MusicData {
 public:
  MusicData(int _id, float bpm, float offset, float _totTime, int _combo, int _super, int _mega, int _frenzy);
  virtual ~MusicData() = default;
  MusicData(const MusicData&) = delete;
  MusicData& operator=(const MusicData&) = delete;

  int Id = 0;
  std::string MusicTitle;
  std::string MusicArtist;
  std::string MusicFileEmplacement;
  std::vector<std::shared_ptr<NoteData>> Notes;
  std::array<float, 5> Begin{};
  std::array<std::shared_ptr<NoteData>, 5> BeginNotes{};
  float BPM = 0;
  float TimePerBeat = 0;
  float TimeToSlide = 0;
  float Offset = 0;
  int notesForCombo = 0;
  int notesForSuper = 0;
  int notesForMega = 0;
  int notesForFrenzy = 0;
  float musicTotalTime = 0;
  int FameLvlNeeded = 0;
  int EquipmentTypeNeeded = 0;
  int EquipmentRankNeeded = 0;
  int EquipementLevelNeeded = 0;
  int EquipementIdNeeded = 0;
  int BandMemberTypeNeeded = 0;
  int BandMemberLvlNeeded = 0;
  int BandMemberIdNeeded = 0;
  int DifficultyLevel = 0;
  int CostToPlay = 0;
  int RewardCash = 0;
  int RewardFame = 0;
  float HitPrec_Beg_Easy = 0, HitPrec_Beg_Normal = 0, HitPrec_Beg_Hard = 0, HitPrec_Beg_Expert = 0;
  float HitPrec_Normal_Easy = 0, HitPrec_Normal_Normal = 0, HitPrec_Normal_Hard = 0, HitPrec_Normal_Expert = 0;
  float HitPrec_Good_Easy = 0, HitPrec_Good_Normal = 0, HitPrec_Good_Hard = 0, HitPrec_Good_Expert = 0;
  float HitPrec_Expert_Easy = 0, HitPrec_Expert_Normal = 0, HitPrec_Expert_Hard = 0, HitPrec_Expert_Expert = 0;
  int totalNotes1 = 0;
  int totalNotes2 = 0;
  int totalNotes3 = 0;
  int totalNotes4 = 0;
  int AssetBundleId = 0;
  int version_easy = 0;
  int version_normal = 0;
  int version_hard = 0;
  int version_expert = 0;

  // Clears the unlock requirements (songs unlock by fame alone) and raises the cash reward by 50.
  void resetTest();
  // Chart calls: lane and beat. At difficulty 1 every call on lane 4 is ignored.
  void addNote(int index, float hittime);
  void beginHold(int index, float hittime);
  void endHold(int index, float hittime);
  // Empties Notes and forgets the open holds, so a hold end can never reach a note of an earlier play.
  void clearNotes();
  // Room for `count` more notes in one allocation (a chart knows its size before it plays).
  void reserveNotes(size_t count);

  // The chart's note list for DifficultyLevel; empty here, every chart class overrides it.
  virtual void init() {}
  virtual void notesSetSuperEasy() {}
  virtual void notesSetEasy() {}
  virtual void notesSet1() {}
  virtual void notesSet2() {}

  void showTotalNotes() const;

  // The hit chance of an opponent class (1 Beg .. 4 Expert) at a difficulty (1 .. 4); 0 outside.
  float hitPrec(int opponentClass, int difficulty) const;
  // The version of the chart of the current difficulty (any value above 3 selects the Expert one).
  int currentVersion() const;

 private:
  bool skipped(int lane) const { return lane == 4 && DifficultyLevel == 1; }
  void append(int index, float hittime);

  // Notes built into the reserved block share its lifetime: a note the engine still holds keeps the block.
  std::shared_ptr<std::vector<NoteData>> block_;
};
