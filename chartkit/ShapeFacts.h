#pragma once
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"

// Facts about a set's shape that ChartChecker does not know itself: which measures take which row count,
// steps and stretches, dense windows, chords by lanes, what lies inside holds, and relations to another set
// (of the same class, or "<class>/<set>" of another one). Row counts are the checker's n (a later measure of n
// rows has its rows at 4m + 4k/(n + 1)); a row-count item "24+4" joins two counts. Measure lists are numbers
// and ranges ("12-15"), or "beats" followed by beat ranges ("beats 4-24 28-40" is measures 1 to 5 and 7 to 9).
// A stated number matches at the digits it is written with.
//
// Grid (measure 0 apart, whose rows the fact "grid0" gives):
//   gridin <n>[+<n>] <measures>             exactly these measures fit that row count (or one of those) best
//   gridhas <n>[+<n>] <measures>             these measures (and perhaps others) fit that row count best
//   gridcalls <n>[+<n>]:<calls>...           calls in the measures that fit that row count best
//   callsover <measures> <calls> [<notes> <heads>]   calls (notes, hold heads) in those measures
// Chords (the notes of one beat):
//   lanesat <beat> <lanes> [<kinds>]         the notes of that beat lie on exactly these lanes ("14"; "-": two
//                                           notes or more, any lanes), kinds in lane order ("BN": a head on the
//                                           lower lane, a tap on the higher)
//   chordspan <n> <from>-<to>                 chords within from..to
//   chordalt <from>-<to> <lanes> <lanes> [all]   the chords there mostly alternate between these two: more
//                                           than half of the steps from one chord to the next go from one to the
//                                           other ("all": every step does)
//   chordpairs <lanes>:<n>...                chords by their lanes; every chord is in one item
//   chordkinds <kinds>:<n>...                chords by their kinds, sorted ("BN", "NN", "BB", "BNN")
// Steps and stretches (notes: between successive note beats; calls: between successive call beats; idle:
// between successive call beats with no hold in progress across):
//   minstep <beats> [<n>]                    the smallest step between successive note beats (n times)
//   minstepafter <beat> <beats>              no step from a note beat there or later is shorter
//   commonsteps <beats>:<n>...                  the commonest steps, in order, with their counts (steps are
//                                           compared at four decimals: "0.8" is 0.8000)
//   longest <mode> <from>-<to>...            the longest stretches, longest first; every other one is shorter
//   over <mode> <beats> <n>                  stretches longer than that
//   stretch <mode> <from> <to>               one stretch of that mode
//   window <beats> <n> <from>                the densest windows of that many beats ([b, b + beats) from a note
//                                           beat b) hold n notes; the first begins there, the others within it
//   span <from> <to> <beats> [<s>]           beats (and seconds) from..to
//   beatsec <beats> <s>                      seconds of that many beats
//   steptime <from> <to> <s>                 seconds between the hit times of those two beats
//   lastcallleft <s>                         the song's length left after the last call
// Holds:
//   holdinside <with> <min> <max> <total>    holds with notes of other lanes inside (head < beat < end), the
//                                           fewest and most inside one of them, all of them summed ("-": open)
//   insideof <lane> <head> <n>               notes of other lanes inside that hold
//   holdswith <n> <count>                    holds with exactly n notes of other lanes inside
//   overlap <lane> <head> <lane> <head>      these two holds are in progress together
//   chains <n> <min> <max> [within]          holds that begin on another lane while the hold begun before them
//                                           is in progress, and by how much before its end (fewest, most; with
//                                           "within", all between them)
//   laneholdsin <lane> <n> <measures>        holds of that lane begun in those measures
//   endnext <head>...                        the hold of that head ends in the next call
//   endswith <beat>...                       exactly these beats hold a hold's end and a note of another lane
//   endshare <n> | beatmax <n>               beats where a hold end shares its beat with another call; at
//                                           most n calls on one beat
//   holdsbetween <from> <to> <n>             holds from..to, head and end
//   absent <kind> <lane> <beat>              no such call
// Relations ("<set>" of this class, or "<class>/<set>"):
//   adds <set> <n> <onbeats> <l1> <l2> <l3> <l4>   the other set's calls in order, and n taps more: of them on
//                                           beats where the other set has a note, and per lane ("-": open)
//   samegrid <set> [<measures>]              every measure fits the same row count best in both, but these
//   keeps <set> <n>                          calls of both (same kind, lane and beat), in the same order in both
//   replaces <set> <kind> <lane> <beat> <lane> <beat>   a call there stands here on that lane and beat
//   unpaired <set> <n>                        calls there with no call here, the replaced ones apart
//   extras <set> <taps> <heads> <ends>       calls here with none there, the replacements apart
//   extrasin <set> <n> <from>-<to>...        of the extra taps, within these stretches
//   extrasinside <set> <n> | extrasonnotes <set> <n>   extra taps inside holds of other lanes; on beats where
//                                           the other set has a note
//   sameas <set>                             the very same calls, entry for entry
//   measureclasses <set> <class>:<n>...      measures with calls in either set, by how this set's calls there
//                                           stand to the other's: "same" calls, the same kinds and beats with
//                                           "lanes" changed, every call of the other and more ("adds"), "other"
//   measuresof <set> <class> <measures>      exactly these measures are of that class
//   measurelanes <set> <from><to>:<n>...        in the measures of the same kinds and beats, calls moved from one
//                                           lane to another, every move listed
//   notebeatsin <set> <n> <measures>         notes here in those measures on beats where the other has a note
//   morenotes <set> <measures>               each of those measures holds more notes here than there
//   sharednotes|sharedheads <set> <n>        notes (heads) of the same lane and beat in both
//   lostnotes <set> <n> <unused> <moved>     notes there with none of that lane and beat here: of them on beats
//                                           with no note here, on beats with a note of another lane here
//   addednotes <set> <n>                     notes here with none of that lane and beat there
//   chordsof <set> [<beat>...]               the chords lie on the other's chord beats and these
//   samepos <set> <n> | samecalls <set> <n>  calls that equal the other set's call at the same position; calls
//                                           equal to any call of the other set
//   neartime <set> <s> <n> <samelane>        notes within s seconds of a note of the other set (of them, with one
//                                           on the same lane)
//   shiftmax <set> <s> <range> <n>           shifted against the other set by up to range seconds either way,
//                                           at most n notes come within s seconds of one of its notes
namespace ShapeFacts {

struct Context {
  const std::vector<ChartChecker::Call>& calls;
  const std::map<std::string, std::vector<ChartChecker::Call>>& sets;
  const ChartChecker::Song& song;
  const std::map<std::string, ChartChecker::Song>& otherSongs;  // by class, for sets of other classes
  const FactSet* facts = nullptr;                               // the set's facts, for the replacements
};

// False when the fact is none of the above; otherwise `failure` holds why it fails, or stays empty.
bool check(const FactLine& f, const Context& ctx, std::string& failure);

// The sets of other classes that a sheet's facts name ("<class>/<set>"), read from the charts folder with the
// timing of their classes. Names that are no such file are left out (the fact then fails on them).
void loadOthers(const std::string& chartsDir, const FactSheet& sheet,
                std::map<std::string, std::vector<ChartChecker::Call>>& sets,
                std::map<std::string, ChartChecker::Song>& songs);

// Measures from a measure list as the facts write it (numbers, ranges, or "beats" and beat ranges).
std::vector<int> measuresOf(const std::vector<std::string>& tokens, size_t from);

}  // namespace ShapeFacts
