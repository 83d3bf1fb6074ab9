/*
 * Turns a song's name into a distinct type at compile time, so that one template serves the whole
 * catalogue. The name is the only thing that differs between the classes: it is the key for the
 * row read at construction and for the sets read when notes are played. MusicData supplies the
 * state and the virtual methods, and the overrides here only forward to ChartTable with that key.
 * The names below must match the table keys letter for letter, since a mismatch still compiles and
 * finds only default entries.
 */
#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "charts/ChartRow.h"
#include "gameplay/MusicData.h"

// A chart class name as a template argument.
template <std::size_t N>
struct ChartName {
  // Public, as a class type must have only public members to serve as a template argument.
  char text[N]{};
  // Not explicit, so that Chart<"Music004"> can convert the literal by itself. N counts the
  // closing null: 9 for "Music004".
  constexpr ChartName(const char (&s)[N]) { std::copy_n(s, N, text); }
  // Leaves out the closing null, giving 8 characters for "Music004"; with it the view would never
  // equal a table key.
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Every song is a chart class with no state of its own: its constructor writes the song's catalogue row and
// its note sets play the set's data. Both live in tables (ChartRows.cpp, ChartSets.cpp), keyed by class name.
template <ChartName Name>
class Chart final : public MusicData {
 public:
  static constexpr std::string_view className = Name.view();

  // Delegates so that the row is looked up once and serves both the base constructor and fillRow.
  Chart() : Chart(ChartTable::row(className)) {}
  // The chosen set comes back through one of the four overrides below, so init and a direct call
  // to a set share the same path.
  void init() override { ChartTable::init(*this, className); }
  void notesSetSuperEasy() override { ChartTable::play(*this, className, NoteSet::SuperEasy); }
  void notesSetEasy() override { ChartTable::play(*this, className, NoteSet::Easy); }
  void notesSet1() override { ChartTable::play(*this, className, NoteSet::Set1); }
  void notesSet2() override { ChartTable::play(*this, className, NoteSet::Set2); }

 private:
  // The base takes id, tempo, offset, length and combo steps; fillRow writes the remaining fields
  // and so can only run in the body, once the base exists.
  explicit Chart(const ChartRow& r)
      : MusicData(r.Id, r.BPM, r.Offset, r.musicTotalTime, r.comboSteps[0], r.comboSteps[1], r.comboSteps[2],
                  r.comboSteps[3]) {
    ChartTable::fillRow(*this, r);
  }
};

using Music001_new = Chart<"Music001_new">;
using Music001 = Chart<"Music001">;
using Music002 = Chart<"Music002">;
using Music003 = Chart<"Music003">;
using Music004 = Chart<"Music004">;
using Music005 = Chart<"Music005">;
using Music006 = Chart<"Music006">;
using Music007 = Chart<"Music007">;
using Music008 = Chart<"Music008">;
using Music009 = Chart<"Music009">;
using Music010 = Chart<"Music010">;
using Music011 = Chart<"Music011">;
using Music012 = Chart<"Music012">;
using Music013 = Chart<"Music013">;
using Music014 = Chart<"Music014">;
using Music015 = Chart<"Music015">;
using Music016 = Chart<"Music016">;
using Music017 = Chart<"Music017">;
using Music018 = Chart<"Music018">;
using Music019 = Chart<"Music019">;
using Music020 = Chart<"Music020">;
using Music021 = Chart<"Music021">;
using Music022 = Chart<"Music022">;
using Music023 = Chart<"Music023">;
using Music024 = Chart<"Music024">;
using Music025 = Chart<"Music025">;
using Music026 = Chart<"Music026">;
using Music027 = Chart<"Music027">;
using Music028 = Chart<"Music028">;
using Music029 = Chart<"Music029">;
using Music030 = Chart<"Music030">;
using Music031 = Chart<"Music031">;
using Music032 = Chart<"Music032">;
using Music033 = Chart<"Music033">;
using Music034 = Chart<"Music034">;
using Music035 = Chart<"Music035">;
using Music036 = Chart<"Music036">;
using Music037 = Chart<"Music037">;
using Music038 = Chart<"Music038">;
using Music038_old = Chart<"Music038_old">;
using Music039 = Chart<"Music039">;
using Music040 = Chart<"Music040">;
using Music041 = Chart<"Music041">;
using Music042 = Chart<"Music042">;
using Music043 = Chart<"Music043">;
using Music044 = Chart<"Music044">;
using Music045 = Chart<"Music045">;
using Music046 = Chart<"Music046">;
using Music047 = Chart<"Music047">;
using Music048 = Chart<"Music048">;
using Music049 = Chart<"Music049">;
using Music050 = Chart<"Music050">;
using Music051 = Chart<"Music051">;
