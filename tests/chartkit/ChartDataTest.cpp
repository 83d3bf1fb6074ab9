#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartGenerator.h"
#include "chartkit/FactSheet.h"
#include "charts/NoteSets.h"
#include "gameplay/ParseSmFile.h"

namespace {

const std::string kCharts = RD_SOURCE_DIR "/assets/charts";
const char* const kClasses[] = {"Music001_new", "Music001", "Music002", "Music003", "Music004", "Music005", "Music035",
                                "Music036",     "Music037", "Music043", "Music047", "Music049", "Music050"};

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The sets of a class as the checker reads them from their files.
std::map<std::string, std::vector<ChartChecker::Call>> readSets(const FactSheet& sheet) {
  std::map<std::string, std::vector<ChartChecker::Call>> sets;
  for (const auto& fs : sheet.sets) {
    std::vector<std::string> problems;
    sets[fs.name] = ChartChecker::read(readAll(kCharts + "/" + sheet.chartClass + "/" + fs.name + ".txt"), problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
  }
  return sets;
}

FactSheet sheetOf(const std::string& cls, const std::string& text) {
  FactSheet sheet;
  std::string error;
  EXPECT_TRUE(FactSheet::parse(text, sheet, error)) << cls << ": " << error;
  return sheet;
}

}  // namespace

TEST(ChartData, EveryFactAndRuleHoldsOnTheCommittedSets) {
  for (const char* cls : kClasses) {
    auto problems = ChartChecker::checkClass(kCharts, cls);
    EXPECT_TRUE(problems.empty()) << cls << ":\n" << joined(problems);
  }
}

TEST(ChartData, GeneratorReproducesTheCommittedSetsByteForByte) {
  for (const char* cls : kClasses) {
    // Read from its file, so a set laid out against another class's finds that class's data.
    FactSheet sheet;
    std::string error;
    ASSERT_TRUE(FactSheet::load(kCharts + "/" + cls + "/facts.txt", sheet, error)) << cls << ": " << error;
    std::map<std::string, std::string> texts;
    ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
    size_t own = std::count_if(sheet.sets.begin(), sheet.sets.end(), [](const FactSet& fs) { return fs.data.empty(); });
    ASSERT_EQ(texts.size(), own) << cls;
    for (const auto& [set, text] : texts)
      EXPECT_EQ(text, readAll(kCharts + "/" + cls + "/" + set + ".txt")) << cls << "/" << set;
  }
}

TEST(ChartData, TheLoaderReadsTheCommittedSets) {
  NoteSets::clearCache();
  const auto& calls = NoteSets::get("Music002", "notesSet1");
  ASSERT_EQ(calls.size(), 518u);
  EXPECT_EQ(calls.front().kind, ChartCall::Note);
  EXPECT_EQ(calls.front().lane, 1);
  EXPECT_EQ(calls.front().beat, 0.0f);
  EXPECT_EQ(calls.back().beat, 469.6f);
  const auto& hold = NoteSets::get("Music001_new", "notesSet1");
  ASSERT_GE(hold.size(), 2u);
  EXPECT_EQ(hold[0].kind, ChartCall::HoldBegin);
  EXPECT_EQ(hold[1].kind, ChartCall::HoldEnd);
  EXPECT_EQ(hold[1].beat, 2.166667f);
}

// A sheet that states one note more or less than the data hold (or one note elsewhere) fails on that fact; a
// set made from another fails on the relation when one of its calls is moved or put on another lane.
TEST(ChartChecker, FailsNamingTheFactWhenASheetChangesByOneNote) {
  struct Case {
    const char* cls;
    const char* stated;
    const char* changed;
    const char* set = nullptr;    // the change is to this set's data, not to the sheet,
    const char* named = nullptr;  // and this relation fact is among the failures
  };
  const Case cases[] = {
      {"Music001_new", "lanes 143 145 113 1", "lanes 143 145 112 1"},
      {"Music001_new", "inside 17", "inside 18"},
      {"Music001_new", "endonheads 5", "endonheads 4"},
      {"Music001", "calls 785", "calls 786"},
      {"Music002", "chords 77", "chords 76"},
      {"Music002", "notebeats 441", "notebeats 440"},
      {"Music002", "row -1 N 3 469.6", "row -1 N 2 469.6"},
      {"Music003", "taplanes 100 115 117 0", "taplanes 100 116 116 0"},
      {"Music003", "heads 7 13 12 9", "heads 7 13 11 10"},
      {"Music004", "insidetaps 29", "insidetaps 30"},
      {"Music004", "taps 697", "taps 696"},
      {"Music005", "shared notesSet1 169", "shared notesSet1 170"},
      {"Music005", "notes3 402", "notes3 403"},
      {"Music005", "lanebeats notesSet1 4", "lanebeats notesSet1 3"},
      {"Music001_new", "samebeat notesSet1 381 0.06", "samebeat notesSet1 382 0.06"},
      {"Music001_new", "otherlane notesSet1 90", "otherlane notesSet1 89"},
      {"Music003", "relaned notesSet1 4 3 13 4", "relaned notesSet1 4 3 12 4"},
      {"Music003", "later notesSet1 19 10 3 6 0.0025 0.2462", "later notesSet1 20 10 3 7 0.0025 0.2462"},
      {"Music003", "laterin notesSet1 24-28 57-72 224-234 289-291 332-336",
       "laterin notesSet1 24-28 57-72 224-234 290-291 332-336"},
      // One call of a derived set changed in its data.
      {"Music001_new", "N 1 7.274611", "N 2 7.274611", "notesSet2", "otherlane notesSet1 90"},
      {"Music001_new", "N 1 7.398964", "N 1 7.419689", "notesSet2", "samebeat notesSet1 381 0.06"},
      {"Music001_new", "N 1 7.564767", "B 1 7.564767", "notesSet2", "kindorder notesSet1"},
      {"Music003", "N 1 6.4", "N 2 6.4", "notesSetEasy", "relaned notesSet1 4 1 36 3"},
      {"Music003", "N 3 4.8", "N 2 4.8", "notesSetEasy", "callfor notesSet1"},
      {"Music003", "N 3 9.6", "N 3 9.2", "notesSetEasy", "callfor notesSet1"},
      {"Music003", "N 3 9.6", "N 3 10.4", "notesSetEasy", "later notesSet1 19 10 3 6 0.0025 0.2462"},
  };
  for (const auto& c : cases) {
    std::string text = readAll(kCharts + "/" + c.cls + "/" + (c.set ? std::string(c.set) + ".txt" : "facts.txt"));
    auto at = text.find("\n" + std::string(c.stated) + "\n");
    ASSERT_NE(at, std::string::npos) << c.cls << ": " << c.stated;
    text.replace(at + 1, std::string(c.stated).size(), c.changed);
    FactSheet sheet = sheetOf(c.cls, readAll(kCharts + "/" + c.cls + "/facts.txt"));
    auto sets = readSets(sheet);
    EXPECT_TRUE(ChartChecker::checkFacts(sheet, sets).empty()) << c.cls;
    if (c.set) {
      std::vector<std::string> unread;
      sets[c.set] = ChartChecker::read(text, unread);
      std::string all = joined(ChartChecker::checkFacts(sheet, sets));
      EXPECT_NE(all.find("\"" + std::string(c.named) + "\""), std::string::npos)
          << c.cls << "/" << c.set << " " << c.changed << ":\n"
          << all;
      continue;
    }
    auto problems = ChartChecker::checkFacts(sheetOf(c.cls, text), sets);
    ASSERT_EQ(problems.size(), 1u) << c.cls << " " << c.changed << ":\n" << joined(problems);
    EXPECT_NE(problems[0].find("\"" + std::string(c.changed) + "\""), std::string::npos) << problems[0];
  }
}

// Data that lose one tap fail on every count the tap was part of, each named.
TEST(ChartChecker, FailsNamingTheFactsWhenTheDataLoseOneNote) {
  FactSheet sheet = sheetOf("Music002", readAll(kCharts + "/Music002/facts.txt"));
  auto sets = readSets(sheet);
  auto& calls = sets["notesSet1"];
  // Beat 5.6 carries the single lane-2 tap of row 6.
  calls.erase(calls.begin() + 5);
  std::string all = joined(ChartChecker::checkFacts(sheet, sets));
  for (const char* named :
       {"\"calls 518\"", "\"taps 518\"", "\"lanes 146 100 147 125\"", "\"row 6 N 2 5.6\"", "\"notebeats 441\""})
    EXPECT_NE(all.find(named), std::string::npos) << named << " not named in:\n" << all;
}

TEST(ChartChecker, RulesNameTheLineThatBreaksThem) {
  struct Case {
    const char* why;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"end without a head", "N 1 1\nE 4 2\n", "line 2: endHold on lane 4 with no open hold"},
      {"head never closed", "B 2 1\nN 1 2\n", "line 1: hold on lane 2 never closed"},
      {"zero length", "B 2 1\nE 2 1\n", "line 2: hold of zero length"},
      {"note inside its own lane's hold", "B 2 1\nN 2 2\nE 2 3\n", "line 2: call on lane 2 inside the hold of line 1"},
      {"third hold", "B 1 1\nB 2 1.25\nB 3 1.5\nE 1 2\nE 2 2\nE 3 2\n", "line 3: a third hold opens"},
      {"time order", "N 1 2\nN 2 1\n", "line 2: beat 1 comes after beat 2"},
      {"two notes on one lane and beat", "N 1 1\nN 1 1\n", "line 2: second note on lane 1 at beat 1"},
      {"chord lanes falling", "N 3 1\nN 2 1\n", "line 2: chord notes not in rising lane order"},
      {"first whole beat of a later measure", "N 1 1\nN 2 4\n", "line 2: measure 1 fits no row count"},
      {"beat not in seven digits", "N 1 1.2500\n", "line 1: beat \"1.2500\" is not written with seven digits"},
      {"last call at the song's end", "N 1 1\nN 2 239.2\n", "line 2: last call at or after the song's end"},
  };
  ChartChecker::Song song{60, 0, 239.2f};
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    auto calls = ChartChecker::read(c.text, problems);
    auto rules = ChartChecker::checkRules(calls, &song);
    problems.insert(problems.end(), rules.begin(), rules.end());
    EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.why;
  }
}

TEST(ChartChecker, RejectsConverterOutputWithAnUnmatchedHoldEnd) {
  std::string out = ParseSmFile::convert("0000\n2000\n0000\n3000\n,\n0000\n0000\n0003\n0000\n");
  ASSERT_EQ(out, "\tbeginHold(1, 1f);\n\tendHold(1, 3f);\n\tendHold(4, 6.4f);\n");
  std::vector<std::string> problems;
  auto calls = ChartChecker::read(out, problems);
  EXPECT_TRUE(problems.empty()) << joined(problems);
  EXPECT_EQ(ChartChecker::checkRules(calls, nullptr),
            std::vector<std::string>{"line 3: endHold on lane 4 with no open hold"});
}

// A set made from another fails, naming the change that cannot be made, and yields no text.
TEST(ChartGenerator, ADerivedSetThatCannotBeMadeNamesWhy) {
  // Set a comes out as taps N 1 1, N 2 3, N 3 4.8, N 2 5.6, N 4 6.4, N 1 7.2.
  const std::string base =
      "song Tiny bpm 60 offset 0 length 100\nset a\ntaps 6\nholds 0\nlanes 2 2 1 1\ngrid0 4\ngrid 4:1\n"
      "measures 1\nset b\n";
  struct Case {
    const char* lines;
    const char* why;
  };
  const Case cases[] = {
      {"plan derive c\n", "Tiny/b: the set to derive from is not built before"},
      {"plan derive a\ndropped a N 1 3\n", "no call to drop for \"dropped a N 1 3\""},
      {"plan derive a\nplan move N 3 1 1.5\n", "no call to move for \"plan move N 3 1 1.5\""},
      {"plan derive a\nplan move N 2 3 5.6\n", "two notes on a lane at beat 5.6"},
      {"plan derive a\nplan move N 1 1 4\n", "measure 1 fits no row count"},
      {"plan derive a\nplan relane 3 4 2 0\n", "1 calls found no free lane 4 from lane 3"},
      {"plan derive a\nrow 1 N 2 1\n", "\"row 1 N 2 1\" needs a lane change no count allows"},
  };
  for (const auto& c : cases) {
    FactSheet sheet = sheetOf("Tiny", base + c.lines);
    std::map<std::string, std::string> texts;
    std::string error;
    EXPECT_FALSE(ChartGenerator::generate(sheet, texts, error)) << c.lines;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.lines << error;
    EXPECT_EQ(texts.count("b"), 0u) << c.lines;
  }
  FactSheet sheet = sheetOf("Tiny", base + "plan derive a\nplan relane 1 4 1 0\n");
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  EXPECT_EQ(texts["b"],
            "# Tiny b, written by chartgen from facts.txt\nN 4 1\nN 2 3\nN 3 4.8\nN 2 5.6\nN 4 6.4\nN 1 7.2\n");
}
