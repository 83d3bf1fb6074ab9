/*
 * Holds the constant table that decides which notes a song plays at each difficulty.
 * ChartTable::init takes the entry of the selected list at difficulty - 1, and ChartTable::play
 * then checks that set against the class's own list before it loads the data. Each selected set
 * must therefore also stand in the first list, or the song would get no notes from it. Having a
 * set does not mean it is selected: Music005 has four, yet plays SuperEasy at difficulty 1 and
 * Set1 at 2, 3 and 4.
 */
#include "charts/ChartRow.h"

namespace {
// Short names keep the rows in columns. A first list with fewer than four sets is filled up with
// None, the enum's zero value: {S1, S2} becomes {Set1, Set2, None, None}, and hasSet refuses None
// so that this filling never counts as a set. The order of the first list is free, but in the
// second the position is the difficulty.
constexpr NoteSet SE = NoteSet::SuperEasy, E = NoteSet::Easy, S1 = NoteSet::Set1, S2 = NoteSet::Set2;

// Per chart class: the note sets it has, then the set played at difficulty 1, 2, 3 and 4, and the class whose
// set data it plays where they are another's.
// clang-format off
constexpr ChartSets kSets[] = {
    {"Music001_new", {S1, S2},            {S1, S2, S2, S2}},
    {"Music001",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music002",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music003",     {E, S1, S2},         {E, S1, S1, S1}},
    {"Music004",     {S1, S2},            {S2, S2, S2, S2}},
    {"Music005",     {SE, E, S1, S2},     {SE, S1, S1, S1}},
    {"Music006",     {E, S1, S2},         {E, S1, S2, S2}},
    {"Music007",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music008",     {S1, S2},            {S2, S2, S2, S2}},
    {"Music009",     {SE, E, S1, S2},     {SE, S1, S2, S2}},
    {"Music010",     {E, S1, S2},         {E, S1, S2, S2}},
    {"Music011",     {E, S1, S2},         {E, S1, S2, S2}},
    {"Music012",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music013",     {SE, E, S1, S2},     {SE, S1, S2, S2}},
    {"Music014",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music015",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music016",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music017",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music018",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music019",     {E, S1, S2},         {E, S1, S2, S2}},
    {"Music020",     {S1},                {S1, S1, S1, S1}},
    {"Music021",     {S1},                {S1, S1, S1, S1}},
    {"Music022",     {S1},                {S1, S1, S1, S1}},
    {"Music023",     {S1},                {S1, S1, S1, S1}},
    {"Music024",     {S1},                {S1, S1, S1, S1}},
    {"Music025",     {S1},                {S1, S1, S1, S1}},
    {"Music026",     {S1},                {S1, S1, S1, S1}},
    {"Music027",     {S1},                {S1, S1, S1, S1}},
    {"Music028",     {S1},                {S1, S1, S1, S1}},
    {"Music029",     {S1},                {S1, S1, S1, S1}},
    {"Music030",     {E, S1},             {E, S1, S1, S1}},
    {"Music031",     {E, S1},             {E, S1, S1, S1}},
    {"Music032",     {S1},                {S1, S1, S1, S1}},
    {"Music033",     {S1},                {S1, S1, S1, S1}},
    {"Music034",     {S1},                {S1, S1, S1, S1}},
    {"Music035",     {S1},                {S1, S1, S1, S1}},
    {"Music036",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music037",     {S1},                {S1, S1, S1, S1}},
    {"Music038",     {S1},                {S1, S1, S1, S1}},
    {"Music038_old", {S1},                {S1, S1, S1, S1}},
    {"Music039",     {S1},                {S1, S1, S1, S1}},
    {"Music040",     {S1},                {S1, S1, S1, S1}},
    {"Music041",     {S1, S2},            {S1, S1, S2, S2}},
    {"Music042",     {E, S1},             {E, S1, S1, S1}},
    {"Music043",     {S1},                {S1, S1, S1, S1}},
    {"Music044",     {S1},                {S1, S1, S1, S1}},
    {"Music045",     {E, S1, S2},         {E, S1, S2, S2}},
    {"Music046",     {S1},                {S1, S1, S1, S1}},
    {"Music047",     {S1},                {S1, S1, S1, S1}},
    {"Music048",     {S1},                {S1, S1, S1, S1}},
    {"Music049",     {S1},                {S1, S1, S1, S1}},
    {"Music050",     {S1},                {S1, S1, S1, S1}},
    {"Music051",     {S1},                {S1, S1, S1, S1}, "Music038"},
};
// clang-format on
}  // namespace

// The span views an array that lives as long as the program, so setsOf can hand out references
// into it. Lookup compares the exact class name and stops at the first match, so a second row with
// the same name would never be reached.
std::span<const ChartSets> ChartTable::sets() { return kSets; }
