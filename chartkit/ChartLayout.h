#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartDerive.h"
#include "chartkit/FactSheet.h"

// Builds a note set measure by measure ("plan layout"), for sets whose facts give row counts by measure, calls
// by row count, named calls and holds, silences, dense windows and what lies inside holds. In order:
//  1. every measure gets its row count: those the facts and plans name ("gridin"), the rest drawn from the
//     counts left ("grid");
//  2. the calls the facts name are placed ("row", "call", "first", "last", "lastcall", "hold", "firsthold",
//     "lanesat", the ends of "longest", "stretch" and "window", the beats of "notetime"), then the holds: named
//     ones, pairs begun on one beat, overlapping pairs, the rest one after another, with the notes each is to
//     hold over;
//  3. the calls still to come are dealt to stretches of measures so that every count holds at once: calls by
//     row count ("gridcalls"), calls before and between numbered calls, notes within silences, windows and
//     holds;
//  4. each stretch gets its rows (spaced, each measure on at least one row no smaller row count has), some
//     rows take a chord; new notes then move among rows of stretches in the same zones toward the commonest
//     steps, the smallest step's count, one dense window, no wider gap than planned, the notes inside holds
//     and the notes near another set's ("commonsteps", "minstep", "window", "plan maxgap", "neartime");
//     the lanes are dealt to keep the counts per lane, per hold lane and per chord, the most held notes first,
//     and free taps swap lanes toward the near notes on one lane;
//  5. the checker then passes every rule and fact of the set, or the set is refused with the first problem.
// Plans (choices where the facts leave room; "-" leaves one open):
//   plan layout                               this set is laid out so
//   plan base <set> [<measures>]              start from every call of a set built before (of those measures;
//                                             its calls count as named; the layout adds to them)
//   plan baselanes <from><to>:<n>...          taps of that set moved from one lane to another
//   plan gridin <n>[+<n>] <measures>          row counts of those measures
//   plan gridcalls <n>[+<n>]:<calls>...       calls by row count, where the facts leave them open
//   plan callsin <from> <to> <calls> | plan notesin <from> <to> <notes>   calls (notes) within [from, to)
//   plan quiet <from> <to>                    no call strictly between
//   plan endswith <beat>...                   a hold's end and a note of another lane on each of these beats
//   plan free <beat>...                       no call on these beats (a set made from this one puts its own)
//   plan spacing <beats>                      the least step between note beats (else the fact "minstep")
//   plan tight <n> <beats>                    n pairs of notes that close, one row apart
//   plan maxgap <beats>                       no wider step between notes but in silences
//   plan holdlen <min> <max>                  lengths of the holds the facts do not name
//   plan holdsin <from> <to> | <from>-<to>... where the holds the facts do not name lie
//   plan holdsover <n> <measures>             n of them begin in these measures
//   plan lanein <lane> <measures>             holds of that lane begin only in these measures
//   plan notesover|callsover <n> <measures>   notes (calls) in these measures
//   plan chordspan <n> <from>-<to>            chords within a stretch
//   plan doubles <n> | plan pairs <n> [<min> <max>]   holds begun two on one beat; holds begun on another lane
//                                             while one is in progress (min to max beats before its end)
//   plan inside <with> <min> <max> <total>    notes within holds where the facts leave it open
//   plan insideof <lane> <head> <n>           notes within one hold
//   plan insidefree                           no hold gets a count of notes; the notes are moved toward the
//                                             count of notes inside holds that the facts give
//   plan addin <n> <from>-<to>...             n new notes within these stretches (besides those named there)
//   plan chordpairs <lanes>:<n>...            lanes of the chords where the facts leave them open
//   plan heads <l1> <l2> <l3> <l4>            hold heads per lane where the facts leave them open
//   plan lanemeasures <lane> <n> <measures>   the free taps of that lane there lie in exactly n of those
//                                             measures (free taps trade lanes toward it)
// `built` holds the sets built before, and the sets of other classes the facts name ("<class>/<set>"), whose
// timing `otherSongs` gives by class.
bool layoutSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
               const std::map<std::string, ChartChecker::Song>& otherSongs, uint64_t seed,
               std::vector<DerivedCall>& out, std::string& why);
