#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartDerive.h"
#include "chartkit/FactSheet.h"

// Builds a note set stretch by stretch ("plan compose"), for sets whose facts describe passages, pauses and
// lane patterns rather than row counts. The calls the facts name are placed first; the plan then lays out
// the rest and deals the lanes; the set is kept only when the checker passes every rule and fact of it (a
// fact about a set built later is checked when that set is built).
//   plan base <set> [<from> <to>]...          start from the calls of a set built before (of these stretches)
//   plan drop <from> <to> <n>                 leave out n of its taps there
//   plan move <kind> <lane> <beat> <beat> [<end>|-] [<lane>]   one of its calls to another beat (a hold's end
//                                             and the lane too, where given)
//   plan remove <kind> <lane> <beat>          leave out that call of it
//   plan regrid <from> <to> <rows> [later|earlier|near]   its measures there take that row count, its calls
//                                             the next later (earlier, nearest) row on their lane
//   plan regridcount <from> <to> <rows> <mode> <taps> [atmost]   so regrids drawn measures of its taps
//                                             alone there until that many of its taps have moved in all
//   plan relane <from> <to> <lane> <lane> <n> [chords|singles]   n of its notes there change lane (only notes
//                                             of chords, or only single notes)
//   plan thin <from> <to> <keep> <one>        keep that many of its notes there, so that `one` of the gaps
//                                             between kept note beats have exactly one left-out beat between
//   plan nudge <from> <to> <n> <tol>          n of its taps there move up to tol beats on their lane
//   plan rows <from> <to> <n>[,<n>...]        row counts for the measures from..to (the first that fits the
//                                             beats already there)
//   plan call <kind> <lane> <beat> | plan hold <lane> <head> <end>   calls of our own choosing
//   plan seq <from> <to> <taps> <holds> [len <min> <max>] [gap <min> <max>] [chords <n>]   lays taps and
//                                             holds one after another, gaps from the end of one to the next
//   plan fill <from> <to> <notes> [chords <n>] [inside <n>] [join <n>] [avoid <set>]   spreads notes over the
//                                             free rows (chords of two new notes; notes inside holds; taps on
//                                             the beat of a single tap there; not on a beat of that set)
//   plan overlay <from> <to> <holds> len <min> <max> under <total> <min> <max>   makes notes there hold heads,
//                                             with taps already there lying under them
//   plan gapfill <from> <to> <set> <beats> <one> [pause <beats>] [chords <n>] [skip <a>:<b>]...   new taps
//                                             between the note
//                                             beats of a set built before: so many beats, `one` of its gaps
//                                             ending with exactly one of them, no stretch left longer than pause
//   plan stepfill <from> <to> <rows>,<rows>... [avoid <set>] [chords <n>] [n <taps> [fit]]   taps one after
//                                             another at steps of that many rows, each on the first free row
//                                             from there (with n: that many, those over left out evenly; with
//                                             fit, the last step of the pattern as long as still gives n, at
//                                             most 9)
//   plan alt <from> <to> <A> <B>              single notes there alternate between two lanes
//   plan chordsets <from> <to> <lanes>[|<lanes>]:<n>... [alt]   the lanes of the chords there (of each
//                                             entry, one of those given)
//   plan heads|taplanes <l1> <l2> <l3> <l4>   per-lane counts the facts leave open
//   plan draft                                while writing a sheet: keep the first set that keeps the rules,
//                                             for chartcheck to list the facts it misses
//   plan holdlanes <from> <to> <lane>...      the lanes of the holds there, in order of their heads
//   plan sameruns|altruns <from> <to> <n> <len> [<lanes>...]   n runs of len single notes on one lane (or
//                                             alternating between two, "23"), apart from what lies around
//   plan runs <same> <alt>                    single notes dealt in order make no further run of `same` on one
//                                             lane nor of `alt` alternating between two
//   plan lanes <from> <to> <l1> <l2> <l3> <l4>   the notes of that stretch per lane
//   plan lanegap <beats>                      notes dealt to a lane keep that far from its other calls
//   plan pattern <pos>,<pos>... <m>|<m>-<m>...   taps at these places of each measure named (beats into the
//                                             measure); fills leave those measures alone
// "plan fill ... upto" counts the notes already in the stretch among its notes.
bool composeSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
                uint64_t seed, std::vector<DerivedCall>& out, std::string& why);
