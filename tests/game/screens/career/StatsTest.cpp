#include <gtest/gtest.h>

#include <string>

#include "screens/career/uiStats.h"
#include "tests/game/screens/career/CareerFixture.h"

using namespace eng;

namespace {

class StatsBox : public rdtest::CareerTest {
 protected:
  // Opened as a player opens it: the profile from the main menu, then its statistics button.
  void openBox() {
    if (!opened("uiConfig")) {
      ASSERT_TRUE(press("uiMainMenu/btnConfig"));
      settle();
    }
    ASSERT_TRUE(opened("uiConfig"));
    ASSERT_TRUE(press("uiConfig/btnShowStats"));
    settle();
    ASSERT_TRUE(opened("uiStats"));
    EXPECT_FALSE(opened("uiConfig"));
    EXPECT_TRUE(tidy());
  }
  static std::string cell(const std::string& group, const std::string& label) {
    return shown("uiStats/" + group + "/" + label);
  }
};

TEST_F(StatsBox, ANewProfileHasNothingToShowAtAnyLevel) {
  openBox();
  for (const char* g : {"rookie", "pro", "rockstar", "legend"}) {
    SCOPED_TRACE(g);
    for (const char* l : {"txtFair", "txtGood", "txtGreat", "txtPerfect"}) EXPECT_EQ(cell(g, l), "not available");
    EXPECT_EQ(cell(g, "txtNbBattles"), "(no battles)");
  }
}

// After a few songs each level shows its own shares over the songs it keeps (the last five), each share
// rounded on its own; OK hands back to the profile screen. The in-song screen records each song's notes at
// its end, as here.
TEST_F(StatsBox, AfterAFewSongsEachLevelShowsTheSharesOfItsLastSongs) {
  p->addNotesStats(10, 20, 30, 40, 1);
  for (int i = 0; i < 6; ++i) p->addNotesStats(1, 2, 3, 4, 2);
  p->addNotesStats(0, 0, 0, 10, 2);
  p->addNotesStats(1, 0, 0, 7, 3);
  p->addNotesStats(1, 1, 1, 0, 3);
  openBox();
  struct Row {
    const char* group;
    const char *fair, *good, *great, *perfect, *songs;
  } rows[] = {
      {"rookie", "10%", "20%", "30%", "40%", "(last 1 battle)"},
      {"pro", "8%", "16%", "24%", "52%", "(last 5 battles)"},
      {"rockstar", "18%", "9%", "9%", "64%", "(last 2 battles)"},
      {"legend", "not available", "not available", "not available", "not available", "(no battles)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.group);
    EXPECT_EQ(cell(r.group, "txtFair"), r.fair);
    EXPECT_EQ(cell(r.group, "txtGood"), r.good);
    EXPECT_EQ(cell(r.group, "txtGreat"), r.great);
    EXPECT_EQ(cell(r.group, "txtPerfect"), r.perfect);
    EXPECT_EQ(cell(r.group, "txtNbBattles"), r.songs);
  }
  ASSERT_TRUE(press("uiStats/btnOk"));
  settle();
  EXPECT_FALSE(exists("uiStats"));
  EXPECT_TRUE(opened("uiConfig"));
  // Opened again, the box is a new one and reads the figures anew.
  p->addNotesStats(0, 0, 0, 5, 4);
  openBox();
  EXPECT_EQ(cell("legend", "txtPerfect"), "100%");
  EXPECT_EQ(cell("legend", "txtNbBattles"), "(last 1 battle)");
}

// Songs played to their end count at the level they were played at, every note hit on time a PERFECT.
TEST_F(StatsBox, SongsPlayedCountAtTheirLevel) {
  winDuel(2);
  winDuel(2);
  openBox();
  EXPECT_EQ(cell("pro", "txtNbBattles"), "(last 2 battles)");
  EXPECT_EQ(cell("pro", "txtPerfect"), "100%");
  EXPECT_EQ(cell("pro", "txtFair"), "0%");
  EXPECT_EQ(cell("rookie", "txtNbBattles"), "(no battles)");
}

}  // namespace
