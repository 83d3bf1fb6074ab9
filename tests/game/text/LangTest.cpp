/*
 * Exercises the text table behind Lang: what lookups give before it is built, what the built table
 * holds, how placeholders and the locale shape an answer, and which table files are refused. The
 * table, the current key and the locale are static members, so a boot or a locale assignment stays
 * in force for the steps after it. Tests that need texts call Lang::boot themselves. Log capture
 * surrounds each test because refusals are recognised by their log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "tests/support/Fixtures.h"
#include "text/Lang.h"
#include "tools/langcheck/LangCheck.h"

class LangTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    rdtest::EngineTest::SetUp();
    eng::Log::startCapture();
  }
  void TearDown() override {
    eng::Log::stopCapture();
    rdtest::EngineTest::TearDown();
  }
  // 1-based, as a translator counts rows.
  static const LangEntry& row(size_t n) { return (*Lang::TR)[n - 1]; }
};

// The game never boots the table, so every lookup is empty, placeholders or not, key known or not.
TEST_F(LangTest, LookupsAreEmptyBeforeAnyBuild) {
  for (const char* key : {"welcome", "", "no_such_key", "null", "day_xxx"}) {
    EXPECT_EQ(Lang::fetch(key), "") << key;
    EXPECT_EQ(Lang::fetchXXX(key, 7), "") << key;
    EXPECT_EQ(Lang::fetchXXXYYY(key, 2, 5), "") << key;
    EXPECT_EQ(Lang::fetchSTR(key, "XXX band"), "") << key;
  }
  Lang::tr("en", "lost");  // no table yet: nowhere to file it
  EXPECT_FALSE(Lang::TR);
  // back() needs a non-empty capture; the tr call just above supplies the line it reads.
  EXPECT_EQ(eng::Log::captured().back(), "Lang.tr: no table");
}

TEST_F(LangTest, BootBuildsTheWholeTableOnceAndAgain) {
  Lang::boot();
  ASSERT_TRUE(Lang::TR);
  // 2303 is 7 × 329: in the groups checked below, a key takes seven consecutive rows, one per
  // locale, so the last group runs from row 2297 to row 2303.
  ASSERT_EQ(Lang::TR->size(), 2303u);
  EXPECT_EQ(LangCheck::check(*Lang::TR), std::vector<std::string>{});

  const char* locales[] = {"en", "fr", "pt", "es", "de", "ru", "cn"};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(row(1 + i).Key, "null");
    EXPECT_EQ(row(1 + i).Loc, locales[i]);
    EXPECT_EQ(row(1 + i).Tr, "");
    EXPECT_EQ(row(2297 + i).Key, "published_day_x");
    EXPECT_EQ(row(2297 + i).Loc, locales[i]);
    // Rows with an empty key still take up their places. Dropping them would shift later rows,
    // such as page_x_of_y at row 1450.
    for (size_t first : {1170, 1198}) {
      EXPECT_EQ(row(first + i).Key, "");
      EXPECT_EQ(row(first + i).Tr, "");
    }
    EXPECT_EQ(row(113 + i).Key, "tutorial2b");
    EXPECT_EQ(row(113 + i).Tr, "");
  }
  EXPECT_EQ(row(1450).Key, "page_x_of_y");
  EXPECT_EQ(row(1450).Loc, "en");
  EXPECT_EQ(row(1450).Tr, "Page XXX / YYY");
  EXPECT_EQ(Lang::Key, "published_day_x");

  // A second boot replaces the table: the size stays 2303 instead of doubling.
  Lang::boot();
  EXPECT_EQ(Lang::TR->size(), 2303u);
  EXPECT_EQ(Lang::Key, "published_day_x");
  // tr takes no key. The new row is filed under Lang::Key, which boot leaves at the last key of
  // the table.
  Lang::tr("en", "extra");
  EXPECT_EQ(Lang::TR->back().Key, "published_day_x");
  EXPECT_EQ(Lang::TR->size(), 2304u);
}

TEST_F(LangTest, LookupsAnswerFromTheBuiltTableInTheChosenLocale) {
  Lang::boot();
  const std::pair<std::string, std::string> cases[] = {
      {Lang::fetch("welcome"), "Welcome to Quimbo!"},
      {Lang::fetchXXX("day_xxx", 7), "Day 7"},
      {Lang::fetchXXX("attempt#", -3), "Attempt #-3"},
      {Lang::fetchXXXYYY("page_x_of_y", 2, 5), "Page 2 / 5"},
      {Lang::fetchSTR("accept_friend", "Mia"), "Mia wants to be your friend. Accept?"},
      // The inserted text is not searched again.
      {Lang::fetchSTR("levels_made_by_xxx", "XXX"), "Levels made by XXX"},
      {Lang::fetch("no_such_key"), ""},
      {Lang::fetch(""), ""},
      {Lang::fetch("null"), ""},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);

  // The locale is read at lookup time, so changing it needs no new boot.
  Lang::Locale = "fr";
  EXPECT_EQ(Lang::fetchXXX("day_xxx", 7), "Jour 7");
  EXPECT_EQ(Lang::fetchSTR("please_update", "Google Play"),
            "Veuillez mettre à jour le jeu sur Google Play pour continuer à jouer.");
  // The German text has no placeholder, so the argument is simply not shown.
  Lang::Locale = "de";
  EXPECT_EQ(Lang::fetchSTR("please_update", "Google Play"), "Bitte aktualisiere das Spiel, um weiterzuspielen.");
  Lang::Locale = "cn";
  EXPECT_EQ(Lang::fetchXXXYYY("page_x_of_y", 2, 5), "第 2 / 5 页");
  EXPECT_EQ(Lang::fetchSTR("your_level_approved", "Castle"), "你的关卡已通过社区认可！");
  // An unknown locale gives an empty text; there is no fallback to English.
  Lang::Locale = "xx";
  EXPECT_EQ(Lang::fetch("welcome"), "");
}

// A table file that is missing or does not read leaves the table as it was.
TEST_F(LangTest, BootRefusesABrokenFileAndKeepsTheTable) {
  // Saves both folders in the member initialisers, before the constructor body changes them, and
  // restores them on scope exit, even when an ASSERT leaves the test early.
  struct AssetsHere {
    std::string assets = eng::Paths::assetsDir(), generated = eng::Paths::generatedDir();
    explicit AssetsHere(const std::string& dir) {
      eng::Paths::setAssetsDir(dir);
      eng::Paths::setGeneratedDir(dir);
    }
    ~AssetsHere() {
      eng::Paths::setAssetsDir(assets);
      eng::Paths::setGeneratedDir(generated);
    }
  };
  std::string dir = rdtest::tempDir("lang");
  AssetsHere here(dir);

  Lang::boot();
  EXPECT_FALSE(Lang::TR);
  EXPECT_TRUE(eng::Log::contains("Lang.boot: cannot read Text/lang.tsv"));

  std::filesystem::create_directories(dir + "/Text");
  std::ofstream(dir + "/Text/lang.tsv") << "key\tlocale\ttext\nnull\ten\t\nnull\tfr\n";
  Lang::boot();
  EXPECT_FALSE(Lang::TR);
  EXPECT_TRUE(eng::Log::contains("Lang.boot: Text/lang.tsv line 3: not three fields split by tabs"));

  std::ofstream(dir + "/Text/lang.tsv") << "key\tlocale\ttext\nhello\ten\tHello\n";
  Lang::boot();
  ASSERT_TRUE(Lang::TR);
  std::ofstream(dir + "/Text/lang.tsv") << "key\tlocale\ttext\nhello\ten\tHello\r\n";
  Lang::boot();
  EXPECT_TRUE(eng::Log::contains("Lang.boot: Text/lang.tsv line 2: carriage return (lines end in \\n alone)"));
  // The one row left is from the earlier good file.
  ASSERT_EQ(Lang::TR->size(), 1u);
  EXPECT_EQ(Lang::fetch("hello"), "Hello");
}
