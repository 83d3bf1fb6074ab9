#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"

// Facts about a set's rows: where its calls lie on the row grid of their measures, and how two sets compare
// row by row. A row position is a measure and a row fraction r/R (row 2 of 8 and row 4 of 16 are one
// position, on other beats); rows count from 0, r of R in a shifted measure m lying at 4m + 4(r + 1)/(R + 1).
// Kinds N tap, B hold head, E hold end, "-" any; lanes "2+3" name the notes of a row or chord; measures
// "a-b" are ranges.
//   laneorder                                lines of one beat stand in rising lanes, whatever their kinds
//   rows <R>[/<R>...] <measures>...          exactly these measures have that row count (or one of them)
//   seq <kind> <lane> <beat>[@<r>]...        these calls stand one after another; @r: on row r of its measure
//   notesin|chordsin|holdsin <measures>... <n>   notes (chords, holds begun) in those measures
//   holdspans <min> <max|-> <n> [<measures>]     holds (begun in those measures) with min to max calls between
//                                            head and end
//   holdturns <measures>... <n>              of the holds begun there, at least n follow one on another lane
//   lanesin <kind> <l1> <l2> <l3> <l4> <measures>...   notes of that kind per lane in those measures
//   mostlanes <lanes> <measures>...          more than half of the notes there lie on those lanes ("23")
//   linesin <measures>... <n>                calls in those measures
//   fineoff <R>                              every measure of more than R rows holds a hold line off the
//                                            sixteenths
//   measurenotes <min> <max> [<measures>]    notes in every measure from 0 to the last (or of those named)
//   measurerange <min> <max> [<measures>]    the same, and some measure holds min notes and some max
//   measurecount <R|all> <notes> <n>         measures (of R rows) that hold exactly that many notes
//   emptyrows <R> <m>:<r>...                 the rows of the shifted R-row measures that carry no line
//   offrows <R> <r>,<r>... <m>:<r>...        the lines of the shifted R-row measures off the rows named
//   rowsin <m> <r>[:<lanes>|:x<n>]...        the note rows of a measure, with their lanes or note counts
//   rowcounts <R> <n0> <n1>...               notes by row over the measures of R rows
//   gapfree <beats> [<n>]                    longest step between successive notes while no hold runs
//   closest|lanegap <beats> [<n>]            shortest step between successive notes (on one lane), as read at
//                                            the digits given ("8/17": that fraction of a beat), and how often
//   chordlanes <kind> <lanes> <n> [<measures>]   chords of exactly these lanes, all notes of that kind
//   holdcount <from> <below> <n>             holds at least <from> and less than <below> beats long ("-": open)
//   pairends <same> <lo> <hi> <atlo> <lowerlater>   pairs of holds begun on one beat: ends on one row; the
//                                            others lo to hi 192ths of a measure apart, atlo of them lo apart;
//                                            of those, the lower lane ends later in lowerlater
//   inrows <R> <taps> <heads> <ends>         calls of each kind in measures of R rows ("16s": shifted only)
//   offsixteenth <R|all> <taps> <heads> <ends>   of those, calls off the sixteenths of their measure
//   fineends <R>                             every measure of more than R rows holds a hold end
//   endtaps <taps> <beats> [<beat>:<n>...]   taps on beats where a hold of another lane ends
//   nocall <kind> <lane> <beat>              no such call
//   notegrid <kind> <beat> <eighth> <sixteenth> <finer>   notes of that kind by the finest grid their position
//                                            needs: beats, eighths, sixteenths, finer ("-": not counted)
//   rowgrid <start> <beat> <eighth> <sixteenth> <finer>   note rows the same way, a measure's first row apart
//                                            from its other beats
//   rowstep|rowsunder <d> <n>                successive note rows (across measures) exactly d 192ths of a measure
//                                            apart (closer than d)
//   rowseq <measures> <row>...               the note rows of those measures in order, each kind and lanes
//                                            ("N2", "B14")
// Relations to another set, by row position:
//   samemeasures <set> <measures>...         exactly these measures have the same lines (kind, lane, position)
//   supermeasures <set> <n>                  measures that hold every line of the other set and more
//   otherrows <set> <m>:<R>:<R other>...     exactly these measures have another row count
//   sharedrows <set> <n>                     note rows of both sets
//   lostrows <set> <rows> <taps> <heads> <l1> <l2> <l3> <l4>   note rows of the other set with no note here,
//                                            and the notes the other set has on them
//   ownrows <set> <n> [<beat>...]            note rows here with no note of the other set; the beats among them
//   lanemap <set> <lanes there> <lanes here|-> <rows> [<measures>]   shared rows with those lanes ("-": rows
//                                            of the other set with no note here), in those measures
//   samekinds <set>                          on a shared row a tap row stays a tap row, a hold row a hold row
//   keptpos <set> <n> | keptbeat <set> <n>   notes here with a note of the other set of the same lane and
//                                            kind at the same position (of the same lane on the same beat)
//   lost <set> <taps> <heads> <l1> <l2> <l3> <l4> [<measures>]   notes of the other set with no such note
//                                            here (in those measures)
//   lostin|gainedin <set> <m>:<n>...         lost (gained) notes per measure (the others have none)
//   gainedrows <set> <R> <n0> <n1>...        gained notes by row over this set's measures of R rows
//   gainedsum <set> <n> <measures>...        gained notes in the measures named
//   gained <set> <taps> <heads> <l1> <l2> <l3> <l4> <beside> [<measures>]   notes here with none such there
//                                            (in those measures); of them on rows where the other set has a note
//                                            ("-": not counted)
//   keptkinds <set> <alike> <kind> <lane> <none> <measures>...   the other set's notes there: here on their
//                                            position, lane and kind; on their lane as the other kind; only on
//                                            other lanes; no note at their position
//   ongrid <set> <on> <off> <measures>...    notes here on row positions of the other set's grid, and off them
//   gainedgrid <set> <quarter> <eighth> <sixteenth> <finer>   gained notes by the finest grid they need
//   sharedholds <set> <n>                    holds of the same lane, head position and end position
//   sharedholdbeats <set> <n>                holds of the same lane, head beat and end beat
//   lostlone <set> <n>                       lost notes that stand alone on their row there
//   gainedkinds <set> <off> <empty> <beside> <instead> <measures>...   gained notes there: off the other set's
//                                            grid, on a row of it without notes, beside a note it keeps, in the
//                                            place of notes it loses
//   lostgrid <set> <start> <beat> <eighth> <sixteenth> <finer>   note rows of the other set with no note here,
//                                            by the finest grid their position needs
//   pairkept <set> <lanes> <kept lanes> <n>  pairs of holds of the other set on those lanes of which these
//                                            holds are shared ("-": none)
//   keptlane|lostlane|gainedlane|gainedinlane   as keptpos, lost, gained and gainedin, but a note on its lane
//                                            and position of the other kind counts as kept
//   lanesagree <set> <lane> <third set> <kept> <same>   rows of the other set with a note on that lane where
//                                            this set has notes; of them those where its lanes are among the third's
namespace RowFacts {
// The sets seen by row positions, worked out once for all the facts of a sheet.
class Views {
 public:
  Views();
  ~Views();
  struct Impl;
  std::unique_ptr<Impl> impl;
};
// False when the key is none of these; otherwise `failure` holds why the fact fails, or stays empty.
bool check(const FactLine& f, const std::vector<ChartChecker::Call>& calls,
           const std::map<std::string, std::vector<ChartChecker::Call>>& sets, Views& views, std::string& failure);
}  // namespace RowFacts
