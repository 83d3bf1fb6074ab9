#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartGenerator.h"
#include "chartkit/ChartGrid.h"
#include "chartkit/FactSheet.h"
#include "charts/NoteSets.h"
#include "gameplay/ParseSmFile.h"
#include "tests/support/ChartSheets.h"

namespace {

using rdtest::joined;
using rdtest::kCharts;
using rdtest::readAll;
using rdtest::readSets;

const char* const kClasses[] = {
    "Music001_new", "Music001", "Music002", "Music003", "Music004", "Music005", "Music006", "Music007", "Music008",
    "Music010", "Music011", "Music012", "Music013", "Music014", "Music015", "Music016", "Music017", "Music018",
    "Music019", "Music020", "Music021", "Music022", "Music023", "Music024",
    // songs 24 to 33
    "Music025", "Music026", "Music027", "Music028", "Music029", "Music030", "Music031", "Music032", "Music033",
    "Music034",
    // songs 34 to 49 and the two unregistered classes
    "Music035", "Music036", "Music037", "Music038", "Music038_old", "Music039", "Music040", "Music041", "Music042",
    "Music043", "Music044", "Music045", "Music046", "Music047", "Music048", "Music049", "Music050", "Music051",
    // song 8
    "Music009"};

FactSheet sheetOf(const std::string& cls, const std::string& text) { return rdtest::sheetOf(text, cls); }

}  // namespace

TEST(ChartData, EveryFactAndRuleHoldsOnTheCommittedSets) {
  for (const char* cls : kClasses) {
    auto problems = ChartChecker::checkClass(kCharts, cls);
    EXPECT_TRUE(problems.empty()) << cls << ":\n" << joined(problems);
  }
}

// One class per test: the laid-out sets take long to build, and the classes build side by side.
class ChartRegeneration : public ::testing::TestWithParam<const char*> {};

TEST_P(ChartRegeneration, GeneratorReproducesTheCommittedSetsByteForByte) {
  const char* cls = GetParam();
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

INSTANTIATE_TEST_SUITE_P(ChartData, ChartRegeneration, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param); });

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
// set made from another fails on the relation when one of its calls is moved or put on another lane, and a
// set whose hold chord loses a hold fails on the chord.
TEST(ChartChecker, FailsNamingTheFactWhenASheetChangesByOneNote) {
  struct Case {
    const char* cls;
    const char* stated;
    const char* changed;
    const char* set = nullptr;    // the change is to this set's data, not to the sheet,
    const char* named = nullptr;  // and this fact is among the failures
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
      {"Music006", "holdlanes 1 2 3", "holdlanes 1 2 3 4"},
      {"Music006", "holdpair 252.0207 3 2", "holdpair 252.0207 2 3"},
      {"Music006", "holdpair 256.0207 3 -", "holdpair 256.0207 1 -"},
      {"Music006", "holdpairs 4 3", "holdpairs 3 3"},
      {"Music006", "hold - 331.9184 337.658", "hold 3 331.9184 337.658"},
      {"Music006", "callsin 0 7", "callsin 0 6"},
      {"Music007", "holdspan 2 165.0155 7", "holdspan 2 165.0155 6"},
      {"Music007", "notesat 144.701 3", "notesat 144.701 4"},
      {"Music007", "notesat 59.07692 4", "notesat 59.09023 4"},
      // Facts by row position and between sets by row position.
      {"Music011", "seq N 4 261.0155@48", "seq N 4 261.0155@47"},
      {"Music011", "pairends 7 1 5 22 33", "pairends 7 1 5 22 32"},
      {"Music011", "holdcount 0.5 1 64", "holdcount 0.5 1 63"},
      {"Music011", "rows 192 0-2 10 11 19 20 27 36-39 44 45 54 62-65 74 89 96-99",
       "rows 192 0-2 10 11 19 20 26 27 36-39 44 45 54 62-65 74 89 96-99"},
      {"Music011", "rowseq 96-99 N2 N14 B14 B14 B14 B23 B23 B23 N14 N23 N14 N23 B23 B23",
       "rowseq 96-99 N2 N14 B14 B14 B14 B23 B23 B23 N23 N14 N14 N23 B23 B23"},
      {"Music011", "lanemap notesSet1 4 1 30", "lanemap notesSet1 4 1 29"},
      {"Music011", "lostrows notesSet1 22 22 4 5 3 5 13 48.8 323.0204 360.0412",
       "lostrows notesSet1 22 22 4 5 3 5 13 48.8 323.0204 360.2353"},
      {"Music011", "sharedholds notesSet1 80", "sharedholds notesSet1 81"},
      {"Music011", "keptbeat notesSet1 305", "keptbeat notesSet1 304"},
      {"Music011", "gainedgrid notesSet1 15 233 125 0", "gainedgrid notesSet1 16 232 125 0"},
      {"Music011", "samemeasures notesSet1 3 31 75-77 79 80 89 97 98", "samemeasures notesSet1 3 31 75-77 79 80 89 97"},
      {"Music011", "endtaps 9 5 49.33333:2 109.0155:2 114.0408:2 180.5181:2 325.5129:1",
       "endtaps 9 5 49.33333:2 109.0155:2 114.0408:2 180.5181:2 325.5129:2"},
      {"Music015", "emptyrows 4 6:2 87:0 92:2 92:3", "emptyrows 4 6:2 87:0 92:2"},
      {"Music015", "offrows 16 0,1,4,5,8,9,12,13 1:7 53:14 54:2 66:11 66:11 129:3 132:3 132:10 132:10",
       "offrows 16 0,1,4,5,8,9,12,13 1:7 53:14 54:2 66:11 129:3 132:3 132:10 132:10"},
      {"Music015", "rowsin 47 0 4:x2 8 13", "rowsin 47 0 4:x1 8 13"},
      {"Music015", "measurecount 4 4 29", "measurecount 4 4 28"},
      {"Music015", "chordsin 0-53 29", "chordsin 0-53 30"},
      {"Music015", "lanegap 12/17", "lanegap 16/17"},
      {"Music015", "measurerange 4 8 97-131", "measurerange 4 9 97-131"},
      {"Music011", "measurerange 2 11", "measurerange 2 12"},
      {"Music015", "gainedin notesSet1 0:2 29:1 33:2 37:1 47:1 51:1 94:2 96:1 132:6 133:8 134:8 135:8 136:6 137:2",
       "gainedin notesSet1 0:2 29:1 33:2 37:1 47:1 51:1 94:2 96:1 132:6 133:8 134:8 135:8 136:6"},
      {"Music014", "rowcounts 16 11 73 6 84 1 77 6 76 11 44 41 37 37 39 25 59",
       "rowcounts 16 11 73 6 84 1 77 6 76 11 44 41 37 37 39 26 58"},
      {"Music014", "gapfree 60/17 2", "gapfree 60/17 3"},
      {"Music014", "gainedrows notesSet1 16 7 11 2 8 1 4 3 11 3 37 8 11 4 31 5 20",
       "gainedrows notesSet1 16 7 11 2 8 1 4 3 11 3 36 8 11 4 31 5 21"},
      {"Music014", "gainedsum notesSet1 6 75", "gainedsum notesSet1 5 75"},
      {"Music012", "holdspans 1 - 6 46-54", "holdspans 1 - 7 46-54"},
      {"Music010", "mostlanes 23 61-62", "mostlanes 14 61-62"},
      {"Music010", "lanesin B 21 2 0 0 0-9", "lanesin B 22 1 0 0 0-9"},
      {"Music010", "linesin 35-40 16", "linesin 35-40 15"},
      {"Music010", "fineoff 16", "fineoff 8"},
      {"Music010", "keptkinds notesSet1 99 0 5 0 12-13 15 17-18 68-73 75-77 80-81 87 89-90 93",
       "keptkinds notesSet1 100 0 4 0 12-13 15 17-18 68-73 75-77 80-81 87 89-90 93"},
      {"Music010", "ongrid notesSet1 106 83 12-13 15 17-18 68-73 75-77 80-81 87 89-90 93",
       "ongrid notesSet1 105 84 12-13 15 17-18 68-73 75-77 80-81 87 89-90 93"},
      {"Music012", "holdturns 44-56 12", "holdturns 44-56 24"},
      {"Music012", "measurerange 1 5 57-63", "measurerange 1 6 57-63"},
      {"Music012", "holdsin 44-56 24", "holdsin 44-55 24"},
      {"Music012", "notesin 20 23 27 43 45-52 54 56 62", "notesin 20 23 27 43 45-52 54 62"},
      {"Music012", "sharedholdbeats notesSet1 25", "sharedholdbeats notesSet1 26"},
      {"Music012", "lostlone notesSet1 12", "lostlone notesSet1 11"},
      {"Music012", "gainedkinds notesSet1 165 6 8 3 10-14 16-19 21 22 24-26 28-34 36-42 57 64-70",
       "gainedkinds notesSet1 165 7 7 3 10-14 16-19 21 22 24-26 28-34 36-42 57 64-70"},
      {"Music012", "chordlanes N 2+3 5 35", "chordlanes N 2+3 5 34"},
      {"Music013", "notegrid N 354 325 131 0", "notegrid N 355 324 131 0"},
      {"Music013", "rowgrid 110 228 308 115 1", "rowgrid 110 228 308 116 0"},
      {"Music013", "rowstep 12 21", "rowstep 12 22"},
      {"Music013", "rowsunder 24 2", "rowsunder 24 1"},
      {"Music013", "lostgrid notesSetEasy 16 44 94 57 0", "lostgrid notesSetEasy 16 44 93 58 0"},
      // A note kept on its lane and row as the other kind counts as kept, not as lost and gained.
      {"Music013", "keptlane notesSet1 832", "keptlane notesSet1 831"},
      {"Music013", "lostlane notesSet1 1 5 2 3 0 1", "lostlane notesSet1 1 6 2 4 0 1"},
      {"Music013", "gainedlane notesSet1 91 8 16 27 32 24 -", "gainedlane notesSet1 92 8 16 28 32 24 -"},
      {"Music013",
       "gainedinlane notesSet1 16:1 22:2 26:2 38:1 40:2 56:1 60:3 79:4 80:2 83:1 84:1 88:1 93:1 94:3 96:4 99:2 100:3 "
       "101:3 102:5 103:6 104:4 105:3 106:3 107:4 108:9 109:2 110:3 111:4 112:3 113:1 115:1 117:1 120:2 123:1 124:1 "
       "127:3 128:3 130:1 135:1 136:1",
       "gainedinlane notesSet1 16:1 22:2 26:2 38:1 40:2 56:1 60:3 79:4 80:2 83:1 84:1 88:1 93:1 94:3 96:4 99:2 100:3 "
       "101:3 102:5 103:6 104:4 105:3 106:3 107:4 108:9 109:2 110:3 111:4 112:3 113:1 115:1 117:1 120:2 123:2 124:1 "
       "127:3 128:3 130:1 135:1 136:1"},
      {"Music013", "lanesagree notesSet1 4 notesSetEasy 127 123", "lanesagree notesSet1 4 notesSetEasy 127 124"},
      {"Music013", "lanesagree notesSet1 4 notesSetEasy 127 123", "lanesagree notesSet1 4 notesSetEasy 126 123"},
      {"Music042", "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3155",
       "keptholds notesSet1 38 7 0.1436 14 -0.0207 0.3155"},
      {"Music042", "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3155",
       "keptholds notesSet1 37 8 0.13 14 -0.0207 0.3155"},
      {"Music042", "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3155",
       "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3156"},
      // Lane maps over the measures named, and the rows left with no note.
      {"Music009", "lanemap notesSetEasy 2+3 - 1 0-26 28-29 31-35 37 39 49-61 64-72 74-106 108 110-112 115-116",
       "lanemap notesSetEasy 2+3 - 2 0-26 28-29 31-35 37 39 49-61 64-72 74-106 108 110-112 115-116"},
      {"Music009", "lanemap notesSetEasy 2+3 2 19 0-26 28-29 31-35 37 39 49-61 64-72 74-106 108 110-112 115-116",
       "lanemap notesSetEasy 2+3 2 19 0-26"},
      // One call of a derived set changed in its data.
      {"Music001_new", "N 1 7.274611", "N 2 7.274611", "notesSet2", "otherlane notesSet1 90"},
      {"Music001_new", "N 1 7.398964", "N 1 7.419689", "notesSet2", "samebeat notesSet1 381 0.06"},
      {"Music001_new", "N 1 7.564767", "B 1 7.564767", "notesSet2", "kindorder notesSet1"},
      {"Music003", "N 1 6.4", "N 2 6.4", "notesSetEasy", "relaned notesSet1 4 1 36 3"},
      {"Music003", "N 3 4.8", "N 2 4.8", "notesSetEasy", "callfor notesSet1"},
      {"Music003", "N 3 9.6", "N 3 9.2", "notesSetEasy", "callfor notesSet1"},
      {"Music003", "N 3 9.6", "N 3 10.4", "notesSetEasy", "later notesSet1 19 10 3 6 0.0025 0.2462"},
      // A kept hold moved in the data, and a hold on another lane ending where it ends there.
      {"Music042", "E 3 23.55556", "E 3 23.77778", "notesSetEasy", "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3155"},
      {"Music042", "E 3 190.2222", "E 3 189.9067", "notesSetEasy", "keptholds notesSet1 37 8 0.1436 14 -0.0207 0.3155"},
      // A hold of a two-lane hold chord moved to another lane in the data.
      {"Music006", "B 3 256.0207", "B 1 256.0207", "notesSetEasy", "holdpair 256.0207 3 -"},
      // One call of a set compared with another by row position.
      {"Music011", "N 4 261.0155", "N 1 261.0155", "notesSetEasy", "lanemap notesSet1 4 4 2"},
      {"Music011", "N 3 325.5129", "N 2 325.5129", "notesSet2", "seq N 3 325.5129"},
      {"Music009", "N 2 125.6", "N 3 125.6", "notesSetSuperEasy",
       "lanemap notesSetEasy 2+3 2 19 0-26 28-29 31-35 37 39 49-61 64-72 74-106 108 110-112 115-116"},
      // Ranges and gaps the data reach, not only stay within; calls that stand in a row.
      {"Music011", "N 2 236.8889", "", "notesSet1", "measurerange 2 11"},
      {"Music011", "N 3 239.1111", "", "notesSetEasy", "measurerange 1 10"},
      {"Music015", "N 3 24.8", "N 2 24.8\nN 3 24.8", "notesSet1",
       "measurerange 3 8 2-6 9 10 12 18 20-22 28 29 36 40 41 43-46 48 49 62 63 69 87-92 96 97 99-103 106-109 112 113 "
       "115 117 119 122-124 126-128"},
      {"Music015", "N 3 24.8", "N 2 24.8\nN 3 24.8", "notesSet2", "measurerange 3 6 0-53"},
      {"Music015", "N 2 503.0588", "", "notesSet1", "measurerange 4 8 97-131"},
      {"Music015", "N 2 503.0588", "", "notesSet2", "measurerange 4 8 97-131"},
      {"Music035", "N 3 314.72", "N 3 314.56", "notesSet1", "longest notes 409.6-446.24 66.08-78.4 311.04-314.72"},
      {"Music014", "N 3 40.94118", "N 2 40.94118", "notesSet2", "seq N 2 40.47059@1 N 3 40.70588@2 N 3 40.94118@3"},
      {"Music006", "B 3 252.0207", "B 3 252.0207\nN 1 253.0777", "notesSetEasy",
       "seq B 2 252.0207 B 3 252.0207 E 3 253.658 E 2 253.6788"},
      {"Music008", "B 3 120.1865", "B 3 120.1865\nN 4 120.4145", "notesSet2", "seq B 3 120.1865 E 3 120.7047"},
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

// A row of a set made from another counts the set's own taps before it: position 6 of b is a's sixth call
// but one, as b's own tap at beat 2 comes before it.
TEST(ChartGenerator, ARowOfADerivedSetCountsItsOwnTaps) {
  FactSheet sheet = sheetOf("Tiny",
                            "song Tiny bpm 60 offset 0 length 100\nset a\ntaps 6\nholds 0\nlanes 2 2 1 1\ngrid0 4\n"
                            "grid 4:1\nmeasures 1\nset b\nplan derive a\nextra a N 3 2\nplan relane 4 2 1 0\n"
                            "row 6 N 2 6.4\n");
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  EXPECT_EQ(texts["b"],
            "# Tiny b, written by chartgen from facts.txt\nN 1 1\nN 3 2\nN 2 3\nN 3 4.8\nN 2 5.6\nN 2 6.4\n"
            "N 1 7.2\n");
}

// A planned hold is named by its head as the other set has it: it takes the lane the plan gives even where its
// measure moves onto other rows, and the other lane-4 hold takes the lane left.
TEST(ChartGenerator, APlannedHoldKeepsItsLaneWhenItsMeasureIsRegridded) {
  const std::string base =
      "song Tiny bpm 60 offset 0 length 100\nset a\nplan measure 0 4 0:N1\nplan measure 1 16 1:B4 5:E4\n"
      "plan measure 2 16 1:B4 5:E4\nset b\nplan derive a\nplan relane 4 2 0 1\nplan relane 4 3 0 1\n"
      "plan regrid 1:8:near\n";
  for (int lane : {2, 3}) {
    SCOPED_TRACE(lane);
    FactSheet sheet = sheetOf("Tiny", base + "plan hold " + std::to_string(lane) + " 4.470588 5.411765\n");
    std::map<std::string, std::string> texts;
    std::string error;
    ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
    std::vector<std::string> problems;
    auto calls = ChartChecker::read(texts["b"], problems);
    ASSERT_TRUE(problems.empty()) << joined(problems);
    std::map<float, int> heads;
    for (const auto& c : calls)
      if (c.kind == 'B') heads[c.beat] = c.lane;
    ASSERT_EQ(heads.size(), 2u) << texts["b"];
    EXPECT_EQ(heads.begin()->first, 4.444445f) << texts["b"];
    EXPECT_EQ(heads.begin()->second, lane) << texts["b"];
    EXPECT_EQ(heads.rbegin()->second, 5 - lane) << texts["b"];
  }
}

// A named hold whose length reads as the stated longest at the stated digits (0.5181 as 0.518) is that hold,
// not an end waiting for another head.
TEST(ChartGenerator, ANamedHoldAtTheRoundedLongestLengthKeepsItsHead) {
  FactSheet sheet = sheetOf("Tiny",
                            "song Tiny bpm 60 offset 0 length 100\nset a\ntaps 5\nholds 1\nlanes 2 1 2 1\n"
                            "heads 0 0 1 0\nhold 3 4.186529 4.704663\nholdlen 0.518 0.518\ngrid0 4\n"
                            "grid 192:1\nmeasures 1\n");
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  std::vector<std::string> problems;
  auto calls = ChartChecker::read(texts["a"], problems);
  EXPECT_TRUE(problems.empty()) << joined(problems);
  EXPECT_TRUE(ChartChecker::checkRules(calls, nullptr).empty()) << texts["a"];
  EXPECT_TRUE(ChartChecker::checkFacts(sheet, {{"a", calls}}).empty()) << texts["a"];
  EXPECT_NE(texts["a"].find("B 3 4.186529\n"), std::string::npos) << texts["a"];
}

// A laid-out set gathers one lane's free taps into as many of the named measures as its plan says, or names the
// count it cannot reach; a set laid out on it moves to another lane the tap whose beat a "plan call" names there,
// where without that line another tap would move.
TEST(ChartGenerator, ALaidOutSetGathersALanesTapsAndMovesTheTapsItsPlanNames) {
  const std::string a =
      "song Tiny bpm 60 offset 0 length 100\nset a\nplan layout\ntaps 12\nholds 0\nlanes 3 3 3 3\ngrid0 4\n"
      "grid 8:3\nmeasures 3\nplan spacing 0.4\n";
  const std::string b =
      "set b\nplan layout\nplan base a\nplan baselanes 43:1\ntaps 12\nholds 0\nlanes 3 3 4 2\ngrid0 4\n"
      "grid 8:3\nmeasures 3\nplan seed 1\n";
  auto laneFour = [](const std::string& text) {
    std::vector<std::string> problems;
    std::set<int> measures;
    for (const auto& c : ChartChecker::read(text, problems))
      if (c.lane == 4 && c.beat >= 4) measures.insert(static_cast<int>(c.beat / 4));
    return measures.size();
  };
  struct Case {
    const char* plan;
    size_t measures;  // measures 1 to 3 holding a lane-4 tap
  };
  for (const auto& c : {Case{"", 2}, Case{"plan lanemeasures 4 1 1-3\n", 1}, Case{"plan lanemeasures 4 3 1-3\n", 3}}) {
    std::map<std::string, std::string> texts;
    std::string error;
    ASSERT_TRUE(ChartGenerator::generate(sheetOf("Tiny", a + c.plan), texts, error)) << c.plan << error;
    EXPECT_EQ(laneFour(texts["a"]), c.measures) << c.plan << texts["a"];
  }
  std::map<std::string, std::string> texts;
  std::string error;
  EXPECT_FALSE(
      ChartGenerator::generate(sheetOf("Tiny", a + "plan lanemeasures 4 0 0-3\nplan tries 3\n"), texts, error));
  EXPECT_NE(error.find("lane-4 taps in 1 of the measures"), std::string::npos) << error;

  const std::string gathered = a + "plan lanemeasures 4 1 1-3\n";
  ASSERT_TRUE(ChartGenerator::generate(sheetOf("Tiny", gathered + b), texts, error)) << error;
  EXPECT_NE(texts["a"].find("\nN 4 2\nN 3 3\n"), std::string::npos) << texts["a"];
  EXPECT_NE(texts["a"].find("\nN 4 8.888889\nN 4 10.66667\n"), std::string::npos) << texts["a"];
  EXPECT_NE(texts["b"].find("\nN 3 8.888889\nN 4 10.66667\n"), std::string::npos) << texts["b"];
  ASSERT_TRUE(ChartGenerator::generate(sheetOf("Tiny", gathered + b + "plan call N 3 10.66667\n"), texts, error))
      << error;
  EXPECT_NE(texts["b"].find("\nN 4 8.888889\nN 3 10.66667\n"), std::string::npos) << texts["b"];
  EXPECT_NE(texts["b"].find("\nN 4 2\n"), std::string::npos) << texts["b"];
}

// Row r of R rows: measure 0 plain at 4r/R, a later measure m at 4m + 4(r + 1)/(R + 1), as the stored float of
// its seven-digit text; the examples the charts quote.
TEST(ChartGrid, RowBeatsAreTheStoredValuesOfTheQuotedRows) {
  struct Case {
    int measure, rows, row;
    float beat;
  };
  const Case cases[] = {{0, 8, 1, 0.5f},          {1, 8, 0, 4.444445f},      {1, 16, 13, 7.294117f},
                        {1, 192, 98, 6.051814f},  {21, 8, 5, 86.66666f},     {16, 8, 2, 65.33334f},
                        {100, 192, 0, 400.0207f}, {63, 192, 78, 253.6373f},  {5, 4, 0, 20.8f},
                        {5, 8, 0, 20.44444f},     {99, 192, 123, 398.5699f}, {0, 192, 107, 2.229167f}};
  for (const auto& c : cases)
    EXPECT_EQ(chartgrid::rowBeat(c.measure, c.rows, c.row), c.beat) << c.measure << " " << c.rows << " " << c.row;
  // The text rounds away from the nearest float: one step above it for 4 + 4/9, one step below for 4 + 56/17.
  EXPECT_EQ(chartgrid::rowBeat(1, 8, 0), std::nextafter(static_cast<float>(4.0 + 4.0 / 9), 5.0f));
  EXPECT_EQ(chartgrid::rowBeat(1, 16, 13), std::nextafter(static_cast<float>(4.0 + 56.0 / 17), 0.0f));
}

// A derived set with measures written anew takes them in the place of the other set's calls there, and fails
// when a written measure cuts a hold of the other set off from its end.
TEST(ChartGenerator, ADerivedSetTakesTheMeasuresItWritesAnew) {
  const std::string base =
      "song Tiny bpm 60 offset 0 length 100\nset a\nplan measure 0 4 0:N2 2:N13\nplan measure 1 4 0:N1 1:B2 3:E2\n"
      "plan measure 2 4 1:N3\nset b\nplan derive a\n";
  FactSheet sheet = sheetOf("Tiny", base + "plan measure 1 8 2:N4 5:B3 7:E3\n");
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  EXPECT_EQ(texts["b"],
            "# Tiny b, written by chartgen from facts.txt\nN 2 0\nN 1 2\nN 3 2\nN 4 5.333333\nB 3 6.666667\n"
            "E 3 7.555555\nN 3 9.6\n");
  FactSheet cut = sheetOf("Tiny",
                          "song Tiny bpm 60 offset 0 length 100\nset a\nplan measure 0 4 3:B2\nplan measure 1 4 1:E2\n"
                          "set b\nplan derive a\nplan measure 0 4 0:N1\n");
  texts.clear();
  EXPECT_FALSE(ChartGenerator::generate(cut, texts, error));
  EXPECT_NE(error.find("an end without its head at beat 5.6"), std::string::npos) << error;
  EXPECT_EQ(texts.count("b"), 0u);
}

// A set written out measure by measure comes out in beat order, one beat's calls in rising lanes; a line that
// cannot be read names itself and yields no text.
TEST(ChartGenerator, AWrittenSetComesOutInBeatOrder) {
  const std::string base = "song Tiny bpm 60 offset 0 length 100\nset a\n";
  FactSheet sheet = sheetOf("Tiny", base + "plan measure 1 8 4:N3 0:B14 2:E4 3:E1\nplan measure 0 4 0:N2 2:N13\n");
  std::map<std::string, std::string> texts;
  std::string error;
  ASSERT_TRUE(ChartGenerator::generate(sheet, texts, error)) << error;
  EXPECT_EQ(texts["a"],
            "# Tiny a, written by chartgen from facts.txt\nN 2 0\nN 1 2\nN 3 2\nB 1 4.444445\nB 4 4.444445\n"
            "E 4 5.333333\nE 1 5.777778\nN 3 6.222222\n");
  struct Bad {
    const char* lines;
    const char* why;
  };
  const Bad bads[] = {{"plan measure 1 8 8:N1\n", "row \"8:N1\" unreadable"},
                      {"plan measure 1 8 0:N11\n", "lane 1 twice on one beat"},
                      {"plan measure 1 8 0:X1\n", "kind \"0:X1\" unknown"},
                      {"plan measure 1 8 0:N1\nplan measure 1 4 0:N2\n", "a second line for the measure"}};
  for (const auto& [bad, why] : bads) {
    FactSheet b = sheetOf("Tiny", base + bad);
    texts.clear();
    EXPECT_FALSE(ChartGenerator::generate(b, texts, error)) << bad;
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_EQ(texts.count("a"), 0u) << bad;
  }
}
