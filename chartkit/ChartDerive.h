#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chartkit/FactSheet.h"

// Builds a note set from one built before it ("plan derive <set>"), call for call, by the changes its sheet
// states and plans:
//   dropped <set> <kind> <lane> <beat>        a call of the other set left out
//   plan regrid <m>:<rows>:near|later...      the calls of measure m move to the nearest (the next later) row
//                                             of that row count
//   plan move <kind> <lane> <beat> <beat>     one call, named as the other set has it, moves to a new beat
//   relaned <set> <from> <to> <taps> <holds>  (or "plan relane ..." where the facts leave it open) calls that
//                                             change lane; which ones is drawn, the calls the sheet names on a
//                                             lane keep theirs, a hold keeps one lane, no lane gets two calls
//                                             at once; "in <from> <to> relaned ..." makes that many of them
//                                             there, of the set's whole
//   extra <set> N <lane> <beat>               a tap of this set's own, which the other set lacks
//   plan relanefit                            the calls with the fewest free lanes change lane first
//   plan hold <lane> <head> <end>             the hold of that head (as the other set has it) takes that lane
//   plan measure <m> <R> <r>:<kind><lanes>...  measure m written anew (WrittenSet.h), whatever the other set has
//                                             there
struct DerivedCall {
  char kind = 'N';
  int lane = 0;
  float beat = 0;
};

// False with the reason when the changes do not fit the rules of every chart.
bool deriveSet(const FactSet& fs, const std::vector<DerivedCall>& from, uint64_t seed, std::vector<DerivedCall>& out,
               std::string& why);
