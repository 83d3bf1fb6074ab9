/*
 * Checks number formatting, random indices, rounding and the minutes and seconds text, then the
 * layer change of an object tree. The number tests run tables of inputs and expected results,
 * chosen mostly around halves, carries and empty ranges. Random draws are scripted, so their
 * results are fixed.
 */
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utility.h"
#include "engine/sys/Random.h"
#include "tests/support/Fixtures.h"

namespace {

TEST(Numbers, FormatGroupsThousands) {
  struct Case {
    float val;
    const char* text;
  };
  // Groups after the first keep their leading zeros: 5005 becomes "5,005" and not "5,5".
  for (Case c : std::vector<Case>{{1234567, "1,234,567"},
                                  {1000500, "1,000,500"},
                                  {1000000, "1,000,000"},
                                  {1000, "1,000"},
                                  {5005, "5,005"},
                                  {999, "999"},
                                  {0, "0"},
                                  {12.5f, "12"},  // halves go to the even neighbour
                                  {13.5f, "14"},
                                  {-5, "-5"},  // negative values are not grouped
                                  {-1500, "-1500"},
                                  // A fraction that rounds up to a full thousand carries into the next group.
                                  {999.6f, "1,000"},
                                  {1999.6f, "2,000"}}) {
    EXPECT_EQ(Numbers::format(c.val), c.text) << c.val;
  }
}

TEST(Numbers, RandomIndexTruncatesADrawUpToJustBelowTheCount) {
  struct Case {
    int count;
    float unit;
    int index;
  };
  // The draw is scaled to a little less than the count and then cut off, so 0.5 of 10 gives 4 and
  // a full draw of 1 gives 9. A count of zero or below yields 0.
  for (Case c : std::vector<Case>{
           {10, 0, 0}, {10, 1, 9}, {10, 0.5f, 4}, {10, 0.999f, 9}, {2, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {-3, 1, 0}}) {
    eng::Random::script({c.unit});
    EXPECT_EQ(Numbers::randomIndex(c.count), c.index) << c.count << " " << c.unit;
  }
  // The script is shared state; clearing it gives later code ordinary draws again.
  eng::Random::clearScript();
}

TEST(Numbers, RoundDecimalsSendsHalvesToTheEvenNeighbour) {
  struct Case {
    float val;
    int decimals;
    float want;
  };
  // 1.25 at one decimal is scaled to 12.5, goes to the even 12 and comes back as 1.2.
  for (Case c : std::vector<Case>{
           {1.25f, 1, 1.2f}, {2.5f, 0, 2}, {3.5f, 0, 4}, {-2.5f, 0, -2}, {0.125f, 2, 0.12f}, {1.234f, 2, 1.23f}}) {
    EXPECT_FLOAT_EQ(Numbers::roundDecimals(c.val, c.decimals), c.want) << c.val << " " << c.decimals;
  }
}

TEST(Numbers, FormatSecondsAsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Rounding comes before the split into minutes: 59.7 becomes 60 and reads "1:00", so "0:60"
  // cannot appear. The half in 62.5 goes to the even 62.
  for (Case c : std::vector<Case>{{0, "0:00"},
                                  {600, "10:00"},
                                  {65.4f, "1:05"},
                                  {59.7f, "1:00"},
                                  {59.4f, "0:59"},
                                  {62.5f, "1:02"},
                                  {119.5f, "2:00"},
                                  {10, "0:10"},
                                  {9.49f, "0:09"}}) {
    EXPECT_EQ(Numbers::formatSeconds(c.seconds), c.text) << c.seconds;
  }
}

using UtilityTest = rdtest::EngineTest;

TEST_F(UtilityTest, SetLayerMovesTheWholeSubtree) {
  auto root = eng::Object::create("root");
  auto child = eng::Object::create("child", root.get());
  auto grandchild = eng::Object::create("grandchild", child.get());
  auto second = eng::Object::create("second", root.get());
  auto outside = eng::Object::create("outside");
  Utility::setLayer(root.get(), 5);
  for (auto* o : {root.get(), child.get(), grandchild.get(), second.get()}) EXPECT_EQ(o->layer, 5) << o->name;
  EXPECT_EQ(outside->layer, 0);
  Utility::setLayer(child.get(), 8);
  EXPECT_EQ(grandchild->layer, 8);
  EXPECT_EQ(root->layer, 5);
  // A null object is accepted and does nothing.
  Utility::setLayer(nullptr, 3);
}

}  // namespace
