#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chartkit/FactSheet.h"

// Verifies note sets against the rules every chart keeps and against a song's fact sheet. Written apart from
// the generator on purpose: it recounts everything from the emitted text.
//
// Facts of a set (beats and seconds match to the digits the fact gives; "-" leaves a lane or kind open;
// kinds are N tap, B hold head, E hold end):
//   calls|taps|holds|notes|notes3 <n>        calls, taps, holds (heads = ends), notes, notes not on lane 4
//   lanes|heads|taplanes <l1> <l2> <l3> <l4> notes, hold heads, taps per lane
//   first|last|lastcall <kind> <lane> <beat> first note, last note, last call
//   row <i> <kind> <lane> <beat>            the i-th call (from 1; -1 is the last)
//   call <kind> <lane> <beat>               such a call exists; such facts on one beat keep their order
//   hold|firsthold <lane> <head> <end>       a hold (the first hold of the set)
//   notetime <beat> <s> | holdsecof|holdlenof <lane> <head> <s or beats> | lastleft <s>   hit time of a call
//                                            on that beat, length of a hold, song left after the last note
//   chords|chordheads <n> | chordmax <n>     beats with several notes (of them a tap beside a head); largest
//   holdlen|holdsec <min> <max>              hold lengths in beats and seconds
//   holdlanes <lane>...                      the lanes that carry holds, each at least one, and no other
//   holdpair <beat> <lane> <lane>            two holds begin on that beat, the first named ends first
//   holdpairs <n> <lane>                     beats where two holds begin and the one on that lane ends first
//   holdspan <lane> <head> <n>               calls between a hold's head and its end
//   notesat <beat> <n>                       notes on that beat (a chord of n, or none)
//   maxopen <n> | overlaps <n> | endwithin <a> <b> | endon|endonheads <n>   holds open at once; pairs of
//                                            holds that overlap; calls from head to end; ends on a beat with a
//                                            note (a hold head) of another lane
//   inside|insidetaps|insideheads <n>        notes (taps, heads) that begin while another lane holds
//   gap|mingap <from> <to> <beats> | gapsec <s>   longest and shortest step between note beats
//   pair <lane> <a> <b>                      two taps on a lane with no call of that lane between
//   grid0 <n> | grid <rows>:<count>... | gridcount <rows> <count> | gridset <rows>...   row counts
//   callsin <m> <n>                          calls in measure m
//   measures <last> | empty <m or a-b>... | endsonly <m> | beatsin <m> <beat>... | nowhole <above>   last
//                                            measure with calls, measures without, with only hold ends, the
//                                            beats of a measure, no call on a whole beat above the one given
//   notebeats <n> | shared <set> <n>         beats carrying notes; of them shared with another set
//   lanebeats <set> <lane>                   every beat with a note on that lane in the other set has a note
//   kindorder <set> | samebeat <set> <n> <tol> | otherlane <set> <n>   note-for-note relations
//   callfor <set>                            call for call the other set, less its dropped calls: no call
//                                            earlier, a hold on one lane, every lane change a relaned one
//   dropped <set> <kind> <lane> <beat>       a call of the other set that this set lacks
//   extra <set> <kind> <lane> <beat>         a call of this set that the other set lacks
//   relaned <set> <from> <to> <taps> <holds> calls moved from one lane to another (relanedsame: on the
//                                            same beat)
//   later <set> <n> <ends> <heads> <taps> <min> <max>   calls later than in the other set, by how much
//   keptholds <set> <same> <moved> <most> <relaned> <from> <to>   the other set's holds kept call for call: on
//                                            their lane and beats, on their lane moved by at most <most> beats,
//                                            on another lane each ending elsewhere, from <from> to <to> beats
//                                            off (earlier is negative)
//   laterin <set> <a-b>...                   every later call lies in one of these beat ranges, each holds one
//   in <from> <to> <fact> | nolane4 <fact>   a fact over a stretch of beats (every set cut to it, a hold
//                                            going with its head), or over the calls off lane 4
// Facts by row position, and relations between sets by row position: RowFacts.h.
// Facts about stretches, passages, pauses, lane patterns and more relations: ChartTraits.h; about lane runs,
// steps, measures, hold starts and rates: ChartPatterns.h.
// Facts of a set's shape and relations to sets of other classes: ShapeFacts.h.
// How notes and measures of a set stand against another's (notesby, nocounterpart, lanefate, measuresby):
// SetRelations.h.
class ChartChecker {
 public:
  struct Call {
    char kind = 'N';
    int lane = 0;
    float beat = 0;
    std::string beatText;
    int line = 0;
  };
  struct Song {
    float bpm = 0, offset = 0, length = 0;
  };

  // Reads data lines ("N 1 1.25") or converter lines ("\taddNote(1, 1.25f);"); problems name the line.
  static std::vector<Call> read(std::string_view text, std::vector<std::string>& problems);
  // The rules of every note set: order, hold pairing, two holds at most, no zero-length hold, one note per
  // lane and beat, chords in rising lanes, the beat grid, and with a song the last call before its end.
  static std::vector<std::string> checkRules(const std::vector<Call>& calls, const Song* song);
  // Every fact of the sheet against the sets (keyed by set name).
  static std::vector<std::string> checkFacts(const FactSheet& sheet,
                                             const std::map<std::string, std::vector<Call>>& sets);
  // The same, with the timing of the other classes whose sets ("<class>/<set>") the facts name.
  static std::vector<std::string> checkFacts(const FactSheet& sheet,
                                             const std::map<std::string, std::vector<Call>>& sets,
                                             const std::map<std::string, Song>& otherSongs);
  // Reads "<chartsDir>/<class>/facts.txt", every set it names and the sets of other classes its facts name,
  // then checks rules and facts.
  static std::vector<std::string> checkClass(const std::string& chartsDir, const std::string& chartClass);
};
