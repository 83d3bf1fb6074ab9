#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactSheet.h"
#include "tests/support/Fixtures.h"

// Readers of the stored fact sheets and note sets, for the chart tests. Header only: the chart kit is linked
// by its own tests, not by every test program.
namespace rdtest {

inline const std::string kCharts = RD_SOURCE_DIR "/assets/charts";

// The lines of a list, each ended by a newline: a list of problems shown whole in a failure.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A sheet's text parsed; the test fails, naming `what`, when it does not parse.
inline FactSheet sheetOf(const std::string& text, const std::string& what = "") {
  FactSheet sheet;
  std::string error;
  EXPECT_TRUE(FactSheet::parse(text, sheet, error)) << what << (what.empty() ? "" : ": ") << error;
  return sheet;
}

// The sets of a sheet's class as the checker reads them from their files; the test fails on a line it cannot
// read.
inline std::map<std::string, std::vector<ChartChecker::Call>> readSets(const FactSheet& sheet) {
  std::map<std::string, std::vector<ChartChecker::Call>> sets;
  for (const auto& fs : sheet.sets) {
    std::vector<std::string> problems;
    sets[fs.name] = ChartChecker::read(readAll(kCharts + "/" + sheet.chartClass + "/" + fs.name + ".txt"), problems);
    EXPECT_TRUE(problems.empty()) << sheet.chartClass << "/" << fs.name << "\n" << joined(problems);
  }
  return sets;
}

}  // namespace rdtest
