#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactSheet.h"
#include "tests/support/ChartSheets.h"

// The set relation facts (facts/SetRelations.cpp) on two small sets: "easy" made from "hard" with notes moved near,
// relaned, left out, and a hold kept as a tap on its head.
namespace {

// Measure by measure: 0 the same; 1 relaned on the same beats; 2 a hold kept as a tap on its head, a tap left
// out; 3 moved near on 4 rows from 16; 4 one tap 0.24 late, one dropped with an extra 0.26 away; 5 a dropped
// tap with an extra 0.14 away; 6 an extra nearer to the second of two dropped taps; 7 empty here. Beats of
// measures 4 to 6 leave the row grid where a distance needs it.
const char* const kHard =
    "N 1 0\nN 2 1\nN 3 2\nN 4 3\n"
    "N 1 4.8\nN 2 5.6\n"
    "B 2 8.8\nE 2 9.6\nN 3 10.4\nN 1 11.2\n"
    "N 1 12.70588\nN 2 13.41177\n"
    "N 1 16.16\nN 4 17.12\n"
    "N 2 20.8\n"
    "N 1 24.8\nN 4 24.96\n"
    "N 3 28.8\n";
const char* const kEasy =
    "N 1 0\nN 2 1\nN 3 2\nN 4 3\n"
    "N 3 4.8\nN 4 5.6\n"
    "N 2 8.8\nN 1 11.2\n"
    "N 1 12.8\nN 3 13.6\n"
    "N 1 16.4\nN 4 17.38\n"
    "N 2 20.94118\n"
    "N 3 24.9\n";

const char* const kFacts[] = {
    "notesby hard 6 2 5 1",  "nocounterpart hard 4 1 0 2 1", "nocounterpart hard 4 - - - -",
    "lanefate hard 1 1 2 1", "lanefate hard 2 1 2 0",        "lanefate hard 3 0 0 2",
    "lanefate hard 4 0 1 1", "measuresby hard 1 1 2 4 1",
};

std::string sheetText(const std::vector<std::string>& facts) {
  std::string s =
      "song Test99 bpm 120 offset 0 length 600\n"
      "set hard\n"
      "set easy\n"
      "dropped hard B 2 8.8\n"
      "dropped hard E 2 9.6\n"
      "dropped hard N 3 10.4\n"
      "dropped hard N 4 17.12\n"
      "dropped hard N 2 20.8\n"
      "dropped hard N 1 24.8\n"
      "dropped hard N 4 24.96\n"
      "dropped hard N 3 28.8\n"
      "extra hard N 2 8.8\n"
      "extra hard N 4 17.38\n"
      "extra hard N 2 20.94118\n"
      "extra hard N 3 24.9\n";
  for (const auto& f : facts) s += f + "\n";
  return s;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The failures of checking the sheet, with `from` written `to` in the easy set and its sheet lines.
std::vector<std::string> problemsOf(std::string sheet, const std::string& from = "", const std::string& to = "") {
  std::string easy = kEasy;
  if (!from.empty()) {
    replaceAll(sheet, from, to);
    replaceAll(easy, from, to);
  }
  FactSheet fs;
  std::string error;
  EXPECT_TRUE(FactSheet::parse(sheet, fs, error)) << error;
  std::vector<std::string> unread;
  std::map<std::string, std::vector<ChartChecker::Call>> sets = {{"hard", ChartChecker::read(kHard, unread)},
                                                                 {"easy", ChartChecker::read(easy, unread)}};
  sets["bare"] = sets["easy"];
  EXPECT_TRUE(unread.empty());
  return ChartChecker::checkFacts(fs, sets);
}

using rdtest::joined;

std::vector<std::string> all() { return {std::begin(kFacts), std::end(kFacts)}; }

TEST(ChartSetRelations, HoldAsStatedAndFailWhenOneCountIsOffByOne) {
  EXPECT_EQ(joined(problemsOf(sheetText(all()))), "");
  for (const std::string fact : kFacts) {
    std::vector<std::string> w;
    for (size_t p = 0, q; p < fact.size(); p = q + 1) {
      q = std::min(fact.find(' ', p), fact.size());
      w.push_back(fact.substr(p, q - p));
    }
    for (size_t i = fact.rfind("lanefate", 0) == 0 ? 3 : 2; i < w.size(); ++i) {
      if (w[i] == "-") continue;
      for (int by : {-1, 1}) {
        int n = std::stoi(w[i]) + by;
        if (n < 0) continue;
        std::string changed;
        for (size_t j = 0; j < w.size(); ++j) changed += (j ? " " : "") + (j == i ? std::to_string(n) : w[j]);
        auto problems = problemsOf(sheetText({changed}));
        ASSERT_EQ(problems.size(), 1u) << changed << ":\n" << joined(problems);
        EXPECT_NE(problems[0].find("\"" + changed + "\""), std::string::npos) << problems[0];
      }
    }
  }
}

// Each failure says what the set holds, or why the fact cannot be read.
TEST(ChartSetRelations, FailuresSayWhatTheSetsHold) {
  struct Case {
    const char* fact;
    const char* says;  // empty: the fact holds
  };
  const Case cases[] = {
      {"notesby hard 6 2 5 2", "the notes fall 6 same, 2 on another lane, 5 near, 1 far"},
      {"nocounterpart hard 4 1 0 2 2", "4 notes there have no counterpart, lanes 1 0 2 1"},
      {"nocounterpart hard 4 1 - 2 -", ""},
      {"nocounterpart hard 4 1 - 1 -", "4 notes there have no counterpart"},
      {"lanefate hard 2 1 2 1", "lane 2: 1 on the same beat, 2 near, 0 left out"},
      {"measuresby hard 1 1 2 4 0", "the measures: 1 identical, 1 by lanes, 2 left out, 4 differ, 1 of them coarser"},
      {"notesby none 6 2 5 1", "no such set"},
      {"lanefate", "no such set"},
      {"nocounterpart none 4 1 0 2 1", "no such set"},
      {"measuresby none 1 1 2 4 1", "no such set"},
      {"notesby hard 6 2 5", "needs 5 arguments"},
      {"measuresby hard 1 1 2 4 1 0", "needs 6 arguments"},
      {"notesby hard 6 2 five 1", "\"five\" is not a count"},
      {"nocounterpart hard - 1 0 2 1", "\"-\" is not a count"},
      {"lanefate hard 5 0 0 0", "\"5\" is not a lane"},
      {"lanefate hard - 0 0 0", "\"-\" is not a lane"},
      {"measuresby hard 1 1 2 4 -1", "\"-1\" is not a count"},
      // Without its dropped and extra facts the set does not pair call for call; notesby and measuresby need no
      // pairing.
      {"set bare\nnocounterpart hard 4 1 0 2 1", "the sets do not pair"},
      {"set bare\nlanefate hard 1 1 2 1", "the sets do not pair"},
      {"set bare\nnotesby hard 6 2 5 1\nmeasuresby hard 1 1 2 4 1", ""},
  };
  for (const auto& c : cases) {
    auto problems = problemsOf(sheetText({c.fact}));
    if (!*c.says) {
      EXPECT_EQ(joined(problems), "") << c.fact;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.fact << ":\n" << joined(problems);
    EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
  }
}

// Calls moved in the easy set: the limits of near (0.24) and of a counterpart (0.25), and a hold's end not
// taken for a note. Exactly the facts named fail.
TEST(ChartSetRelations, NearFarAndCounterpartLimits) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> failing;
    const char* says = "";  // and the failures say this
  };
  const Case cases[] = {
      // A paired tap 0.245 and 0.25 from its note is neither near nor far; 0.24 (as stated) is near.
      {"N 1 16.4", "N 1 16.405", {"notesby hard 6 2 5 1", "lanefate hard 1 1 2 1"}, "0.2450008 beats from the"},
      {"N 1 16.4", "N 1 16.41", {"notesby hard 6 2 5 1", "lanefate hard 1 1 2 1"}, "4 near, 1 far, line 11 lies 0.25"},
      // An extra tap 0.25 from a dropped note is still its counterpart, but not a near one; at 0.26 it is none.
      {"N 2 20.94118",
       "N 2 21.05",
       {"notesby hard 6 2 5 1", "lanefate hard 2 1 2 0"},
       "1 near, 0 left out, its note on line 15 has its counterpart 0.25 beats away"},
      {"N 2 20.94118",
       "N 2 21.06",
       {"notesby hard 6 2 5 1", "nocounterpart hard 4 1 0 2 1", "nocounterpart hard 4 - - - -",
        "lanefate hard 2 1 2 0"}},
      // The extra nearer to the first of the two dropped taps takes it instead.
      {"N 3 24.9", "N 3 24.85", {"nocounterpart hard 4 1 0 2 1", "lanefate hard 1 1 2 1", "lanefate hard 4 0 1 1"}},
      // The hold kept as a tap on its end: its head loses its counterpart, the end is no note to be near to;
      // the measure's beats are still among the hard set's.
      {"N 2 8.8",
       "N 2 9.6",
       {"notesby hard 6 2 5 1", "nocounterpart hard 4 1 0 2 1", "nocounterpart hard 4 - - - -",
        "lanefate hard 2 1 2 0"}},
      // One relaned tap back on its lane: the measure is still one of lanes, the note now the same.
      {"N 4 5.6", "N 2 5.6", {"notesby hard 6 2 5 1", "lanefate hard 2 1 2 0"}},
  };
  for (const auto& c : cases) {
    auto problems = problemsOf(sheetText(all()), c.from, c.to);
    std::string got, want;
    for (const auto& p : problems) {
      auto at = p.find('"');
      got += p.substr(at, p.find('"', at + 1) - at + 1);
    }
    for (const auto& f : c.failing) want += "\"" + f + "\"";
    EXPECT_EQ(got, want) << c.from << " -> " << c.to << ":\n" << joined(problems);
    EXPECT_NE(joined(problems).find(c.says), std::string::npos) << joined(problems);
  }
}

}  // namespace
