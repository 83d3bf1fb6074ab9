#pragma once
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"

// What the shape facts (facts/ShapeFacts.cpp) read beside a set, and the generator and layout with them: measure
// lists as the facts write them, and the sets of other classes the facts name.
namespace ShapeFacts {

// The sets of other classes that a sheet's facts name ("<class>/<set>"), read from the charts folder with the
// timing of their classes. Names that are no such file are left out (the fact then fails on them).
void loadOthers(const std::string& chartsDir, const FactSheet& sheet,
                std::map<std::string, std::vector<ChartChecker::Call>>& sets,
                std::map<std::string, ChartChecker::Song>& songs);

// Measures from a measure list as the facts write it (numbers, ranges, or "beats" and beat ranges).
std::vector<int> measuresOf(const std::vector<std::string>& tokens, size_t from);

}  // namespace ShapeFacts
