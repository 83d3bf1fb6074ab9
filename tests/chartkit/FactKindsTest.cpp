#include <gtest/gtest.h>

#include <string>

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

}  // namespace
