#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactKinds.h"
#include "chartkit/FactSheet.h"

// The table of fact kinds: every kind once, with help, found by its name; a kind not in it fails as unknown.
namespace {

TEST(FactKinds, EveryKindOnceWithHelpAndFoundByName) {
  EXPECT_TRUE(facts::twice().empty()) << facts::twice().front();
  for (const facts::Kind* k : facts::all()) {
    SCOPED_TRACE(k->name);
    EXPECT_NE(std::string(k->help), "");
    EXPECT_NE(k->check, nullptr);
    EXPECT_EQ(facts::find(k->name), k);
  }
  EXPECT_EQ(facts::find("nosuchfact"), nullptr);
}

TEST(FactKinds, UnknownKindFailsByLine) {
  FactSheet sheet;
  std::string error;
  ASSERT_TRUE(
      FactSheet::parse("song Test99 bpm 120 offset 0 length 600\nset hard\nnosuchfact 1\ncalls 1\n", sheet, error))
      << error;
  auto out = ChartChecker::checkFacts(sheet, {{"hard", {{'N', 1, 0, "0", 1}}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("\"nosuchfact 1\": unknown fact"), std::string::npos) << out[0];
}

// Every kind stated with too few arguments fails by its line (a short fact once read past its arguments).
TEST(FactKinds, ShortFactsFailByLine) {
  const ChartChecker::Call calls[] = {{'N', 1, 0, "0", 1}, {'B', 2, 1, "1", 2}, {'E', 2, 2, "2", 3}};
  std::map<std::string, std::vector<ChartChecker::Call>> sets = {{"hard", {std::begin(calls), std::end(calls)}},
                                                                 {"easy", {std::begin(calls), std::end(calls)}}};
  for (const facts::Kind* k : facts::all())
    for (const char* args : {"", " 1", " easy", " 1 1", " easy 1", " easy 1 1"}) {
      std::string line = std::string(k->name) + args;
      SCOPED_TRACE(line);
      FactSheet sheet;
      std::string error;
      ASSERT_TRUE(FactSheet::parse("song Test99 bpm 120 offset 0 length 600\nset hard\n" + line + "\n", sheet, error));
      for (const auto& p : ChartChecker::checkFacts(sheet, sets))
        EXPECT_NE(p.find("fact line 3 "), std::string::npos) << p;
    }
}

}  // namespace
