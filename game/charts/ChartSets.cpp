#include "charts/ChartRow.h"

namespace {
constexpr NoteSet SE = NoteSet::SuperEasy, E = NoteSet::Easy, S1 = NoteSet::Set1, S2 = NoteSet::Set2;

// Per chart class: the note sets it has, then the set played at difficulty 1, 2, 3 and 4.
// clang-format off
constexpr ChartSets kSets[] = {
    {"Music001_new", {S1, S2},         {S1, S2, S2, S2}},
    {"Music001",     {S1, S2},         {S1, S1, S2, S2}},
    {"Music002",     {S1, S2},         {S1, S1, S2, S2}},
    {"Music003",     {E, S1, S2},      {E, S1, S1, S1}},
    {"Music004",     {S1, S2},         {S2, S2, S2, S2}},
    {"Music005",     {SE, E, S1, S2},  {SE, S1, S1, S1}},
};
// clang-format on
}  // namespace

std::span<const ChartSets> ChartTable::sets() { return kSets; }
