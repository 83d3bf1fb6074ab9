/*
 * Checks how a song builds its note list and how long the notes live. A test sets DifficultyLevel
 * first, since it decides whether lane 4 counts; addNote and beginHold then append notes with
 * beats turned into seconds. endHold appends nothing: it writes the length into the head that
 * Begin and BeginNotes remember for that lane. Many times are compared exactly, so the order of
 * the float operations is part of what is tested.
 */
#include <gtest/gtest.h>

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"

namespace {

// A bare song with the worked example's tempo: 120 beats a minute, beat 0 half a second in.
struct Song : MusicData {
  Song() : MusicData(7, 120, 0.5f, 100, 10, 20, 30, 40) {}
};

TEST(MusicData, NewSongHasTheConstructorDefaults) {
  MusicData s(3, 82, 0.017f, 220, 10, 20, 30, 40);
  EXPECT_TRUE(s.Notes.empty());
  EXPECT_EQ(s.TimeToSlide, 3.0f);
  EXPECT_EQ(s.TimePerBeat, 60.0f / 82.0f);
  EXPECT_EQ(eng::num::formatGeneral(s.TimePerBeat), "0.7317073");
  EXPECT_EQ(s.version_easy, 118);
  EXPECT_EQ(s.version_normal, 118);
  EXPECT_EQ(s.version_hard, 118);
  EXPECT_EQ(s.version_expert, 118);
  // Of the last four constructor arguments, the first ends up in notesForCombo and the last in
  // notesForFrenzy.
  EXPECT_EQ(s.notesForCombo, 10);
  EXPECT_EQ(s.notesForFrenzy, 40);
  EXPECT_EQ(s.DifficultyLevel, 0);
  EXPECT_EQ(s.RewardCash, 0);
}

TEST(MusicData, ResetTestClearsSixRequirementsAndAddsFifty) {
  Song s;
  s.EquipmentTypeNeeded = 3;
  s.EquipmentRankNeeded = 4;
  s.EquipementLevelNeeded = 2;
  s.EquipementIdNeeded = 9;
  s.BandMemberTypeNeeded = 4;
  s.BandMemberLvlNeeded = 5;
  s.BandMemberIdNeeded = 11;
  s.RewardCash = 100;
  s.resetTest();
  EXPECT_EQ(s.EquipmentTypeNeeded, 0);
  EXPECT_EQ(s.EquipmentRankNeeded, 0);
  EXPECT_EQ(s.EquipementIdNeeded, 0);
  EXPECT_EQ(s.BandMemberTypeNeeded, 0);
  EXPECT_EQ(s.BandMemberLvlNeeded, 0);
  EXPECT_EQ(s.BandMemberIdNeeded, 0);
  // The equipment level is the one requirement that the reset leaves alone. The reward is added
  // to, not replaced: 100 + 50 = 150.
  EXPECT_EQ(s.EquipementLevelNeeded, 2);
  EXPECT_EQ(s.RewardCash, 150);
}

TEST(MusicData, HitTimeIsOffsetPlusBeatTimesSecondsPerBeatInFloat) {
  // Song 0's tempo: the product is rounded to float before the sum.
  MusicData s(0, 82, 0.017f, 220, 10, 20, 30, 40);
  s.DifficultyLevel = 2;
  const float beats[] = {0, 1.25f, 4.518135f, 295.8788f};
  for (float b : beats) s.addNote(1, b);
  ASSERT_EQ(s.Notes.size(), 4u);
  EXPECT_EQ(s.Notes[0]->hittime, 0.017f);
  for (size_t i = 0; i < 4; ++i) {
    // Storing the product in a float forces the rounding before the offset is added. Written as
    // one expression, it could be evaluated with more precision and differ in the last bit.
    float product = s.TimePerBeat * beats[i];
    EXPECT_EQ(s.Notes[i]->hittime, 0.017f + product) << "beat " << beats[i];
  }
  EXPECT_EQ(eng::num::formatGeneral(s.Notes[1]->hittime), "0.9316342");
  EXPECT_EQ(eng::num::formatGeneral(s.Notes[3]->hittime), "216.5137");
}

TEST(MusicData, WorkedExampleTapAndHold) {
  Song s;
  s.DifficultyLevel = 3;
  // At 120 beats a minute a beat takes 0.5 s, so beat 8 falls at 0.5 + 8 * 0.5 = 4.5 s. The hold
  // from beat 8 to 10 lasts 2 * 0.5 = 1 s, without the offset.
  s.addNote(2, 8);
  s.beginHold(3, 8);
  s.endHold(3, 10);
  ASSERT_EQ(s.Notes.size(), 2u);
  EXPECT_EQ(s.Notes[0]->index, 2);
  EXPECT_EQ(s.Notes[0]->hittime, 4.5f);
  EXPECT_EQ(s.Notes[0]->holdtime, 0.0f);
  EXPECT_EQ(s.Notes[1]->index, 3);
  EXPECT_EQ(s.Notes[1]->hittime, 4.5f);
  EXPECT_EQ(s.Notes[1]->holdtime, 1.0f);
}

TEST(MusicData, HoldEndBelongsToTheLatestHeadOfItsLane) {
  Song s;
  s.DifficultyLevel = 2;
  s.beginHold(1, 4);
  s.addNote(2, 5);
  s.beginHold(3, 5.5f);
  // Two more notes have been appended since lane 1's head, so the length must go to the remembered
  // head and not to the newest note.
  s.endHold(1, 6);
  s.endHold(3, 6.25f);
  ASSERT_EQ(s.Notes.size(), 3u);
  EXPECT_EQ(s.Notes[0]->holdtime, 2 * s.TimePerBeat);
  EXPECT_EQ(s.Notes[1]->holdtime, 0.0f);
  EXPECT_EQ(s.Notes[2]->holdtime, 0.75f * s.TimePerBeat);
  // The length is the beat difference scaled, independent of the offset.
  EXPECT_EQ(s.Notes[0]->holdtime, (6.0f - 4.0f) * s.TimePerBeat);
}

TEST(MusicData, LaneFourIsDroppedWholeAtDifficultyOneOnly) {
  for (int difficulty = 1; difficulty <= 4; ++difficulty) {
    Song s;
    s.DifficultyLevel = difficulty;
    s.beginHold(1, 1);
    s.addNote(4, 1.5f);
    s.beginHold(4, 2);
    s.endHold(4, 3);
    s.endHold(1, 4);
    // At difficulty 1 the tap and the hold of lane 4 leave neither a note nor a remembered head,
    // while the lane 1 hold around them still gets its 3 beats.
    if (difficulty == 1) {
      ASSERT_EQ(s.Notes.size(), 1u);
      EXPECT_EQ(s.Notes[0]->index, 1);
      EXPECT_EQ(s.Notes[0]->holdtime, 3 * s.TimePerBeat);
      EXPECT_EQ(s.Begin[4], 0.0f);
      EXPECT_EQ(s.BeginNotes[4], nullptr);
    } else {
      ASSERT_EQ(s.Notes.size(), 3u) << "difficulty " << difficulty;
      EXPECT_EQ(s.Notes[1]->index, 4);
      EXPECT_EQ(s.Notes[2]->holdtime, 1 * s.TimePerBeat);
    }
  }
}

TEST(MusicData, EndHoldWithoutOpenHeadLogsAndChangesNothing) {
  // Captured log lines are shared between tests, so they are cleared before the count is checked.
  eng::Log::clearCaptured();
  Song s;
  s.DifficultyLevel = 2;
  s.addNote(2, 1);
  s.beginHold(1, 2);
  s.endHold(3, 3);  // lane 3 never had a head
  s.endHold(1, 4);
  ASSERT_EQ(s.Notes.size(), 2u);
  EXPECT_EQ(s.Notes[0]->holdtime, 0.0f);
  EXPECT_EQ(s.Notes[1]->holdtime, 2 * s.TimePerBeat);
  EXPECT_EQ(s.BeginNotes[3], nullptr);
  ASSERT_EQ(eng::Log::captured().size(), 1u);
  EXPECT_NE(eng::Log::captured()[0].find("endHold on lane 3"), std::string::npos);
}

TEST(MusicData, ClearNotesForgetsOpenHolds) {
  Song s;
  s.DifficultyLevel = 2;
  s.beginHold(2, 1);
  // Shares ownership of the note, so it can still be read after the list has been cleared.
  auto head = s.Notes[0];
  s.clearNotes();
  EXPECT_TRUE(s.Notes.empty());
  s.endHold(2, 3);  // must not reach the note of the earlier list
  EXPECT_EQ(head->holdtime, 0.0f);
  EXPECT_EQ(s.BeginNotes[2], nullptr);
  EXPECT_EQ(s.Begin[2], 0.0f);
}

TEST(MusicData, SecondEndHoldRewritesTheSameHead) {
  Song s;
  s.DifficultyLevel = 2;
  s.beginHold(1, 1);
  s.endHold(1, 2);
  // Ending a hold does not forget its head. The second call measures from beat 1 again and
  // replaces one beat with two.
  s.endHold(1, 3);
  ASSERT_EQ(s.Notes.size(), 1u);
  EXPECT_EQ(s.Notes[0]->holdtime, 2 * s.TimePerBeat);
}

TEST(MusicData, LaneOutsideTheHoldMemoryIsRefused) {
  eng::Log::clearCaptured();
  Song s;
  s.DifficultyLevel = 2;
  s.beginHold(5, 1);
  s.endHold(-1, 2);
  EXPECT_TRUE(s.Notes.empty());
  // Each refused call logs one line, for a lane that is too high as well as for a negative one.
  EXPECT_EQ(eng::Log::captured().size(), 2u);
}

TEST(MusicData, ChordNotesKeepCallOrder) {
  Song s;
  s.DifficultyLevel = 4;
  s.addNote(1, 3);
  s.addNote(3, 3);
  ASSERT_EQ(s.Notes.size(), 2u);
  EXPECT_EQ(s.Notes[0]->index, 1);
  EXPECT_EQ(s.Notes[1]->index, 3);
  // Both notes have the same time, so their order comes from the calls alone.
  EXPECT_EQ(s.Notes[0]->hittime, s.Notes[1]->hittime);
}

TEST(MusicData, NoteReferencesStayValidWhileNotesAreAppended) {
  Song s;
  s.DifficultyLevel = 2;
  s.beginHold(1, 0.5f);
  NoteData* head = s.Notes[0].get();
  std::shared_ptr<NoteData> held = s.Notes[0];
  // Thousands of appends make the vector move its storage. That moves the shared pointers but not
  // the notes, so the raw head pointer must still match.
  for (int i = 0; i < 5000; ++i) s.addNote(2 + i % 2, 1 + i * 0.25f);
  s.endHold(1, 2);
  EXPECT_EQ(s.Notes[0].get(), head);
  EXPECT_EQ(head->holdtime, 1.5f * s.TimePerBeat);
  // A note the engine holds survives a rebuild of the list.
  s.clearNotes();
  EXPECT_EQ(held->index, 1);
}

TEST(MusicData, ReservedNotesOutliveTheListAndOverflowSafely) {
  Song s;
  s.DifficultyLevel = 2;
  s.reserveNotes(3);
  s.beginHold(1, 1);
  NoteData* head = s.Notes[0].get();
  // Eleven notes in total against room for three: going past the reserved room must not move the
  // head, which the open hold still refers to.
  for (int i = 0; i < 10; ++i) s.addNote(2, 2 + i * 0.5f);  // beyond the reserved room
  s.endHold(1, 3);
  EXPECT_EQ(s.Notes[0].get(), head);
  EXPECT_EQ(head->holdtime, 2 * s.TimePerBeat);
  std::shared_ptr<NoteData> live = s.Notes[1];
  s.clearNotes();
  // Reserving anew must not reuse the memory of a note that is still held. The held one keeps lane
  // 2 and its time of 0.5 + 2 * 0.5 = 1.5 s.
  s.reserveNotes(4);
  s.addNote(3, 9);
  EXPECT_EQ(live->index, 2);  // the engine's live note keeps its memory
  EXPECT_EQ(live->hittime, s.Offset + s.TimePerBeat * 2.0f);
}

TEST(MusicData, VersionAndHitChanceLookups) {
  Song s;
  s.version_easy = 120;
  s.version_expert = 117;
  // Indexed by difficulty: 1 gives the easy version, 2 and 3 the untouched 118, and 4 the expert
  // one. The values 0 and 5, outside that range, also give the expert version.
  const int expected[] = {117, 120, 118, 118, 117, 117};
  for (int d = 0; d <= 5; ++d) {
    s.DifficultyLevel = d;
    EXPECT_EQ(s.currentVersion(), expected[d]) << "difficulty " << d;
  }
  s.HitPrec_Good_Hard = 0.97f;
  s.HitPrec_Beg_Easy = 0.8f;
  s.HitPrec_Expert_Expert = 0.99f;
  EXPECT_EQ(s.hitPrec(3, 3), 0.97f);
  EXPECT_EQ(s.hitPrec(1, 1), 0.8f);
  EXPECT_EQ(s.hitPrec(4, 4), 0.99f);
  // A first argument of 0 matches none of the stored chances and gives 0.
  EXPECT_EQ(s.hitPrec(0, 1), 0.0f);
}

TEST(NoteData, ConstructorAndDestroy) {
  NoteData n(3, 1.5f, 0.25f);
  EXPECT_EQ(n.index, 3);
  EXPECT_EQ(n.hittime, 1.5f);
  EXPECT_EQ(n.holdtime, 0.25f);
  EXPECT_FALSE(n.Hold || n.Success || n.Failed || n.Remove || n.Destroyed || n.GivenToOpponent);
  EXPECT_EQ(n.holdFxTimer, 0);
  EXPECT_EQ(n.holdPtsTimer, 0.0f);
  n.destroy();
  EXPECT_TRUE(n.Destroyed);
  // Destroyed and Remove are separate flags, and destroy() sets just the first.
  EXPECT_FALSE(n.Remove);
  n.destroy();  // objects already gone: only the flag again
  EXPECT_TRUE(n.Destroyed);
  EXPECT_FALSE(n.Obj);
  EXPECT_FALSE(n.Trail);
}

TEST(MusicData, ShowTotalNotesLine) {
  eng::Log::clearCaptured();
  Song s;
  s.MusicTitle = "Open Road";
  s.DifficultyLevel = 2;
  s.addNote(1, 1);
  s.showTotalNotes();
  // The text is matched literally, so a change in the dashes or spacing of the log line fails
  // here.
  EXPECT_TRUE(
      eng::Log::contains("showTotalNotes songID: 7 ---------- song title: Open Road -------- difficulty: 2 "
                         "------------ total notes: 1"));
}

}  // namespace
