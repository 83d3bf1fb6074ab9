#pragma once
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"

// Facts about the shape of a note set beyond its counts: stretches, passages, pauses, steps, lane patterns
// and how a set is made from another. ChartChecker hands every fact it does not know itself to check().
// "-" leaves an argument open, and a count "5+" means five or more. A stated number matches at the digits it
// is written with, so a fact keeps the precision of its statement; a step size (moststeps) allows for the
// rounding of the two beats it lies between.
//
// Calls and chords:
//   run <kind> <lane> <beat>...               these calls stand one after another in this order
//   noterow <i> <kind> <lane> <beat>          the i-th note (from 1; -1 is the last note)
//   chordat <beat> <lanes>                    the notes on that beat lie on exactly these lanes ("14")
//   chordsets <lanes>[+<lanes>]:<n>...        chord beats by their lanes; every chord is in one item
//   beattime <beat> <s> | timeleft <beat> <s> the time of a beat; the song left after a call on that beat
//   duration <beats> <s>                      so many beats last so long at the song's tempo
// Holds (in order of their heads):
//   holdorder <lane>...                       the lane of each hold, in order
//   holdsteps <min> <max> [within] [<pause>...]   beats from a hold's end to the next hold's head: the
//                                             least and most (only bounds with "within"); each pause named
//                                             occurs once and stands outside the range
//   headsteps <min> <max> [within]            beats from a hold's head to the next hold's head
//   longholds|shortholds <n> <min> <max> [<s min> <s max>]   the n longest (shortest) holds, apart from the
//                                             rest, last from min to max beats (and seconds)
//   holdmedian <beats> | holdsover|holdsunder <beats> <n>   median length; holds at least (less than) so long
//   under <lane> <head> <n>                   taps on other lanes strictly within that hold
//   underholds <with> <min> <max> <total>     holds with taps within them, the fewest and most under one of
//                                             those, and all of them summed (a tap under two holds twice)
//   underalt <n>|mostly                       holds whose taps within them (two or more) alternate between
//                                             two lanes; "mostly": more than half of the holds with taps
//   touch <n>                                 taps on the beat of a hold's head or end (any lane)
// Steps, density and pauses (a pause: a stretch with no note head and no running hold, between notes):
//   steprange <min> <max> | moststeps <beats> [<s>]   steps between successive note beats: their least
//                                             and most; more than half of them of that size
//   offsets <n> <beats>...                    notes that lie so many beats past a multiple of four
//   crossing <beats>                          most steps from one four-beat measure into the next are so long
//   topsteps <total> <count> <step>...        the most frequent step sizes are these, together count steps
//                                             of total
//   windows <from> <to> <size> <min> <max>    notes per window of size beats from `from` (a rest shorter
//                                             than size joins the last window, which ends at `to`)
//   busiest <beats> <n> [<from> <to>]         no stretch of that many beats holds more than n notes; the
//                                             notes from..to (the stretch from `from`, to open) are n of them
//   pause <beats> [<from>:<to>...] | pausesec <s>   the longest pause (and every pause of that length)
//   pauseat <from> <to> <beats> [<s>]         a pause from..to
//   callgap <from> <to> <beats>               the longest step between successive call beats, alone
// Lane patterns (a note group is the notes of one beat, named by its lanes):
//   alternate <A> <B> [mostly|either]         the groups run A, B, A, ... ("either": or B, A, ...);
//                                             "mostly": every group is A or B and more than half of the steps
//                                             change between them
//   altrun <from> <to> <n> <A> <B>            n single notes from..to alternate A, B, ..., and the notes
//                                             around them do not carry on the alternation
//   altmax <n>                                the longest run of single notes alternating between two lanes
//   altshare <run> <share>                    at least that share of the taps lies in alternating runs of
//                                             at least `run` notes on two neighbouring lanes
//   uniqueruns <n>                            no n successive calls recur with the same kinds and lanes
//   repeatat <from> <to> <shift>              the notes from..to come again `shift` beats later
// Relations to another set (named first; with "in" both are cut to the stretch):
//   same <set>                                the very same calls
//   repeats <set> <n> | sameholds <set> <n>   calls (holds) that stand alike in the other set
//   nearby <set> <n> <tol>                    notes that repeat no call of the other set but lie within tol
//                                             beats of one of its notes on the same lane
//   between <set> <gaps> <n>                  of the gaps between this set's note beats (`gaps` of them), n
//                                             hold exactly one further note beat of the other set
//   samenotes <set> <n> | ownnotes <set> <taps> <heads>   notes with (without) a note of the other set on
//                                             their lane and beat
//   covers <set> <same> <near> <tol>          every note of the other set has one here on its lane, on its
//                                             beat or (near) within tol beats; added <set> <tol> <taps>
//                                             <heads> <inchords>: the notes here left over, and of them in chords
//   missing <set> <tol> <min> <max>           notes of the other set with none here on their lane within tol
//   keptruns <set> <min> <max> <span min> <span max> <first> <last>   maximal runs of successive calls that
//                                             stand alike and in a row in the other set: calls per run, beats
//                                             spanned, the first run's first beat and the last run's last
//   follows <set>                             note for note (chord notes paired on their lane first), with
//   lanemoves <set> <from>:<to>:<n>...        every lane change of a paired note,
//   kinddiff <set> <n>                        paired notes of another kind,
//   beatshift <set> <same> <later>:<min>:<max> <earlier>:<min>:<max>   paired notes on, after, before
//                                             their beat there
//   samechords <set> | ratio <set> <value>    chords on the same beats; notes here per note there
namespace charttraits {

// Checks one fact; false when its kind is none of the above. `failure` is empty when the fact holds.
bool check(const FactLine& f, const std::vector<ChartChecker::Call>& calls,
           const std::map<std::string, std::vector<ChartChecker::Call>>& sets, const ChartChecker::Song& song,
           std::string& failure);

// The calls of a stretch of beats, from..to included; a hold goes with its head.
std::vector<ChartChecker::Call> cut(const std::vector<ChartChecker::Call>& calls, float from, float to);
// The calls off lane 4, as level 1 builds a set.
std::vector<ChartChecker::Call> withoutLane4(const std::vector<ChartChecker::Call>& calls);

}  // namespace charttraits
