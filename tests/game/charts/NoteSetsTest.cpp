/*
 * Checks how NoteSets::parse reads chart text: a good text fills the call list in order, and a bad
 * one returns false with an error that names the failing line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/NoteSets.h"

namespace {

TEST(NoteSets, ParsesCallsWithAnySpacingAndLineEnd) {
  std::vector<ChartCall> calls;
  std::string error;
  // The comment and the blank line yield no call, so five lines give three. The last one has no
  // line end and still counts.
  ASSERT_TRUE(NoteSets::parse("# comment\nN 1 0\r\n\tB  2\t4.518135 \n\nE 2 7.253886", calls, error)) << error;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, ChartCall::Note);
  EXPECT_EQ(calls[0].lane, 1);
  EXPECT_EQ(calls[0].beat, 0.0f);
  EXPECT_EQ(calls[1].kind, ChartCall::HoldBegin);
  EXPECT_EQ(calls[1].lane, 2);
  EXPECT_EQ(calls[1].beat, 4.518135f);
  EXPECT_EQ(calls[2].kind, ChartCall::HoldEnd);
  EXPECT_EQ(calls[2].beat, 7.253886f);
}

TEST(NoteSets, RejectsAMalformedLineNamingIt) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Lanes run from 1 to 4, so 5 and 0 both fail. Spaces alone make an unknown, empty call.
  const Case cases[] = {
      {"N 1 0\nN 2 1 extra\n", "line 2: trailing text"},
      {"N 1 0\nX 2 1\n", "line 2: unknown call \"X\""},
      {"N 5 1\n", "line 1: bad lane or beat"},
      {"N 0 1\n", "line 1: bad lane or beat"},
      {"N 2\n", "line 1: bad lane or beat"},
      {"N 2 1.5x\n", "line 1: bad lane or beat"},
      {"   \n", "line 1: unknown call \"\""},
  };
  for (const Case& c : cases) {
    std::vector<ChartCall> calls;
    std::string error;
    EXPECT_FALSE(NoteSets::parse(c.text, calls, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
