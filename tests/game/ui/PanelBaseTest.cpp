/*
 * Tests how a uiPanel class tracks its open panel through the static Instance. SetUp puts the JSON
 * template among the assets, activate builds a new object from it under the canvas and points
 * Instance at it, and destroying that object or resetting the engine empties Instance.
 */
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/support/PanelFixture.h"
#include "ui/uiPanel.h"

using namespace eng;

// A box opened the way the game's panels are.
class uiTestBox : public uiPanel<uiTestBox> {};
namespace {
Class<uiTestBox> regBox("uiTestBox", [](Class<uiTestBox>& c) { c.base<uiWidget>(); });

const char* kBox = R"({
  "name": "uiTestBox", "rect": { "size": [300, 200] }, "components": [ { "type": "uiTestBox" } ]
})";

class PanelBaseTest : public rdtest::PanelTest {
 protected:
  void SetUp() override {
    rdtest::PanelTest::SetUp();
    assets.put("GUI/uiTestBox", kBox);
  }
  rdtest::ExtraAssets assets;
};

TEST_F(PanelBaseTest, ActivateOpensTheClassTemplateAndInstanceIsTheLastOneOpenedWhileItLives) {
  EXPECT_FALSE(uiTestBox::Instance);
  Ref<uiTestBox> first = uiTestBox::activate();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gameObject().parent(), GameGUI::CanvasRoot.get());
  EXPECT_TRUE(uiTestBox::Instance == first);

  Ref<uiTestBox> second = uiTestBox::activate();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second == first);
  EXPECT_TRUE(uiTestBox::Instance == second);

  // The older box is still alive, yet Instance does not fall back to it.
  eng::destroy(&second->gameObject());
  EXPECT_FALSE(uiTestBox::Instance);  // a destroyed panel counts as empty
  EXPECT_TRUE(first);
}

TEST_F(PanelBaseTest, AnEngineResetForgetsTheInstanceEvenWhileSomethingKeepsItsMemory) {
  ASSERT_TRUE(uiTestBox::activate());
  // The pinned pointer keeps the memory alive across the reset, so the empty Instance below cannot
  // come from the memory having been freed.
  std::shared_ptr<uiTestBox> kept = uiTestBox::Instance.pin();  // as a late callback would
  eng::Engine::reset();
  EXPECT_TRUE(kept);
  EXPECT_FALSE(uiTestBox::Instance.pin());
}
}  // namespace
