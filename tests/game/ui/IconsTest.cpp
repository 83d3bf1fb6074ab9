#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Resources.h"
#include "engine/ui/Image.h"
#include "tests/support/Fixtures.h"
#include "ui/uiIcons.h"

using namespace eng;

namespace {

class IconsTest : public rdtest::EngineTest {};

// Every panel that shows a picture by id holds one for each id its screen passes, each a picture that is
// there; an id beyond the list hides the picture rather than showing the last one set.
TEST_F(IconsTest, EachPanelHasAPictureForEveryIdItsScreenPasses) {
  struct Case {
    const char* panel;
    const char* child;
    int ids;
  } cases[] = {
      {"GUI/uiBandMemberListCard", "uiBandMemberIcons", 16},
      {"GUI/uiLuckyCharmCard", "uiLuckyCharmIcons", 30},
      {"GUI/uiBuyCashCard", "uiCashIcons", 4},
      {"GUI/uiDailyGift", "luckyCharm/uiLuckyCharmIcons", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    auto t = Resources::load(c.panel);
    ASSERT_TRUE(t);
    auto root = Resources::buildDetached(t->root, c.panel);
    ASSERT_TRUE(root);
    auto holder = root->find(c.child);
    ASSERT_TRUE(holder);
    auto icons = holder->getComponent<uiIcons>();
    ASSERT_TRUE(icons);
    ASSERT_GE(static_cast<int>(icons->IconSpriteList.size()), c.ids);
    auto picture = holder->find("icon");
    ASSERT_TRUE(picture);
    for (int id = 0; id < c.ids; ++id) {
      const std::string& sprite = icons->IconSpriteList[static_cast<size_t>(id)];
      EXPECT_NE(Resources::fileFor(sprite, ".png"), "") << "no picture " << sprite << " for id " << id;
      icons->init(id);
      ASSERT_TRUE(icons->Icon);
      EXPECT_EQ(icons->Icon->sprite, sprite) << id;
      EXPECT_TRUE(picture->activeSelf()) << id;
    }
    for (int unknown : {-1, static_cast<int>(icons->IconSpriteList.size())}) {
      icons->init(unknown);
      EXPECT_FALSE(picture->activeSelf()) << unknown;
    }
  }
}

}  // namespace
