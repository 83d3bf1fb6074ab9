#pragma once
#include <array>
#include <span>
#include <string_view>

class MusicData;

// One song's row of the song catalogue, as its chart class's constructor writes it (before the requirements are
// cleared and the 50 cash are added).
struct ChartRow {
  std::string_view className;
  int Id = 0;
  float BPM = 0;
  float Offset = 0;
  float musicTotalTime = 0;
  std::array<int, 4> comboSteps{};  // notesForCombo, notesForSuper, notesForMega, notesForFrenzy
  std::string_view MusicTitle;
  std::string_view MusicArtist;
  std::string_view MusicFileEmplacement;
  int FameLvlNeeded = 0;
  // EquipmentTypeNeeded, EquipmentRankNeeded, EquipementLevelNeeded, EquipementIdNeeded
  std::array<int, 4> equipment{};
  // BandMemberTypeNeeded, BandMemberLvlNeeded, BandMemberIdNeeded
  std::array<int, 3> member{};
  int DifficultyLevel = 1;
  int CostToPlay = 0;
  int RewardCash = 0;
  int RewardFame = 0;
  // Beg, Normal, Good, Expert opponents, each at Easy, Normal, Hard, Expert.
  std::array<float, 16> hitPrec{};
  std::array<int, 4> totalNotes{};
  int AssetBundleId = 0;
  std::array<int, 4> versions{118, 118, 118, 118};  // easy, normal, hard, expert
  bool callsResetTest = true;
};

// The note sets a chart class has, and which of them each difficulty plays.
enum class NoteSet : unsigned char { None, SuperEasy, Easy, Set1, Set2 };

struct ChartSets {
  std::string_view className;
  std::array<NoteSet, 4> has{};       // the sets the class overrides (None fills the rest)
  std::array<NoteSet, 4> selected{};  // the set played at difficulty 1, 2, 3, 4
  std::string_view dataOf{};          // the class whose set data it plays, when not its own
  bool hasSet(NoteSet s) const;
};

namespace ChartTable {
std::span<const ChartRow> rows();
std::span<const ChartSets> sets();
// The row or the sets of a chart class; a default (empty) entry for an unknown name.
const ChartRow& row(std::string_view className);
const ChartSets& setsOf(std::string_view className);
// The data file name of a set: "notesSetSuperEasy", "notesSetEasy", "notesSet1", "notesSet2".
std::string_view setName(NoteSet s);

// Step 2 and 3 of a chart constructor: the rest of the row, then (where the class does) resetTest.
void fillRow(MusicData& song, const ChartRow& row);
// A chart's init: empty the list and play the set of the song's difficulty (none outside 1 to 4).
void init(MusicData& song, std::string_view className);
// Appends the calls of one of the class's sets; nothing for a set the class does not have.
void play(MusicData& song, std::string_view className, NoteSet set);
}  // namespace ChartTable
