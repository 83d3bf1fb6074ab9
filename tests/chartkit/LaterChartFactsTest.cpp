/*
 * Runs a table of single-line edits against the chart data on disk. For every row it loads the
 * song's facts.txt and the note sets that sheet calls for, and first checks that the untouched
 * pair gives no failures. It then edits one line, in the sheet or in one set, and checks again. An
 * edited sheet must give exactly one failure, which quotes the new line; an edited set may break
 * several facts, so there only the expected one is searched for. Sheet and sets are read afresh
 * for each row, so no edit reaches the next.
 */
#include <gtest/gtest.h>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactSheet.h"
#include "tests/support/ChartSheets.h"

// The facts of lane runs, steps, measures, hold starts, rates and chord groups (facts/PatternFacts.cpp), and the
// relations of a set with calls of its own, on the sheets of songs 24 to 33: each fails, naming itself,
// when the sheet states one thing more or less, or when one call of the data changes.
namespace {

using rdtest::joined;
using rdtest::kCharts;
using rdtest::readAll;
using rdtest::readSets;
using rdtest::sheetOf;

TEST(LaterChartFacts, FailNamingThemselvesWhenASheetOrItsDataChanges) {
  // The last two fields go together: a row that gives a set must also give the fact, because the
  // loop builds a std::string from it and a null pointer there is undefined behaviour. Rows that
  // leave both out edit facts.txt.
  struct Case {
    const char* cls;
    const char* stated;
    const char* changed;
    const char* set = nullptr;    // the change is to this set's data, not to the sheet,
    const char* named = nullptr;  // and this fact is among the failures
  };
  // The stated text must be a complete line of the file, spelled exactly as it stands there. The
  // first row turns the closing 1:9 of a chordgroups line into 1:8 in the sheet of Music025. The
  // first data row moves "N 3 180.2902" to "N 2 180.2902" in notesSet1.txt of Music028 and expects
  // the untouched underlanes fact to fail.
  const Case cases[] = {
      {"Music025", "chordgroups 4 8:1 6:2 1:9", "chordgroups 4 8:1 6:2 1:8"},
      {"Music026", "holdstarts under 5 9.784616 18.75648 76.02073 134.7629 202.5155",
       "holdstarts under 5 9.784616 18.75648 76.02073 134.7629 203.2577"},
      {"Music026", "holdstarts touch 3 15.50259 150.1176 169.4118", "holdstarts touch 2 15.50259 150.1176 169.4118"},
      {"Music026", "endsecof 4 15.50259 0.5527", "endsecof 4 15.50259 0.5528"},
      {"Music026", "pairendgap 0.25", "pairendgap 0.04"},
      {"Music027", "in 0 39.02041 lanesum 12 35", "in 0 39.02041 lanesum 12 34"},
      {"Music027", "in 412.0207 413.5959 holdstarts under 2", "in 412.0207 413.5959 holdstarts under 3"},
      {"Music028", "lanesteps 23 399 1016 most", "lanesteps 23 400 1016 most"},
      {"Music028", "rates 176 592.8 16 1.4 2.4 1.9", "rates 176 592.8 16 1.4 2.4 1.8"},
      {"Music028", "rate 0 32 0.78", "rate 0 32 0.75"},
      {"Music028", "in 325.4118 329.1765 chordseq 14 23 23 23 23 23 14 23 14",
       "in 325.4118 329.1765 chordseq 14 23 23 23 23 23 23 14 14"},
      {"Music028", "underlanes 1 179.2941 3 4", "underlanes 1 179.2941 4 3"},
      {"Music029", "altruns 6 18 23:16", "altruns 6 18 23:15"},
      {"Music029", "lanerun 253.76 254.72 4 1", "lanerun 253.76 254.4 3 1"},
      {"Music030", "laneruns 3 44", "laneruns 3 43"},
      {"Music030", "lanerunmax 14", "lanerunmax 13"},
      {"Music030", "pattern 36 0.32 0.8 1.28 1.76 2.24 2.72 3.2 3.68",
       "pattern 35 0.32 0.8 1.28 1.76 2.24 2.72 3.2 3.68"},
      {"Music030", "stepcount 0.48 549", "stepcount 0.48 548"},
      {"Music030", "relanedsame notesSet1 4 1 129 0", "relanedsame notesSet1 4 1 128 0"},
      {"Music030", "in 0.1666667 3.166667 relaned notesSet1 4 1 8 0",
       "in 0.1666667 3.166667 relaned notesSet1 4 1 7 0"},
      {"Music032",
       "holdgroup 4.526 6.56 6 11 192.48 208.48 288.96 304.8 320.8 336.64 448.64 464.48 480.32 496.64 625.28 640.8 "
       "656.8",
       "holdgroup 4.526 6.56 7 11 192.48 208.48 288.96 304.8 320.8 336.64 448.64 464.48 480.32 496.64 625.28 640.8 "
       "656.8"},
      {"Music032", "overlapby 0.02 0.08", "overlapby 0.02 0.07"},
      {"Music032", "in 224 512 notesteps 0.48 309 526", "in 224 512 notesteps 0.48 310 526"},
      {"Music033", "undernotes 37 - - 155", "undernotes 37 - - 156"},
      {"Music033", "holdstarts within 5 326.5155 678.1761 692.701 703.3368 738.342",
       "holdstarts within 4 326.5155 678.1761 692.701 703.3368 738.342"},
      {"Music033", "holdsabove 3 30", "holdsabove 3 31"},
      {"Music034", "holdstarts pair 2 258.4615 288.48", "holdstarts pair 1 258.4615"},
      // One call of the data changed.
      {"Music028", "N 3 180.2902", "N 2 180.2902", "notesSet1", "underlanes 1 179.2941 3 4"},
      {"Music030", "N 1 373.2784", "N 2 373.2784", "notesSetEasy", "extra notesSet1 N 1 373.2784"},
      {"Music029", "N 1 254.08", "N 2 254.08", "notesSet1", "lanerun 253.76 254.72 4 1"},
  };
  for (const auto& c : cases) {
    std::string text = readAll(kCharts + "/" + c.cls + "/" + (c.set ? std::string(c.set) + ".txt" : "facts.txt"));
    // The newlines on both sides make this match whole lines only: "pairendgap 0.25" is not found
    // inside a line that begins with "in" or goes on with more digits. A first line, or a last one
    // without a newline, is not found either.
    auto at = text.find("\n" + std::string(c.stated) + "\n");
    ASSERT_NE(at, std::string::npos) << c.cls << ": " << c.stated;
    text.replace(at + 1, std::string(c.stated).size(), c.changed);
    FactSheet sheet = sheetOf(readAll(kCharts + "/" + c.cls + "/facts.txt"));
    auto sets = readSets(sheet);
    // Without this check a fact that already failed could pass for the effect of the edit.
    EXPECT_TRUE(ChartChecker::checkFacts(sheet, sets).empty()) << c.cls;
    if (c.set) {
      std::vector<std::string> unread;
      // Only the map entry is replaced; the sheet stays as stated, so the failures come from the
      // data alone.
      sets[c.set] = ChartChecker::read(text, unread);
      std::string all = joined(ChartChecker::checkFacts(sheet, sets));
      EXPECT_NE(all.find("\"" + std::string(c.named) + "\""), std::string::npos)
          << c.cls << "/" << c.set << " " << c.changed << ":\n"
          << all;
      continue;
    }
    auto problems = ChartChecker::checkFacts(sheetOf(text), sets);
    // Stops the test unless there is exactly one failure, which also keeps the problems[0] below
    // within range.
    ASSERT_EQ(problems.size(), 1u) << c.cls << " " << c.changed << ":\n" << joined(problems);
    EXPECT_NE(problems[0].find("\"" + std::string(c.changed) + "\""), std::string::npos) << problems[0];
  }
}

}  // namespace
