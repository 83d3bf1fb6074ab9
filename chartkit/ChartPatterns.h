#pragma once
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"

// Facts about lane runs, steps, measures, hold starts and rates, for the facts that neither the checker nor
// ChartTraits.h knows. "-" leaves an argument open; a stated number matches at the digits it is written with.
//
//   lanesum <lanes> <n>                    notes on the lanes named, together ("23")
//   holdalt <A> <B>                        of the holds on these lanes, in order of their heads, more than
//                                          half change lane from one to the next
//   holdsabove <beats> <n>                 holds longer than so many beats
//   holdstarts <kind> <n> [<beat>...]      holds whose head is called while a hold on another lane is open,
//                                          and (when given) their head beats: "under" (after that hold's
//                                          head, before its end), "within" (under, ending no later than it),
//                                          "outlast" (under, ending after it), "pair" (on its head's beat),
//                                          "touch" (on its end's beat, called before that end), "all"
//   endlenof|endsecof <lane> <end> <x>     the length in beats (seconds) of the hold that ends there
//   pairendgap <max>                         two holds that begin on one beat end apart, less than max beats
//   holdgroup <len lo> <len hi> <lo> <hi> <head>...   the holds that begin on these beats: the shortest and
//                                          longest of them, and the fewest and most notes of other lanes under one
//   overlapby <min> <max>                  of holds that begin under another and outlast it, by how much the two
//                                          overlap, the least and the most
//   underof <lane> <head> <min> [<max>]    notes (taps and heads) of other lanes strictly within that hold
//   undernotes <with> <min> <max> <total>  holds with notes of other lanes within them, the fewest and most
//                                          under one of those, and all of them summed
//   underlanes <lane> <head> <A> <B>       the taps within that hold stand one at a time and alternate A, B, ...
//                                          (a head of "-" names the lane's only hold, here and in underof)
//   lanerun <from> <to> <n> <lane>         the n single notes from..to lie on that lane, and the notes around
//                                          them do not carry the run on
//   laneruns <min> <n> | lanerunmax <n>    runs of at least min successive single notes on one lane; the
//                                          longest such run
//   altruns <min> <n> [<lanes>:<n>...]     runs of at least min single notes alternating between two lanes
//                                          (counted as altmax counts them), and of them on these lanes ("23")
//   stepcount <beats> <n>                  steps between successive note beats of that size
//   notesteps <beats> <n> <total>          steps from one note to the next (the notes of a chord: a step of 0)
//   lanesteps <lanes> <n> <total> [most]   steps from one note to the next between the two lanes, either way;
//                                          "most": more than between any other two lanes or within one lane
//   pattern <n> <pos>...                   measures whose notes are single notes at exactly these positions
//                                          (beats into the measure)
//   distinct <span> <form>                 no run of span successive measures that all hold calls recurs
//                                          elsewhere alike: "lanepos" (the lanes and positions of the calls),
//                                          "calls" (kinds, lanes and positions), "kindlane" (kinds and lanes
//                                          in order), "kindpos" (kinds and positions)
//   rate <from> <to> <per beat> [holds]    notes (hold heads) per beat over from..to
//   rates <from> <to> <size> <lo> <hi> [<mean>]   notes per beat in windows made as "windows" makes them:
//                                          the least and the most of the windows, and over the whole stretch
//   chordseq <lanes>...                    the lanes of every chord, in order ("23")
//   chordrun <n>                           the longest run of successive note beats that each hold a chord
//   chordgroups <gap> <size>:<n>...        chords whose beats lie within gap beats of the next form a group;
//                                          the groups by their size
namespace chartpatterns {

// Checks one fact; false when its kind is none of the above. `failure` is empty when the fact holds.
bool check(const FactLine& f, const std::vector<ChartChecker::Call>& calls, const ChartChecker::Song& song,
           std::string& failure);

}  // namespace chartpatterns
