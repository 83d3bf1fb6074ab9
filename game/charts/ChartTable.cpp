/*
 * Links the chart classes to their tables, both when a song is built and when its notes are filled
 * in. A chart's constructor looks up its row and passes it to fillRow. Later init picks a set by
 * difficulty and calls the song's own notesSet method, whose override in Chart comes back here to
 * play, which turns the loaded calls into notes and holds. An unknown class name raises no error
 * on this path: it yields default entries and, in the end, no notes.
 */
#include <algorithm>

#include "charts/ChartRow.h"
#include "charts/NoteSets.h"
#include "gameplay/MusicData.h"

bool ChartSets::hasSet(NoteSet s) const {
  return s != NoteSet::None && std::find(has.begin(), has.end(), s) != has.end();
}

namespace ChartTable {

const ChartRow& row(std::string_view className) {
  // Static because it is returned by reference. Its Id is 0, which real rows use too, so an empty
  // className is what tells a failed lookup apart.
  static const ChartRow none{};
  for (const auto& r : rows())
    if (r.className == className) return r;
  return none;
}

const ChartSets& setsOf(std::string_view className) {
  static const ChartSets none{};
  for (const auto& s : sets())
    if (s.className == className) return s;
  return none;
}

std::string_view setName(NoteSet s) {
  switch (s) {
    case NoteSet::SuperEasy:
      return "notesSetSuperEasy";
    case NoteSet::Easy:
      return "notesSetEasy";
    case NoteSet::Set1:
      return "notesSet1";
    case NoteSet::Set2:
      return "notesSet2";
    case NoteSet::None:
      break;
  }
  return "";
}

void fillRow(MusicData& song, const ChartRow& r) {
  song.MusicTitle = r.MusicTitle;
  song.MusicArtist = r.MusicArtist;
  song.MusicFileEmplacement = r.MusicFileEmplacement;
  song.FameLvlNeeded = r.FameLvlNeeded;
  song.EquipmentTypeNeeded = r.equipment[0];
  song.EquipmentRankNeeded = r.equipment[1];
  song.EquipementLevelNeeded = r.equipment[2];
  song.EquipementIdNeeded = r.equipment[3];
  song.BandMemberTypeNeeded = r.member[0];
  song.BandMemberLvlNeeded = r.member[1];
  song.BandMemberIdNeeded = r.member[2];
  song.DifficultyLevel = r.DifficultyLevel;
  song.CostToPlay = r.CostToPlay;
  song.RewardCash = r.RewardCash;
  song.RewardFame = r.RewardFame;
  // The order must match ChartRow::hitPrec: four difficulties for one opponent level, then the
  // next level. Index 6 is thus Normal opponents at Hard, 0.92 for Music002.
  float* cells[16] = {
      &song.HitPrec_Beg_Easy,    &song.HitPrec_Beg_Normal,    &song.HitPrec_Beg_Hard,    &song.HitPrec_Beg_Expert,
      &song.HitPrec_Normal_Easy, &song.HitPrec_Normal_Normal, &song.HitPrec_Normal_Hard, &song.HitPrec_Normal_Expert,
      &song.HitPrec_Good_Easy,   &song.HitPrec_Good_Normal,   &song.HitPrec_Good_Hard,   &song.HitPrec_Good_Expert,
      &song.HitPrec_Expert_Easy, &song.HitPrec_Expert_Normal, &song.HitPrec_Expert_Hard, &song.HitPrec_Expert_Expert};
  for (int i = 0; i < 16; ++i) *cells[i] = r.hitPrec[i];
  song.totalNotes1 = r.totalNotes[0];
  song.totalNotes2 = r.totalNotes[1];
  song.totalNotes3 = r.totalNotes[2];
  song.totalNotes4 = r.totalNotes[3];
  song.AssetBundleId = r.AssetBundleId;
  song.version_easy = r.versions[0];
  song.version_normal = r.versions[1];
  song.version_hard = r.versions[2];
  song.version_expert = r.versions[3];
  // Has to come last, since it changes values written above: run earlier, the cleared requirements
  // and the raised cash reward would be overwritten by the row's figures.
  if (r.callsResetTest) song.resetTest();
}

void init(MusicData& song, std::string_view className) {
  // Emptied before the difficulty is tested, so a value outside 1 to 4 leaves no notes from an
  // earlier init.
  song.clearNotes();
  if (song.DifficultyLevel < 1 || song.DifficultyLevel > 4) return;
  switch (setsOf(className).selected[song.DifficultyLevel - 1]) {
    case NoteSet::SuperEasy:
      song.notesSetSuperEasy();
      break;
    case NoteSet::Easy:
      song.notesSetEasy();
      break;
    case NoteSet::Set1:
      song.notesSet1();
      break;
    case NoteSet::Set2:
      song.notesSet2();
      break;
    case NoteSet::None:
      break;
  }
}

void play(MusicData& song, std::string_view className, NoteSet set) {
  const ChartSets& sets = setsOf(className);
  if (!sets.hasSet(set)) return;
  // Whether the set exists was asked of the class's own row; only the data may be another's.
  // Music051 has no data name of its own to look under, so its Set1 is read as Music038's
  // "notesSet1".
  const std::vector<ChartCall>& calls = NoteSets::get(sets.dataOf.empty() ? className : sets.dataOf, setName(set));
  song.reserveNotes(calls.size());
  // Calls are replayed in file order, with no sorting or pairing of hold beginnings and ends here.
  for (const ChartCall& c : calls) {
    switch (c.kind) {
      case ChartCall::Note:
        song.addNote(c.lane, c.beat);
        break;
      case ChartCall::HoldBegin:
        song.beginHold(c.lane, c.beat);
        break;
      case ChartCall::HoldEnd:
        song.endHold(c.lane, c.beat);
        break;
    }
  }
}

}  // namespace ChartTable
