#include <gtest/gtest.h>

#include "engine/sys/Log.h"
#include "tests/support/Fixtures.h"
#include "text/Lang.h"

class LangTest : public rdtest::EngineTest {
 protected:
  void TearDown() override {
    Lang::TR.reset();
    Lang::Key.reset();
    rdtest::EngineTest::TearDown();
  }
};

// The table is never filled, so every lookup is empty, placeholders or not, key known or not.
TEST_F(LangTest, EveryLookupIsEmpty) {
  for (const char* key : {"welcome", "", "no_such_key", "null"}) {
    EXPECT_EQ(Lang::fetch(key), "") << key;
    EXPECT_EQ(Lang::fetchXXX(key, 7), "") << key;
    EXPECT_EQ(Lang::fetchXXXYYY(key, 2, 5), "") << key;
    EXPECT_EQ(Lang::fetchSTR(key, "XXX band"), "") << key;
  }
  Lang::TR.emplace();
  Lang::Key = "day_xxx";
  Lang::tr("en", "Day XXX");
  EXPECT_EQ(Lang::fetchXXX("day_xxx", 7), "");
}

TEST_F(LangTest, RowsAreFiledUnderTheCurrentKeyInOrder) {
  Lang::tr("en", "lost");  // no table yet: nowhere to file it
  EXPECT_FALSE(Lang::TR);
  EXPECT_EQ(eng::Log::captured().back(), "Lang.tr: no table");

  Lang::TR.emplace();
  Lang::Key = "page_x_of_y";
  Lang::tr("en", "Page XXX / YYY");
  Lang::tr("fr", "Page XXX / YYY");
  Lang::Key = "";
  Lang::tr("en", "");
  ASSERT_EQ(Lang::TR->size(), 3u);
  EXPECT_EQ((*Lang::TR)[0].Key, "page_x_of_y");
  EXPECT_EQ((*Lang::TR)[0].Tr, "Page XXX / YYY");
  EXPECT_EQ((*Lang::TR)[1].Loc, "fr");
  EXPECT_EQ((*Lang::TR)[2].Key, "");
}
