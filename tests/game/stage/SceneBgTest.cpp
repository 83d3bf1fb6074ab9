/*
 * Checks how the stage backdrop reacts to setBg: which picture it draws, when the four band
 * members show and when the hands animation exists. The fixture builds the real SceneBg node from
 * the stage scene's JSON, and waking it puts the component in Game::sceneBgs, where the tests pick
 * it up. Tests that show backdrop 0 first create the profile, because the line-up comes from its
 * CurrentlyOnBand.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Game.h"
#include "engine/scene/Resources.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiSceneBg.h"
#include "tests/support/Fixtures.h"

namespace {

// The backdrop object exactly as the stage scene carries it.
class SceneBgTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::ifstream in(std::string(RD_SOURCE_DIR) + "/assets/Scenes/SceneStage.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& node : scene["objects"])
      if (node.value("name", "") == "SceneBg") bgObject = eng::Resources::instantiate(node, "Scenes/SceneStage");
    ASSERT_TRUE(bgObject);
    bg = Game::sceneBgs;
    ASSERT_TRUE(bg);
  }
  void TearDown() override {
    // Game's references are static, so they are dropped here before the engine goes down and the
    // next test starts.
    Game::reset();
    EngineTest::TearDown();
  }
  PlayerData& profile() {
    GameAPI::create();
    return *Game::API->Data;
  }
  // A missing renderer counts as not shown, so membersHidden alone does not prove that the
  // renderers were found.
  bool shown(const eng::Ref<eng::SpriteRenderer>& r) { return r && r->gameObject().activeInHierarchy(); }
  bool membersShown() {
    return shown(bg->RendererSinger) && shown(bg->RendererGuitarrist) && shown(bg->RendererBassist) &&
           shown(bg->RendererDrummer);
  }
  // Stricter than negating membersShown: with one to three members visible, both helpers return
  // false.
  bool membersHidden() {
    return !shown(bg->RendererSinger) && !shown(bg->RendererGuitarrist) && !shown(bg->RendererBassist) &&
           !shown(bg->RendererDrummer);
  }
  int handsCopies() {
    int n = 0;
    for (const auto& c : bgObject->children())
      if (c->name == "handsAnimation1" && !c->isDestroyed()) ++n;
    return n;
  }

  eng::Ref<eng::Object> bgObject;
  eng::Ref<uiSceneBg> bg;
};

TEST_F(SceneBgTest, WakingRegistersFindsTheRenderersAndHidesTheMembers) {
  EXPECT_TRUE(bg->RendererBg);
  EXPECT_EQ(bg->RendererBg->owner(), bgObject.get());
  ASSERT_TRUE(bg->RendererSinger && bg->RendererGuitarrist && bg->RendererBassist && bg->RendererDrummer);
  EXPECT_EQ(bg->RendererBassist->gameObject().name, "bassist");
  EXPECT_EQ(bg->RendererGuitarrist->gameObject().name, "guitarrist");
  EXPECT_TRUE(membersHidden());
  EXPECT_FALSE(bg->HandsAnimation);
  // The tests below index the member list up to 15, so 16 entries are the least they need.
  EXPECT_GE(bg->BgsSpriteList.size(), 16u);
  EXPECT_GE(bg->BandMemberSprites.size(), 16u);
}

TEST_F(SceneBgTest, MainMenuBackdropShowsTheLineUpAndAnEmptySlotByItsOwnNumber) {
  PlayerData& p = profile();
  p.CurrentlyOnBand = {7, -1, 10, 15};  // singer, guitarist (empty), bassist, drummer
  bg->setBg(0);
  EXPECT_EQ(bg->RendererBg->sprite, bg->BgsSpriteList[0]);
  EXPECT_EQ(bg->RendererSinger->sprite, bg->BandMemberSprites[7]);
  // The empty guitarist slot is index 1 of the line-up, so -1 falls back to member sprite 1.
  EXPECT_EQ(bg->RendererGuitarrist->sprite, bg->BandMemberSprites[1]);
  EXPECT_EQ(bg->RendererBassist->sprite, bg->BandMemberSprites[10]);
  EXPECT_EQ(bg->RendererDrummer->sprite, bg->BandMemberSprites[15]);
  EXPECT_TRUE(membersShown());
  ASSERT_TRUE(bg->HandsAnimation);
  EXPECT_TRUE(bg->HandsAnimation->activeInHierarchy());
  EXPECT_EQ(bg->HandsAnimation->parent(), bgObject.get());
}

TEST_F(SceneBgTest, LeavingTheMenuHidesMembersAndHandsAndComingBackShowsTheCurrentLineUp) {
  PlayerData& p = profile();
  p.CurrentlyOnBand = {0, 1, 2, 3};
  bg->setBg(0);
  // Leaving the menu switches the hands off but keeps the object, ready for the next return.
  bg->setBg(3);
  EXPECT_EQ(bg->RendererBg->sprite, bg->BgsSpriteList[3]);
  EXPECT_TRUE(membersHidden());
  ASSERT_TRUE(bg->HandsAnimation);
  EXPECT_FALSE(bg->HandsAnimation->activeInHierarchy());

  p.CurrentlyOnBand = {4, 5, 6, -1};
  bg->setBg(0);
  EXPECT_TRUE(membersShown());
  EXPECT_TRUE(bg->HandsAnimation->activeInHierarchy());
  EXPECT_EQ(bg->RendererSinger->sprite, bg->BandMemberSprites[4]);
  EXPECT_EQ(bg->RendererGuitarrist->sprite, bg->BandMemberSprites[5]);
  EXPECT_EQ(bg->RendererBassist->sprite, bg->BandMemberSprites[6]);
  EXPECT_EQ(bg->RendererDrummer->sprite, bg->BandMemberSprites[3]);
}

TEST_F(SceneBgTest, HandsAnimationIsMadeOnceHoweverOftenTheMenuBackdropShows) {
  profile();
  bg->setBg(0);
  auto first = bg->HandsAnimation;
  // Four more visits to backdrop 0, some back to back, must all reuse the first object.
  for (int id : {0, 2, 0, 1, 0, 0}) bg->setBg(id);
  EXPECT_TRUE(bg->HandsAnimation == first);
  EXPECT_EQ(handsCopies(), 1);
}

// No profile is created here, since only the menu backdrop needs a line-up.
TEST_F(SceneBgTest, OtherBackdropBeforeTheMenuMakesNoHands) {
  bg->setBg(5);
  EXPECT_EQ(bg->RendererBg->sprite, bg->BgsSpriteList[5]);
  EXPECT_FALSE(bg->HandsAnimation);
  EXPECT_EQ(handsCopies(), 0);
  EXPECT_TRUE(membersHidden());
}

TEST_F(SceneBgTest, UnknownBackdropIdKeepsThePictureUp) {
  bg->setBg(4);
  // Covers an id below the range, the first one past sixteen pictures and one far beyond; picture
  // 4 must stay each time.
  for (int id : {-1, 16, 99}) {
    bg->setBg(id);
    EXPECT_EQ(bg->RendererBg->sprite, bg->BgsSpriteList[4]) << id;
    EXPECT_TRUE(membersHidden()) << id;
  }
}

}  // namespace
