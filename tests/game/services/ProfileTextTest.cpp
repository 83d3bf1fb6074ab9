/*
 * Checks the text helpers behind the profile's stored lines: reading whole numbers, writing joined
 * lines and splitting them into pieces. Numbers are compared with the engine's parser and written
 * lines with a plainly built string, so those two tests hold no table of expected results.
 */
#include "services/ProfileText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/sys/Numbers.h"

namespace {

// The profile's own number reader must take and refuse exactly what the engine's whole-text reader does.
TEST(ProfileText, NumbersReadAsTheEngineReadsThem) {
  // Signs, leading zeros, blanks and trailing letters are mixed with values on both sides of the
  // int limits, such as 2147483647 and 2147483648, where a reader that overflows would part from
  // the engine's.
  const char* pieces[] = {"",
                          "+",
                          "-",
                          "0",
                          "7",
                          "+7",
                          "-7",
                          "+-7",
                          "-+7",
                          "--7",
                          "++7",
                          "007",
                          "-0",
                          " 1",
                          "1 ",
                          "1a",
                          "a1",
                          "1.0",
                          "0x1A",
                          "1e3",
                          "2147483647",
                          "-2147483648",
                          "2147483648",
                          "-2147483649",
                          "+2147483647",
                          "99999999999999999999",
                          "-00000000000000000000000042"};
  for (const char* p : pieces) {
    SCOPED_TRACE(testing::Message() << '"' << p << '"');
    EXPECT_EQ(profiletext::intOf(p), eng::num::parseInt(p));
  }
}

// Lines longer than the writer's buffer, with texts between the numbers, come out as if built piece by piece.
TEST(ProfileText, WrittenLinesMatchThePiecesWhateverTheirLength) {
  // Twelve items come to 242 characters and thirteen to 263; 200 items make a far longer line.
  for (int count : {0, 1, 12, 13, 200}) {
    SCOPED_TRACE(count);
    profiletext::Writer w;
    std::string expected;
    for (int i = 0; i < count; ++i) {
      // The two extremes take 20 and 19 characters, the longest a long long needs, and the small
      // negatives between them vary the piece lengths.
      long long v = i % 3 == 0 ? LLONG_MIN : i % 3 == 1 ? LLONG_MAX : -i;
      if (i) w.put('|'), expected += '|';
      w.num(v), expected += std::to_string(v);
      if (i % 5 == 4) w.text("a quest's own words, with, commas"), expected += "a quest's own words, with, commas";
    }
    EXPECT_EQ(w.take(), expected);
  }
}

TEST(ProfileText, PiecesKeepEmptyOnesAndCountAll) {
  auto p = profiletext::split<3>("a,,b,c,", ',');
  // The trailing comma opens a fifth, empty piece. count covers all five though only three are
  // kept, so a caller can tell that a line had too many.
  EXPECT_EQ(p.count, 5u);
  ASSERT_EQ(p.kept(), 3u);
  EXPECT_EQ(p.at[0], "a");
  EXPECT_EQ(p.at[1], "");
  EXPECT_EQ(p.at[2], "b");
  // An empty text is one empty piece, not zero pieces.
  EXPECT_EQ(profiletext::split<2>("", ',').count, 1u);
  std::string items;
  profiletext::forEachItem("x|y||z", [&](std::string_view item) {
    items += "[" + std::string(item) + "]";
    return true;
  });
  EXPECT_EQ(items, "[x][y][][z]");
}

}  // namespace
