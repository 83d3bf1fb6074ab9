/*
 * Turns the measure lists of facts into plain measure numbers, and gathers the sets of other
 * classes that a sheet's facts name, with each class's timing, so that facts can compare against
 * them.
 */
#include "chartkit/ShapeFacts.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "chartkit/ChartMatch.h"

namespace {
using Call = ChartChecker::Call;
using chartmatch::rangeOf;
}  // namespace

std::vector<int> ShapeFacts::measuresOf(const std::vector<std::string>& tokens, size_t from) {
  std::vector<int> out;
  // Once "beats" is met, it holds for the rest of the list, so plain measures must stand before
  // it.
  bool beats = false;
  for (size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i] == "beats") {
      beats = true;
      continue;
    }
    auto [a, b] = rangeOf(tokens[i]);
    if (beats) {
      // The end is left out here, unlike in measure ranges: beats 8 to 16 give measures 2 and 3.
      for (int m = static_cast<int>(std::lround(a / 4)); m < static_cast<int>(std::lround(b / 4)); ++m)
        out.push_back(m);
    } else {
      for (int m = static_cast<int>(a); m <= static_cast<int>(b); ++m) out.push_back(m);
    }
  }
  return out;
}

void ShapeFacts::loadOthers(const std::string& chartsDir, const FactSheet& sheet,
                            std::map<std::string, std::vector<Call>>& sets,
                            std::map<std::string, ChartChecker::Song>& songs) {
  for (const auto& fs : sheet.sets)
    for (const auto& f : fs.facts)
      for (const auto& a : f.args) {
        auto slash = a.find('/');
        // A set named by several facts, or already in the map, is read only once.
        if (slash == std::string::npos || sets.count(a)) continue;
        std::ifstream data(chartsDir + "/" + a + ".txt", std::ios::binary);
        FactSheet other;
        std::string error;
        std::string cls = a.substr(0, slash);
        // Nothing is added to either map unless both the chart file opens and its class's sheet
        // loads.
        if (!data || !FactSheet::load(chartsDir + "/" + cls + "/facts.txt", other, error)) continue;
        std::stringstream ss;
        ss << data.rdbuf();
        std::vector<std::string> problems;
        sets[a] = ChartChecker::read(ss.str(), problems);
        songs[cls] = {other.bpm, other.offset, other.length};
      }
}
