/*
 * Drives the game's start-up without a display, from the loading scene through the controller's
 * boot and the first replies to the rotating menu music. Tests on StageTest load SceneStage with
 * boot() and then call the controller's reply handlers by hand, so the test picks the reply and
 * its moment. LoadingSceneTest enters through SceneLoad instead and lets the stage come up behind
 * the bar. Frames advance through Headless::step, and random draws are scripted where a result
 * depends on them. Much of the state sits in globals such as ui::Main, uiLoad::Instance and
 * Game::API, so tests that loop over cases call Headless::boot() before each one.
 */
#include <gtest/gtest.h>

#include "catalogues/Opponents.h"

#include <cmath>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "core/BackgroundLoader.h"
#include "core/Game.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "flow/uiMain.h"
#include "gameplay/SongManager.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiLoad.h"
#include "stage/uiLoadingScene.h"
#include "tests/support/PanelFixture.h"
#include "ui/GameGUI.h"

using namespace eng;

namespace {
// The first screens of the start-up, as bare panels, so the routing can be seen.
const char* const kScreens[] = {"uiWelcomeBack",      "uiNewVersion", "uiOffline", "uiWelcomeNewPlayer",
                                "uiOfflineFirstTime", "uiMainMenu",   "uiWelcome"};

class StageTest : public rdtest::EngineTest {
 protected:
  // The random script outlives a single test, so it is cleared here and again in TearDown;
  // otherwise a leftover draw would feed the next test. The name written into each panel's JSON is
  // the one opened() looks up under the GUI canvas, so the two have to match.
  void SetUp() override {
    EngineTest::SetUp();
    Random::clearScript();
    for (const char* s : kScreens)
      assets.put(std::string("GUI/") + s, std::string(R"({"name":")") + s + R"(","components":[{"type":"uiWidget"}]})");
  }
  void TearDown() override {
    Random::clearScript();
    EngineTest::TearDown();
  }
  // The stage scene activated at once; its controller has booted.
  Ref<uiMain> boot() {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. Tests that need the controller check the returned reference themselves.
    EXPECT_TRUE(SceneManager::loadScene("SceneStage"));
    return ui::Main.as<uiMain>();
  }
  static bool opened(const char* name) { return static_cast<bool>(findObject(std::string("Canvas GUI/") + name)); }
  // Builds a mono clip of constant level whose only useful property is its length: 0.5 s gives
  // 22050 samples at 44100 Hz. A known length lets a test say in which frame a sound has ended.
  static std::shared_ptr<AudioClip> clip(float seconds) {
    return AudioClip::fromSamples(std::vector<float>(static_cast<size_t>(seconds * 44100), 0.1f), 44100, 1);
  }
  rdtest::ExtraAssets assets;
};

TEST_F(StageTest, BootRunsInItsOrder) {
  auto m = boot();
  ASSERT_TRUE(m);
  // The whole list is compared, so a boot step that is added, dropped or moved fails here until
  // this order is changed with it.
  EXPECT_EQ(m->BootOrder, (std::vector<std::string>{
                              "ui.Main", "Clock.boot", "Events.boot", "Easing.boot", "layers", "GameGUI.boot",
                              "GameBonus.init", "GameSongs.init", "GameLocations.init", "GameEquipment.init",
                              "GameBandMembers.init", "GameLuckyCharms.init", "GameCash.init", "GameSpecialPacks.init",
                              "GameTournaments.init", "SongManager", "Purchaser", "GameAPI", "Opponents"}));
  EXPECT_TRUE(Game::API);
  EXPECT_TRUE(Game::GamePurchaser);
  EXPECT_EQ(Opponents::AllOpponents.size(), 235u);
  EXPECT_EQ(m->API, Game::API);
  EXPECT_TRUE(Clock::Initialized);
  EXPECT_EQ(Game::LayerFx->name, "layerFx");
  EXPECT_EQ(Game::LayerMusic->name, "layerMusic");
  EXPECT_EQ(GameGUI::CanvasRoot->name, "Canvas GUI");
  EXPECT_EQ(GameGUI::LoadCanvas->name, "Canvas Loading");
  EXPECT_EQ(GameGUI::WarnCanvas->name, "Canvas Warning");
  EXPECT_FALSE(GameSongs::Songs.empty());
  ASSERT_TRUE(Game::songManager);
  // The rate test further down builds on this 0: the whole length of the first step is measured
  // against it.
  EXPECT_EQ(m->LastFrame, 0);
  EXPECT_FALSE(m->BG_MusicLoader);  // not before a reply
}

TEST_F(StageTest, FirstFrameShowsTheOverlayAndLoadsTheClick) {
  auto m = boot();
  // Booting alone does not create the overlay; the first frame does. Tests that use
  // uiLoad::Instance therefore step once before they touch it.
  EXPECT_FALSE(uiLoad::Instance);
  Headless::step();
  ASSERT_TRUE(uiLoad::Instance);
  EXPECT_TRUE(findObject("Canvas Loading/uiLoad"));
  ASSERT_TRUE(m->ClickSound);
  EXPECT_EQ(m->ClickSound->owner()->parent(), Game::LayerMusic.get());
}

TEST_F(StageTest, WelcomeFlagAndAccountIdDecideTheFirstConnection) {
  struct Case {
    bool welcomed;
    const char* unid;
    bool asks;
  } cases[] = {
      {false, "", true},
      {false, "a1b2", true},
      {true, "a1b2", false},
      {true, "", true},  // no login can answer: treated as a first start
  };
  // The player and the controller are reached through globals, hence the fresh boot for each row.
  // Flag and id can be set after boot() because needsFirstConnection() reads them when it is
  // called.
  for (const auto& c : cases) {
    Headless::boot();
    auto m = boot();
    GameAPI::player()->ShowedWelcome = c.welcomed ? 1 : 0;
    GameAPI::player()->Unid = c.unid;
    EXPECT_EQ(m->needsFirstConnection(), c.asks) << c.welcomed << " " << c.unid;
  }
}

TEST_F(StageTest, FrameLoopRunsTimersTweensThenTheRateLabel) {
  auto m = boot();
  Headless::step();
  std::vector<std::string> order;
  std::string labelSeenByTimer;
  Clock::evt(
      [&] {
        order.push_back("timer");
        labelSeenByTimer = m->txt_FPS->text;
      },
      0.0f);
  Easing::motion(
      Easing::linear, [&](float, bool) { order.push_back("tween"); }, 0, 1, 10, 0, false);
  // Cleared so the timer can tell whether the label was already written in this frame. Since the
  // captured string starts out empty too, that check only means something together with the order
  // check, which proves the timer ran.
  m->txt_FPS->text = "";
  Headless::step(0.02f);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "tween"}));
  EXPECT_EQ(labelSeenByTimer, "");  // the rate is measured after the timers and tweens
  EXPECT_EQ(m->txt_FPS->text, num::formatGeneral(m->FPS) + " secs");
  // One frame of 0.02 s gives 1 / 0.02 = 50.
  EXPECT_NEAR(m->FPS, 50, 0.01f);
}

TEST_F(StageTest, FrameRateStartsFromZeroAndNeverBecomesInfinite) {
  auto m = boot();
  Headless::step(0.25f);
  // 1 / 0.25 = 4.
  EXPECT_NEAR(m->FPS, 4, 1e-3f);  // measured from the 0 stored at boot
  // Frames of no length would divide by zero; the rate has to stay finite and above zero through
  // them.
  for (int i = 0; i < 3; ++i) Headless::step(0);
  EXPECT_TRUE(std::isfinite(m->FPS));
  EXPECT_GT(m->FPS, 0);
}

TEST_F(StageTest, LoginReplyRoutesToTheFirstScreen) {
  struct Case {
    const char* rcode;
    const char* log;
    const char* screen;
  } cases[] = {
      {"ok", "Login success!!", "uiWelcomeBack"},
      {"update_available", "Update Available!!", "uiNewVersion"},
      {"update_required", "Update Mandatory!!", "uiNewVersion"},
      {"error", "Login failed!!", "uiOffline"},
      {"N00", "Login failed!!", "uiOffline"},
  };
  // Both update replies open the same panel and are told apart by their log line, while the last
  // two rows send different codes down the same failure route. The captured log is cleared per
  // case, or the "Login failed!!" of one row would satisfy the next.
  for (const auto& c : cases) {
    Headless::boot();
    Log::clearCaptured();
    auto m = boot();
    Headless::step();
    ASSERT_TRUE(uiLoad::Instance->gameObject().activeSelf());
    m->loginResult(c.rcode, "https://example.invalid/update");
    EXPECT_TRUE(Log::contains(c.log)) << c.rcode;
    EXPECT_TRUE(opened(c.screen)) << c.rcode;
    EXPECT_FALSE(uiLoad::Instance->gameObject().activeSelf()) << c.rcode;
    EXPECT_TRUE(m->BG_MusicLoader) << c.rcode;  // whatever the reply
  }
}

// On a fast network the login can answer before the controller's first frame; the overlay that frame shows
// must not then cover the first screen for good.
TEST_F(StageTest, ALoginAnsweredBeforeTheFirstFrameLeavesNoOverlayOverItsScreen) {
  auto m = boot();
  m->loginResult("ok", "");
  ASSERT_TRUE(opened("uiWelcomeBack"));
  Headless::step();
  // Either outcome is fine, no overlay at all or an inactive one; the first operand also guards
  // the access to a missing instance.
  EXPECT_FALSE(uiLoad::Instance && uiLoad::Instance->gameObject().activeSelf());
}

TEST_F(StageTest, FirstConnectionReplyAsksOrGoesOffline) {
  auto m = boot();
  Headless::step();
  m->onFirstTimeConnection("ok", "");
  EXPECT_TRUE(opened("uiWelcomeNewPlayer"));
  EXPECT_FALSE(uiLoad::Instance->gameObject().activeSelf());
  EXPECT_FALSE(m->BG_MusicLoader);  // only the welcome's last step or a login starts it
  // A second question is a new panel every time.
  auto first = m->WelcomeNewPlayer;
  m->askIfNewPlayer();
  EXPECT_FALSE(first == m->WelcomeNewPlayer);

  m->onFirstTimeConnection("N00", "");
  EXPECT_TRUE(opened("uiOfflineFirstTime"));
  auto offline = m->UIOfflineFirstTime;
  // A different failure code still leads to the offline panel, and the equal handles show that no
  // second panel was made.
  m->onFirstTimeConnection("e01", "");
  EXPECT_TRUE(offline == m->UIOfflineFirstTime);  // reused while it lives
}

TEST_F(StageTest, OtherRoadsToTheFirstScreen) {
  auto m = boot();
  Headless::step();
  m->continueWelcome();
  EXPECT_TRUE(Log::contains("continueWelcome!!"));
  EXPECT_TRUE(opened("uiWelcomeBack"));
  EXPECT_FALSE(m->BG_MusicLoader);
  // The overlay is put back so that loadedAccountByEmail() has something to hide.
  uiLoad::activate();
  m->loadedAccountByEmail();
  EXPECT_FALSE(uiLoad::Instance->gameObject().activeSelf());
  EXPECT_TRUE(m->BG_MusicLoader);
  auto loader = m->BG_MusicLoader;
  m->startBackgroundLoader();
  EXPECT_EQ(m->BG_MusicLoader, loader);  // the first one stays
  m->showWelcomeNewPlayer();
  EXPECT_TRUE(opened("uiWelcome"));
}

TEST_F(StageTest, DelayedDownloaderStartWaitsOnScaledTime) {
  auto m = boot();
  Headless::step();
  m->delayedStartBackgroundLoader(10);
  // Nine steps of 1 s stay below the delay of 10. The next step of 1.01 s brings the sum to 10.01,
  // clear of any rounding at the limit.
  for (int i = 0; i < 9; ++i) Headless::step(1);
  EXPECT_FALSE(m->BG_MusicLoader);
  Headless::step(1.01f);
  EXPECT_TRUE(m->BG_MusicLoader);
}

TEST_F(StageTest, MenuMusicRotatesThroughTheFourLoops) {
  auto m = boot();
  Headless::step();
  m->stopLoop();  // before the music exists: only clears the flag
  EXPECT_FALSE(Log::contains("stopLoop"));
  Random::script({0.5f});  // 0.5 * 3 = 1.5: loop 2
  m->loadingCompleted();
  ASSERT_TRUE(m->OnMenu);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(m->AllLoops[i]) << i;
    EXPECT_EQ(m->AllLoops[i]->owner()->name, "finger-loop0" + std::to_string(i + 1));
    EXPECT_EQ(m->AllLoops[i]->owner()->parent(), Game::LayerMusic.get());
    m->AllLoops[i]->clip = clip(0.5f);
  }
  EXPECT_TRUE(m->CurLoop == m->AllLoops[1]);
  m->CurLoop->Play();  // with its clip now
  // While it plays nothing changes; in the frame it has ended the next loop starts.
  Random::script({1.0f, 0.0f});  // an exact 1 gives loop 4, the only way to get it
  // 0.25 s is inside the 0.5 s clip, so the loop stays. The next step brings 0.55 s, past its end,
  // and takes the scripted 1.0: 1.0 * 3 = 3 picks index 3. After 0.6 s more that loop is over as
  // well, and the draw of 0.0 picks index 0.
  Headless::step(0.25f);
  EXPECT_TRUE(m->CurLoop == m->AllLoops[1]);
  Headless::step(0.3f);
  EXPECT_TRUE(m->CurLoop == m->AllLoops[3]);
  EXPECT_TRUE(m->CurLoop->isPlaying());
  Headless::step(0.6f);
  EXPECT_TRUE(m->CurLoop == m->AllLoops[0]);
  // Stopped, the rotation ends until it is played again.
  m->stopLoop();
  EXPECT_TRUE(Log::contains("stopLoop"));
  EXPECT_FALSE(m->CurLoop->isPlaying());
  // Counting draws is stricter than comparing CurLoop, since a new draw could land on the same
  // loop and go unnoticed.
  long draws = Random::drawCount();
  m->nextLoop();
  Headless::step(1);
  EXPECT_EQ(Random::drawCount(), draws);
  Random::script({0.2f});
  m->playLoop();
  EXPECT_TRUE(m->CurLoop == m->AllLoops[0]);
  EXPECT_TRUE(m->CurLoop->isPlaying());
}

TEST_F(StageTest, ClickPlaysTheClickSound) {
  auto m = boot();
  Headless::step();
  m->ClickSound->clip = clip(0.1f);
  m->clickSound();
  EXPECT_TRUE(m->ClickSound->isPlaying());
}

// The start scene's bar: 20 % in the first second, the rest following the stage load in no less than a second.
class LoadingSceneTest : public StageTest {
 protected:
  // Returns an empty reference when the scene has no such object, so callers can assert on the
  // result.
  Ref<uiLoadingScene> start() {
    EXPECT_TRUE(SceneManager::loadScene("SceneLoad"));
    auto o = findObject("uiLoadingScene");
    return o ? o->getComponent<uiLoadingScene>() : Ref<uiLoadingScene>();
  }
  static float bar(const Ref<uiLoadingScene>& p) { return p->Bar->fillAmount; }
};

TEST_F(LoadingSceneTest, FastStageLoadStillTakesTwoSeconds) {
  Random::script({0.0f});
  auto p = start();
  ASSERT_TRUE(p);
  Headless::step(0.1f);
  EXPECT_EQ(p->txtHint->text, "Hint: Play in Practice Mode to improve your skills.");
  // A tenth of the first second fills a tenth of its 20 %: 0.2 * 0.1 = 0.02.
  EXPECT_NEAR(bar(p), 0.02f, 1e-4f);
  for (int i = 0; i < 9; ++i) Headless::step(0.1f);
  EXPECT_NEAR(bar(p), 0.2f, 1e-4f);
  EXPECT_EQ(p->txtPct->text, "20%");
  EXPECT_EQ(p->Step, 2);
  Headless::step(0.1f);  // the stage scene activates in this frame
  ASSERT_TRUE(ui::Main);
  EXPECT_FALSE(ui::Main.as<uiMain>()->OnMenu);
  // Step 2 counts from the frame in which it began: the load is done, the second is not.
  for (int i = 0; i < 7; ++i) Headless::step(0.1f);
  // Nine frames of 0.1 s count by now: the one that began step 2, the one that activated the stage
  // and the seven above. That is 0.9 of the second, so 0.2 + 0.8 * 0.9 = 0.92.
  EXPECT_NEAR(bar(p), 0.2f + 0.8f * 0.9f, 1e-3f);
  EXPECT_EQ(p->txtPct->text, "92%");
  EXPECT_FALSE(ui::Main.as<uiMain>()->OnMenu);
  Headless::step(0.1f);
  EXPECT_TRUE(ui::Main.as<uiMain>()->OnMenu);  // handed over: the menu music runs
  EXPECT_EQ(p->txtPct->text, "100%");
  Headless::step(0.1f);
  EXPECT_FALSE(SceneManager::getScene("SceneLoad"));
  // The reference turns false once its object is destroyed with the scene, so p must not be used
  // from here on.
  EXPECT_FALSE(p);
  EXPECT_TRUE(SceneManager::getScene("SceneStage"));
}

TEST_F(LoadingSceneTest, SlowStageLoadHoldsTheBarToItsProgress) {
  SceneManager::setSimulatedLoadSeconds(5);
  auto p = start();
  for (int i = 0; i < 10; ++i) Headless::step(0.1f);
  auto op = p->scene_op;
  ASSERT_TRUE(op);
  for (int i = 0; i < 20; ++i) {
    Headless::step(0.1f);
    EXPECT_NEAR(bar(p), 0.2f + 0.8f * op->progress, 1e-4f);
  }
  // A bar of 0.6 would mean half the load (0.2 + 0.8 * 0.5), so below it the stage cannot be
  // active and no controller exists yet.
  EXPECT_LT(bar(p), 0.6f);
  EXPECT_FALSE(ui::Main);
  ASSERT_TRUE(
      Headless::stepUntil([&] { return static_cast<bool>(ui::Main) && ui::Main.as<uiMain>()->OnMenu; }, 0.1f, 100));
  // One second for the first part plus five for the simulated load; the small allowance covers the
  // rounding of many added steps.
  EXPECT_GE(Time::time(), 6.0f - 1e-3f);
}

// The first four draws lie one in each quarter of 0 to 1 and give the four hints in turn. A draw
// of exactly 1 has to stay on the last hint instead of running past the table.
TEST_F(LoadingSceneTest, HintTable) {
  struct Case {
    float draw;
    const char* hint;
  } cases[] = {
      {0.0f, "Hint: Play in Practice Mode to improve your skills."},
      {0.3f, "Hint: Rent better instruments to improve your score."},
      {0.6f, "Hint: Wear a Lucky Charm to improve your score."},
      {0.8f, "Hint: Look at your Stats to get instruments that better fit your abilities."},
      {1.0f, "Hint: Look at your Stats to get instruments that better fit your abilities."},
  };
  for (const auto& c : cases) {
    Headless::boot();
    Random::script({c.draw});
    auto p = start();
    Headless::step(0.01f);
    EXPECT_EQ(p->txtHint->text, c.hint) << c.draw;
  }
}

}  // namespace
