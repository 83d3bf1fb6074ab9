/*
 * Builds a Layout for this one call and runs it; the calls, the refusal message and the result
 * come from run.
 */
#include "chartkit/ChartLayout.h"

#include "chartkit/layout/Layout.h"

bool layoutSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
               const std::map<std::string, ChartChecker::Song>& otherSongs, uint64_t seed,
               std::vector<DerivedCall>& out, std::string& why) {
  return chartlayout::Layout(sheet, fs, built, otherSongs, seed).run(out, why);
}
