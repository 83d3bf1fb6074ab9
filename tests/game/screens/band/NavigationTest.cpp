#include <gtest/gtest.h>

#include "screens/band/uiBandMembers.h"
#include "screens/band/uiEquipment.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class Navigation : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
  }
};

// Each type or role the other screens ask for opens on its own tab, over the screen's own backdrop; the
// screen is kept while open and loaded anew after its close.
TEST_F(Navigation, TheScreensOpenOnTheTabTheyAreAskedForAndGoWithTheirClose) {
  struct Case {
    int type;
    const char* myList;
    const char* title;
  } types[] = {{1, "My Guitars", "Flaming star"}, {2, "My Basses", "Red Jewel"}, {3, "My Drum Sets", "Pink thunder"}};
  for (const auto& c : types) {
    SCOPED_TRACE(c.myList);
    m->showEquipment(false, c.type);
    settle();
    EXPECT_EQ(shown("uiEquipment/tabMyEquip/selected/txtSelected"), c.myList);
    EXPECT_EQ(shown("uiEquipment/txtTitle"), c.title);
    EXPECT_EQ(backdrop(), 2);
    EXPECT_TRUE(tidy());
  }
  auto kept = m->Equipment;
  m->showEquipment(false, 1);
  EXPECT_TRUE(m->Equipment == kept);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();
  EXPECT_FALSE(m->Equipment);
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(backdrop(), 0);
  ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
  EXPECT_TRUE(m->Equipment);
  EXPECT_FALSE(m->Equipment == kept);
  ASSERT_TRUE(press("uiEquipment/btnClose"));

  // Each role on the member on stage.
  for (int role = 1; role <= 4; ++role) {
    SCOPED_TRACE(role);
    m->showBandMembers(false, role);
    settle();
    EXPECT_EQ(shown("uiBandMembers/txtTitle"), GameBandMembers::getMember(role - 1)->Name);
    EXPECT_EQ(backdrop(), 1);
    EXPECT_TRUE(tidy());
  }
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();
  EXPECT_FALSE(m->BandMembers);
  EXPECT_TRUE(opened("uiMainMenu"));
}

// Opened from the line-up check before a duel, the screens go back to it when they close.
TEST_F(Navigation, FromTheLineUpCheckTheCloseGoesBackToIt) {
  m->showEquipment(true, 2);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_FALSE(m->Equipment);
  hideScreen(m->BandEquipToPlay);
  m->showBandMembers(true, 3);
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_FALSE(m->BandMembers);
}

}  // namespace
