/*
 * Tests the fact checker by breaking one thing at a time, and the composer by building a set and
 * feeding it back to the checker. The sheet tests first require a committed sheet to pass on its
 * own data, then change either one line of the sheet or one line of a set's text and look for the
 * quoted fact among the problems. Because the unchanged pair passed, a later problem can be put
 * down to that one change. Edits go through one helper that reports a missing line, so a table row
 * cannot quietly test an unchanged text. The tests share no mutable state, and number matching is
 * tested without any sheet.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartGenerator.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/FactSheet.h"
#include "tests/support/ChartSheets.h"

// The trait facts (facts/TraitFacts.cpp) on the sheets of songs 15 to 23, and the composer on a sheet of its own.
namespace {

using rdtest::joined;
using rdtest::kCharts;
using rdtest::readAll;
using rdtest::readSets;
using rdtest::sheetOf;

// Replaces the whole line `from` of a text with `to`.
bool replaceLine(std::string& text, const std::string& from, const std::string& to) {
  // The newlines on both sides force a whole-line match: "altmax 11" is not found inside "altmax
  // 110" or behind an "in" prefix. It follows that the first line of a text, or a last line
  // without a newline, cannot be replaced, and that of two equal lines the first one changes.
  auto at = text.find("\n" + from + "\n");
  if (at == std::string::npos) return false;
  // Skips the leading newline and replaces just the line's own characters, so both line breaks
  // stay and the line count is the same.
  text.replace(at + 1, from.size(), to);
  return true;
}

// A sheet of two measures: eight taps alternating lanes 1 and 2 on the rows of four.
const char* const kSmall =
    "song Test01 bpm 120 offset 0 length 60\n"
    "set notesSet1\n"
    "calls 8\n"
    "taps 8\n"
    "holds 0\n"
    "notes 8\n"
    "first N 1 0\n"
    "last N 2 7.2\n"
    "lanes 4 4 0 0\n"
    "heads 0 0 0 0\n"
    "alternate 1 2\n"
    "steprange 0.8 1.8\n"
    "topsteps 7 6 1 0.8\n"
    "plan compose\n"
    "plan seed 1\n"
    "plan tries 3\n"
    "plan rows 0 8 4\n"
    "plan fill 0 7.2 6\n"
    "plan alt 0 7.2 1 2\n";

}  // namespace

// Each fact holds on its committed sheet; stated otherwise, it is the one fact that fails, and it is named.
TEST(ChartTraits, FailsNamingTheFactWhenASheetStatesItOtherwise) {
  struct Case {
    // Directory under kCharts that holds the sheet and its sets; also the key under which the
    // parsed data is kept for later rows.
    const char* cls;
    // Must equal a line of facts.txt to the character, spacing and digits included, so an edit to
    // a committed sheet needs the same edit here.
    const char* stated;
    const char* changed;
  };
  // clang-format off
  const Case cases[] = {
      {"Music019", "added notesSet1 0.5 233 1 55", "added notesSet1 0.5 233 1 56"},
      {"Music019", "in 32 96 added notesSet1 0.5 1+ - -", "in 32 96 added notesSet1 0.5 - 1+ -"},
      {"Music016", "in 1.8125 7.764706 alternate 2 1", "in 1.8125 7.764706 alternate 2 2"},
      {"Music021", "altmax 11", "altmax 12"},
      {"Music020", "altrun 33.41177 36.47059 11 4 3", "altrun 33.41177 36.47059 11 4 4"},
      {"Music020", "altshare 4 0.3333", "altshare 4 0.5"},
      {"Music019", "beatshift notesSet1 525 5:0.085:0.353 5:0.065:0.163", "beatshift notesSet1 526 5:0.085:0.353 5:0.065:0.163"},
      {"Music016", "beattime 16 8.086", "beattime 16 8.087"},
      {"Music016", "in 16 268 between notesSet2 222 147", "in 16 268 between notesSet2 222 148"},
      {"Music020", "busiest 16 59 245.6471 261.4118", "busiest 16 59 245.6471 261.4117"},
      {"Music016", "chordat 295.2941 24", "chordat 295.2941 25"},
      {"Music020", "nolane4 chordat 261.4118 1", "nolane4 chordat 261.4118 2"},
      {"Music016", "chordsets 14+23:17 24:1", "chordsets 23:17 24:1"},
      {"Music018", "in 352.4445 360.4445 chordsets 14:7 23:6", "in 352.4445 360.4445 chordsets 14:8 23:5"},
      {"Music018", "nolane4 chordsets 23:21 13:7", "nolane4 chordsets 23:20 13:8"},
      {"Music019", "covers notesSet1 522 13 0.5", "covers notesSet1 522 14 0.5"},
      {"Music019", "in 52 56 covers notesSet1 0 - 0.5", "in 52 56 covers notesSet1 1 - 0.5"},
      {"Music017", "crossing 1.6", "crossing 1.7"},
      {"Music021", "duration 0.7059 0.35", "duration 0.7059 0.36"},
      {"Music017", "in 360 393 headsteps 15.5 16.5 within", "in 360 393 headsteps 15.5 15.9 within"},
      {"Music024", "holdmedian 3.088", "holdmedian 3.089"},
      {"Music016", "in 150.6667 178.0619 holdorder 2 3 4 1 3 2 3 2 1 4", "in 150.6667 178.0619 holdorder 2 3 4 1 3 2 3 2 1 5"},
      {"Music024", "holdsover 4 14", "holdsover 4 15"},
      {"Music016", "in 150.6667 178.0619 holdsteps 0.06 0.37 1.805", "in 150.6667 178.0619 holdsteps 0.06 0.37 1.806"},
      {"Music024", "holdsunder 1 4", "holdsunder 1 5"},
      {"Music017", "in 331.3 460 keptruns notesSet1 8 12 7.5 8.5 336.8 459.2", "in 331.3 460 keptruns notesSet1 9 12 7.5 8.5 336.8 459.2"},
      {"Music019", "kinddiff notesSet1 1", "kinddiff notesSet1 2"},
      {"Music019", "lanemoves notesSet1 4:1:56 4:2:28 4:3:21", "lanemoves notesSet1 4:1:57 4:2:27 4:3:21"},
      {"Music017", "longholds 11 3.901 5.756 1.56 2.3", "longholds 11 3.901 5.756 1.56 2.4"},
      {"Music018", "missing notesSet1 0.5 2 9", "missing notesSet1 0.5 0 0"},
      {"Music020", "in 245.6471 261.4118 moststeps 0.2353 0.16", "in 245.6471 261.4118 moststeps 0.2353 0.17"},
      {"Music017", "moststeps 0.8 0.32", "moststeps 0.8 0.33"},
      {"Music016", "in 16 330 nearby notesSet2 52 0.3", "in 16 330 nearby notesSet2 52 0.2"},
      {"Music019", "noterow -5 N - 460.4706", "noterow -5 N - 460.4707"},
      {"Music017", "offsets 418 0.8 1.6 2.4 3.2", "offsets 418 0.8 1.6 2.4 3.3"},
      {"Music018", "ownnotes notesSet1 179 1", "ownnotes notesSet1 179 2"},
      {"Music016", "pause 2.373 178.5155:180.8889", "pause 2.374 178.5155:180.8889"},
      {"Music019", "pauseat 128.4706 136.2353 7.7647 3.76", "pauseat 128.4706 136.2353 7.7647 3.77"},
      {"Music016", "pausesec 1.19", "pausesec 1.20"},
      {"Music020", "repeatat 26.35294 28.23529 8", "repeatat 26.35294 28.23529 9"},
      {"Music016", "in 1 16 repeats notesSet2 0", "in 1 16 repeats notesSet2 1"},
      {"Music017", "repeats notesSet1 204", "repeats notesSet1 205"},
      {"Music016", "run B 3 65.06123 B 2 65.30612 E 3 65.87755 E 2 66.12245", "run B 3 65.06123 B 2 65.30612 E 3 65.87755 E 2 66.12246"},
      {"Music017", "in 331.3 481 sameholds notesSet1 1", "in 331.3 481 sameholds notesSet1 2"},
      {"Music016", "sameholds notesSet2 20", "sameholds notesSet2 21"},
      {"Music018", "samenotes notesSet1 438", "samenotes notesSet1 439"},
      {"Music023", "shortholds 2 0.2694 0.2695", "shortholds 2 0.2694 0.2696"},
      {"Music021", "in 2 23.2 steprange 1.5 3.6", "in 2 23.2 steprange 1.5 3.7"},
      {"Music016", "timeleft 322.7077 1.56", "timeleft 322.7077 1.57"},
      {"Music021", "in 25.77778 342.8235 topsteps - - 0.7059", "in 25.77778 342.8235 topsteps - - 0.8"},
      {"Music017", "topsteps 502 306 0.8", "topsteps 502 306 0.9"},
      {"Music018", "touch 0", "touch 1"},
      {"Music017", "under 3 344.4706 4", "under 3 344.4706 5"},
      {"Music022", "in 0 31.55556 underalt mostly", "in 0 31.55556 underalt 0"},
      {"Music022", "in 0 31.55556 underholds 7 - - -", "in 0 31.55556 underholds 8 - - -"},
      {"Music017", "underholds 11 4 6 -", "underholds 11 4 7 -"},
      {"Music023", "uniqueruns 12", "uniqueruns 7"},
      {"Music017", "windows 0 480.4706 32 32 38", "windows 0 480.4706 32 32 39"},
  };
  // clang-format on
  std::map<std::string, std::pair<FactSheet, std::map<std::string, std::vector<ChartChecker::Call>>>> classes;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + ": " + c.changed);
    // Read afresh for each row, so the change made by one row does not carry over into the next
    // one of the same class.
    std::string text = readAll(kCharts + "/" + c.cls + "/facts.txt");
    // The first row of a class reads the sets and checks the unchanged sheet; later rows reuse the
    // data. Rows of one class need not be adjacent for this.
    if (!classes.count(c.cls)) {
      FactSheet sheet = sheetOf(text);
      auto sets = readSets(sheet);
      EXPECT_TRUE(ChartChecker::checkFacts(sheet, sets).empty());
      classes[c.cls] = {sheet, sets};
    }
    // A stale row ends the whole test here, leaving the rows after it unrun.
    ASSERT_TRUE(replaceLine(text, c.stated, c.changed)) << c.stated;
    // The changed sheet is checked against the data read for the unchanged one, so the sheet's
    // line is the sole difference.
    auto problems = ChartChecker::checkFacts(sheetOf(text), classes[c.cls].second);
    // Exactly one problem is wanted: none means the fact accepts a wrong value, two or more mean
    // the change disturbed another fact. It has to be an ASSERT, as the next line indexes
    // problems[0].
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    // The quotes are part of the search, so the problem must cite the full line: a message about
    // "altmax 120" would not pass for "altmax 12".
    EXPECT_NE(problems[0].find("\"" + std::string(c.changed) + "\""), std::string::npos) << problems[0];
  }
}

// A relation to another set fails, named, when one call of the set's data changes.
TEST(ChartTraits, FailsNamingTheRelationWhenTheDataChangeByOneCall) {
  struct Case {
    const char* cls;
    // Both the key in the map of sets and the name of the text file that is edited.
    const char* set;
    const char* stated;
    const char* changed;
    // The sheet line expected to fail. It stands in the sheet unchanged, unlike in the test above
    // where the edited line itself is named.
    const char* named;
  };
  // The first row takes a note away; the others alter one part of a call: its lane (2 to 1), its
  // kind (N to B) or its time (80.47059 to 80.8).
  const Case cases[] = {
      {"Music019", "notesSetEasy", "N 2 33.88235", "# left out", "follows notesSet1"},
      {"Music019", "notesSetEasy", "N 2 33.88235", "N 1 33.88235", "lanemoves notesSet1 4:1:56 4:2:28 4:3:21"},
      {"Music019", "notesSetEasy", "N 2 33.88235", "B 2 33.88235", "kinddiff notesSet1 1"},
      {"Music019", "notesSetEasy", "N 3 80.47059", "N 3 80.8", "samechords notesSet1"},
      {"Music018", "notesSet2", "N 1 240.4444", "N 2 240.4444", "in 232 292 same notesSet1"},
      {"Music017", "notesSet2", "N 2 338.4", "N 3 338.4", "in 331.3 460 keptruns notesSet1 8 12 7.5 8.5 336.8 459.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "/" + c.set + ": " + c.changed);
    FactSheet sheet = sheetOf(readAll(kCharts + "/" + c.cls + "/facts.txt"));
    // Read again in each row, because the row overwrites one of the sets further down.
    auto sets = readSets(sheet);
    EXPECT_TRUE(ChartChecker::checkFacts(sheet, sets).empty());
    std::string text = readAll(kCharts + "/" + c.cls + "/" + c.set + ".txt");
    ASSERT_TRUE(replaceLine(text, c.stated, c.changed)) << c.stated;
    std::vector<std::string> unread;
    // Replaces the edited set alone. The set it is compared with keeps its committed calls, which
    // is what makes the relation fail.
    sets[c.set] = ChartChecker::read(text, unread);
    std::string all = joined(ChartChecker::checkFacts(sheet, sets));
    // Searches all problems joined together and sets no count, since one changed call may break
    // other facts of the sheet as well.
    EXPECT_NE(all.find("\"" + std::string(c.named) + "\""), std::string::npos) << all;
  }
}

// A stated number matches at its own digits, read directly or off the value's seven-digit form rounded half up.
TEST(ChartTraits, StatedNumbersMatchAtTheirDigits) {
  // The stated text sets the precision: at three decimals 1.8421 gives 1.842, while 1.8426 in the
  // next line gives 1.843.
  EXPECT_TRUE(chartmatch::matchesStated(1.8421, "1.842"));
  EXPECT_FALSE(chartmatch::matchesStated(1.8426, "1.842"));
  EXPECT_TRUE(chartmatch::matchesStated(223.9025, "223.903"));  // 223.9025 reads 223.902 directly
  // Falls short both ways: 223.9024 has seven digits already, and rounding it half up still gives
  // 223.902.
  EXPECT_FALSE(chartmatch::matchesStated(223.9024, "223.903"));
  // The same value matches 0.7 at one decimal and 0.71 at two, so a sheet may state fewer digits.
  // 0.7049 rounds to 0.70 and so misses 0.71.
  EXPECT_TRUE(chartmatch::matchesStated(0.7059, "0.7"));
  EXPECT_TRUE(chartmatch::matchesStated(0.7059, "0.71"));
  EXPECT_FALSE(chartmatch::matchesStated(0.7049, "0.71"));
  EXPECT_TRUE(chartmatch::matchesStated(-2.5, "-2.5"));
  // Text that is not a number matches no value here, and gives false instead of an error.
  EXPECT_FALSE(chartmatch::matchesStated(2.5, "x"));
  // Significant digits are counted, not decimals: the zeros before the 3 do not count, the one
  // inside 305 does.
  EXPECT_EQ(chartmatch::digitsOf("0.0305"), 3);
  EXPECT_EQ(chartmatch::digitsOf("480.4706"), 7);
}

// The composer lays a small set to its facts and its plan, and names the plan line or the fact it cannot keep.
TEST(ChartCompose, BuildsASetToItsFactsAndNamesWhatItCannotLay) {
  FactSheet sheet = sheetOf(kSmall);
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  ASSERT_EQ(texts.size(), 1u);
  const std::string& text = texts["notesSet1"];
  // The two named notes, at 0 and 7.2, and the fill of six make the eight taps. The steps are 1,
  // 1, 1, 1.8, 0.8, 0.8 and 0.8, which just fits "steprange 0.8 1.8". A change in how the composer
  // picks rows or lanes shows up here first.
  EXPECT_NE(text.find("\nN 1 0\nN 2 1\nN 1 2\nN 2 3\nN 1 4.8\nN 2 5.6\nN 1 6.4\nN 2 7.2\n"), std::string::npos) << text;
  std::vector<std::string> unread;
  std::map<std::string, std::vector<ChartChecker::Call>> sets = {{"notesSet1", ChartChecker::read(text, unread)}};
  EXPECT_TRUE(unread.empty());
  // Reads the composed text back and lets the checker judge it, so the result does not rest on the
  // composer's own word.
  EXPECT_TRUE(ChartChecker::checkFacts(sheet, sets).empty());
  std::map<std::string, std::string> again;
  ASSERT_TRUE(ChartGenerator::generate(sheet, again, error)) << error;
  // The same sheet must give the same text again. The stepfill row below relies on this too, as it
  // compares its result with this text.
  EXPECT_EQ(again, texts);

  struct Case {
    const char* stated;
    const char* changed;
    // Part of the expected error; an empty string marks a change that must still build.
    const char* says;
  } cases[] = {
      {"plan fill 0 7.2 6", "plan fill 0 7.2 7", "too few free rows for \"plan fill 0 7.2 7\""},
      {"plan fill 0 7.2 6", "plan stepfill 0 7.2 1 n 6", ""},
      {"plan fill 0 7.2 6", "plan stepfill 0 7.2 2 n 6", "stepfill: 3 taps, fewer than 6"},
      {"plan fill 0 7.2 6", "plan stepfill 0 7.2 x n 6", "stepfill: a bad pattern in \"plan stepfill 0 7.2 x n 6\""},
      {"plan alt 0 7.2 1 2", "plan alt 0 7.2 2 1", "the alternation of plan alt 0 7.2 2 1 meets a named note"},
      {"steprange 0.8 1.8", "steprange 0.8 1", "\"steprange 0.8 1\": the steps run from"},
  };
  // Six free rows remain between the named notes, so a fill of 7 fails. Pattern 1 reaches all six,
  // pattern 2 just three. Starting the alternation on lane 2 clashes with "first N 1 0", and an
  // upper step of 1 rules out the 1.8 seen above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    std::string changed = kSmall;
    ASSERT_TRUE(replaceLine(changed, c.stated, c.changed));
    std::map<std::string, std::string> out;
    // The string is shared by all rows, so without this an earlier row's message could satisfy the
    // search below.
    error.clear();
    bool built = ChartGenerator::generate(sheetOf(changed), out, error);
    if (!*c.says) {
      EXPECT_TRUE(built) << error;
      // A stepfill over every row has to give the very same set as the plain fill, not merely a
      // valid one.
      EXPECT_EQ(out, texts);
      continue;
    }
    EXPECT_FALSE(built);
    // A substring is enough, which lets the steprange row leave out the numbers that follow "run
    // from".
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}
