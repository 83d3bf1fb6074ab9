#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "chartkit/FactSheet.h"

// Writes note sets that keep a song's fact sheet and the rules of every chart, deterministically: the same
// sheet always gives the same text. Where the facts leave room (which lanes, which beats between the named
// ones), the sheet's "plan" lines and a fixed pseudo-random sequence decide. Sets are built in sheet order;
// a set that shares beats with another names one built before it, and a set with "plan derive <set>" is made
// from that set call for call (ChartDerive.h); one with "plan layout" is laid out measure by measure
// (ChartLayout.h). "plan call", "plan hold" and "plan beatsin" lines place calls as the facts of those names
// would, where a set made from this one needs them. A set with "plan measure" lines is written out as they give
// it (WrittenSet.h); a derived set with such lines takes those measures as written, in the place of its own. A set
// whose data are another class's is not written.
class ChartGenerator {
 public:
  // The data text of every set of the sheet, keyed by set name; false with a message naming the set.
  // `seeds`, when given, receives the seed each set was built with (the sheet's "plan seed" is where the
  // search starts; a sheet whose seeds are the ones found builds each set at the first try).
  static bool generate(const FactSheet& sheet, std::map<std::string, std::string>& texts, std::string& error,
                       std::map<std::string, uint64_t>* seeds = nullptr);
};
