#pragma once
#include <string>
#include <utility>
#include <vector>

#include "chartkit/ChartChecker.h"

// How the notes (taps and hold heads) and measures of a set stand against another set it names. Two beats at
// most 0.24 apart are near, more than 0.25 apart far; a note whose distance lies between fails the fact.
// Beats compare as their seven digits allow (to 1e-4 of a beat).
//   notesby <set> <same> <otherlane> <near> <far>   every note here: the other set has a note on its lane and
//                                            beat; one on its beat, none on its lane; none on its beat but one
//                                            near; none within 0.25
//   nocounterpart <set> <n> <l1> <l2> <l3> <l4>   notes of the other set without a counterpart here, per lane
//                                            ("-": open). The counterpart of a note is the call it pairs with
//                                            call for call (as callfor, with the dropped and extra facts of that
//                                            set); a dropped note takes an extra tap within 0.25 beat, each extra
//                                            going to one note, the nearest pair first
//   lanefate <set> <lane> <samebeat> <near> <leftout>   the other set's notes on that lane: with their
//                                            counterpart (paired, or a dropped note's extra tap) on their beat on
//                                            another lane; on another beat near; without a counterpart. On their
//                                            lane and beat (a head kept as a tap there too) they count in none; a
//                                            counterpart farther than 0.24 fails the fact
//   measuresby <set> <identical> <lanes> <leftout> <differ> <coarser>   measures from 0 to the last either set
//                                            uses: the same calls in order (two empty ones too); else the same
//                                            kinds and beats in order; else beats among the other's there (calls
//                                            left out, a head kept as a tap, lanes changed; empty here); the
//                                            others, and of them those whose smallest row count is smaller than the
//                                            other's there (a measure that fits none is never coarser)
namespace SetRelations {
// Whether the key is one of these, and whether it needs the call-for-call pairing.
bool names(const std::string& key);
bool needsPairs(const std::string& key);
// Checks a fact against the other set it names; `pairs` (index here, index there) are the paired calls, every
// call here left unpaired being an extra. `failure` holds why the fact fails, or stays empty.
void check(const FactLine& f, const std::vector<ChartChecker::Call>& calls,
           const std::vector<ChartChecker::Call>& other, const std::vector<std::pair<size_t, size_t>>& pairs,
           std::string& failure);
}  // namespace SetRelations
