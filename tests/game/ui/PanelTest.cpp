/*
 * Runs panels through their life frame by frame without a display: loading from a template,
 * popping, sliding, flashing, taking input and being destroyed, and then tabs, the loading
 * overlays and localised labels. A small test panel is registered by name and its JSON template
 * added in SetUp, so GameGUI::load can build it. Time passes only when a test steps it, which lets
 * durations be checked to within a frame. References turn empty once their object is destroyed, so
 * tests that look at a dead panel pin its memory first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sys/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"
#include "stage/uiLoad.h"
#include "tests/support/PanelFixture.h"
#include "ui/uiWidget.h"

using namespace eng;

// A panel whose button closes it, as the reward screens do.
class uiTestPanel : public uiWidget {
 public:
  // Counts the presses that reached the handler, which shows whether a tap was let through.
  int presses = 0;
  void btnGo() {
    ++presses;
    // Passing false keeps the panel loaded but inactive, so the input test can reopen the same one
    // and go on counting.
    popOut(false);
  }
};
namespace {
Class<uiTestPanel> regPanel("uiTestPanel", [](Class<uiTestPanel>& c) {
  c.base<uiWidget>();
  // The name must match the handler named by onClick in the template below.
  c.handler("btnGo", &uiTestPanel::btnGo);
});

// The panel starts inactive, so tests see it hidden until they show it. SlideIn and SlideOut are
// the two anchored positions that the slide test expects.
const char* kPanel = R"({
  "name": "uiTestPanel", "active": false,
  "rect": { "size": [400, 300] },
  "components": [ { "type": "uiTestPanel", "fields": { "SlideIn": [0, 0], "SlideOut": [0, -800] } }, { "type": "Image" } ],
  "children": [
    { "name": "btnGo", "rect": { "size": [200, 80] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": { "handler": "btnGo" } } } ] }
  ]
})";

class PanelTest : public rdtest::PanelTest {
 protected:
  void SetUp() override {
    rdtest::PanelTest::SetUp();
    assets.put("GUI/uiTestPanel", kPanel);
  }
  // Each call builds a separate panel, even when one of the same name is already loaded.
  Ref<uiTestPanel> load() { return GameGUI::load("uiTestPanel").as<uiTestPanel>(); }
  static float scale(const Ref<uiTestPanel>& p) { return p->gameObject().transform.localScale.x; }
  rdtest::ExtraAssets assets;
};

TEST_F(PanelTest, PopInGrowsPastFullSizeAndSettlesAfterFourTenths) {
  auto p = load();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->gameObject().activeSelf());  // as the template has it
  p->popIn();
  EXPECT_TRUE(p->gameObject().activeSelf());
  // The start scale is set by popIn itself, before any frame has run.
  EXPECT_FLOAT_EQ(scale(p), 0.1f);
  EXPECT_EQ(p->Mode, uiWidget::STATE::PopIn);
  float peak = 0, t = 0;
  // The limit of one second makes a pop that never finishes fail the test instead of hanging it.
  // The expected 0.4 s is 24 frames, with one frame of tolerance.
  while (!p->Active && t < 1) {
    Headless::step(1.0f / 60.0f);
    t += 1.0f / 60.0f;
    peak = std::max(peak, scale(p));
    EXPECT_LE(scale(p), 1.25f + 1e-4f);
  }
  EXPECT_NEAR(t, 0.4f, 1.0f / 60.0f + 1e-4f);
  EXPECT_GT(peak, 1.1f);
  EXPECT_FLOAT_EQ(scale(p), 1);
  EXPECT_EQ(p->Mode, uiWidget::STATE::Idle);
  EXPECT_EQ(p->gameObject().transform.localScale.z, 1);
  EXPECT_FALSE(p->PopMotion);
  // Already shown at full size: done at once, without a tween.
  size_t motions = Easing::Motions.size();
  p->popIn();
  EXPECT_TRUE(p->Active);
  EXPECT_EQ(Easing::Motions.size(), motions);
}

TEST_F(PanelTest, PopInAgainWhilePoppingInRestartsFromHidden) {
  auto p = load();
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.2f);
  EXPECT_GT(scale(p), 0.1f);
  p->popIn();
  EXPECT_FLOAT_EQ(scale(p), 0.1f);
  // This is 0.5 s after the first popIn but 0.3 s after the second, so a pop that had merely
  // carried on would be finished by now. The next 0.12 s takes it to 0.42 s, past the end.
  rdtest::PanelTest::stepSeconds(0.3f);
  EXPECT_FALSE(p->Active);  // the restarted pop takes its full 0.4 s
  rdtest::PanelTest::stepSeconds(0.12f);
  EXPECT_TRUE(p->Active);
}

TEST_F(PanelTest, PopOutWindsUpShrinksAndDeactivatesOrDestroys) {
  for (bool destroyAfter : {false, true}) {
    auto p = load();
    p->popIn();
    rdtest::PanelTest::stepSeconds(0.5f);
    ASSERT_TRUE(p->Active);
    int handled = 0;
    // In the destroying pass p becomes empty, so the callback reads the panel through this pinned
    // pointer.
    std::shared_ptr<uiTestPanel> mem = p.pin();
    p->popOut(destroyAfter, [&] {
      ++handled;
      // The callback runs after Active has been cleared, although Active stays true during the
      // shrinking frames.
      EXPECT_FALSE(mem->Active);
    });
    EXPECT_EQ(p->Mode, uiWidget::STATE::PopOut);
    float peak = 0, t = 0;
    while (p && p->gameObject().activeSelf() && t < 1) {
      Headless::step(1.0f / 60.0f);
      t += 1.0f / 60.0f;
      // The step may have just destroyed or hidden the panel; reading its scale then would go
      // through an empty reference.
      if (!p || !p->gameObject().activeSelf()) break;
      peak = std::max(peak, scale(p));
      EXPECT_TRUE(p->Active);  // still shown while it shrinks
    }
    EXPECT_NEAR(t, 0.4f, 1.0f / 60.0f + 1e-4f);
    EXPECT_GT(peak, 1.1f);
    EXPECT_LE(peak, 1.25f + 1e-4f);
    EXPECT_EQ(handled, 1);
    if (destroyAfter) {
      EXPECT_FALSE(p);
    } else {
      ASSERT_TRUE(p);
      EXPECT_FALSE(p->Active);
      EXPECT_EQ(p->gameObject().parent(), GameGUI::CanvasRoot.get());  // stays, inactive, in its canvas
      // It can pop in again, from hidden.
      p->popIn();
      EXPECT_FLOAT_EQ(scale(p), 0.1f);
    }
  }
}

TEST_F(PanelTest, PopOutWhilePoppingInHidesAtOnce) {
  auto p = load();
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.1f);
  bool handled = false;
  // At 0.1 s the pop-in is still running, so there is no shrinking: the callback runs inside this
  // call and the panel is gone when it returns.
  p->popOut(true, [&] { handled = true; });
  EXPECT_TRUE(handled);
  EXPECT_FALSE(p);
}

TEST_F(PanelTest, PanelPoppingOutTakesNoInput) {
  auto p = load();
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.5f);
  const std::string path = "Canvas GUI/uiTestPanel/btnGo";
  // The press runs btnGo, which starts the pop-out; from then on the panel refuses presses and the
  // count stays at 1.
  EXPECT_TRUE(Headless::pressButton(path));
  EXPECT_FALSE(Headless::pressButton(path));  // second tap during the pop-out
  EXPECT_EQ(p->presses, 1);
  // The same by touches on the screen: tap, then tap again while it shrinks.
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.5f);
  // The centre is taken once the panel is at rest. The first tap raises the count from 1 to 2 and
  // starts the pop-out, and the second lands on a shrinking panel.
  Vec2 at = *RectLayout::screenCenter(*findObject(path));
  for (int tap = 0; tap < 2; ++tap) {
    Headless::touchDown(0, at);
    Headless::step();
    Headless::touchUp(0);
    Headless::step();
  }
  EXPECT_EQ(p->presses, 2);
  rdtest::PanelTest::stepSeconds(0.5f);
  // Shown again, it takes input again.
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.5f);
  EXPECT_TRUE(Headless::pressButton(path));
  EXPECT_EQ(p->presses, 3);
}

TEST_F(PanelTest, DestroyedPanelIgnoresItsMotions) {
  auto p = load();
  // Keeps the memory so that the panel's state can still be read after its object is destroyed.
  std::shared_ptr<uiTestPanel> keep = p.pin();
  p->popIn();
  rdtest::PanelTest::stepSeconds(0.1f);
  float s = scale(p);
  destroy(&p->gameObject());
  EXPECT_TRUE(keep->Destroyed);
  rdtest::PanelTest::stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(keep->gameObject().transform.localScale.x, s);
  EXPECT_FALSE(keep->Active);
  keep->popIn();
  keep->popOut(false);
  // PopIn is left from before the destruction; a popOut that had any effect would have changed it.
  EXPECT_EQ(keep->Mode, uiWidget::STATE::PopIn);  // neither did anything
}

TEST_F(PanelTest, SlidesMoveBetweenTheTwoPositions) {
  auto p = load();
  p->slideOut(0.5f);  // not shown: straight to the out position, hidden
  EXPECT_EQ(p->gameObject().transform.anchoredPosition, (Vec2{0, -800}));
  EXPECT_FALSE(p->gameObject().activeSelf());
  p->slideIn(0.5f);
  EXPECT_TRUE(p->gameObject().activeSelf());
  rdtest::PanelTest::stepSeconds(0.25f);
  float y = p->gameObject().transform.anchoredPosition.y;
  EXPECT_GT(y, -800);
  EXPECT_LT(y, 0);
  // 0.25 + 0.3 = 0.55 s, just past the slide of 0.5 s, so the position must be exactly the end
  // point.
  rdtest::PanelTest::stepSeconds(0.3f);
  EXPECT_EQ(p->gameObject().transform.anchoredPosition, (Vec2{0, 0}));
  EXPECT_TRUE(p->Active);
  p->slideOut(0.5f);
  // Sliding out clears Active at the start, unlike popping out, which clears it at the end.
  EXPECT_FALSE(p->Active);
  rdtest::PanelTest::stepSeconds(0.55f);
  EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST_F(PanelTest, FlashingPulseSwingsBetweenItsBounds) {
  auto p = load();
  p->enable();
  p->flashScale(0.2f, 0.4f);
  // The start values lie outside the possible range, so the first frame replaces both. An
  // amplitude of 0.2 around 1 gives the bounds 0.8 and 1.2.
  float lo = 10, hi = 0;
  for (int i = 0; i < 120; ++i) {
    Headless::step(1.0f / 60.0f);
    lo = std::min(lo, scale(p));
    hi = std::max(hi, scale(p));
    EXPECT_FLOAT_EQ(p->gameObject().transform.localScale.z, scale(p));
  }
  EXPECT_NEAR(hi, 1.2f, 1e-4f);
  EXPECT_NEAR(lo, 0.8f, 1e-4f);
  p->stopFlashScale();
  Headless::step();
  EXPECT_EQ(p->gameObject().transform.localScale, Vec3::one());
}

TEST_F(PanelTest, FullScreenFillsTheReferenceCanvas) {
  auto p = load();
  p->setFullScreen();
  EXPECT_NEAR(p->RT->sizeDelta.x, 1136, 1e-3f);
  // 639 is 1136 × 9 / 16.
  EXPECT_NEAR(p->RT->sizeDelta.y, 639, 0.01f);
  EXPECT_NEAR(p->actualCanvasHeight(), 639, 0.01f);
}

TEST_F(PanelTest, LoaderPicksTheCanvasByName) {
  // The size is set before boot, and the factor comes out as 1136 / 1920 = 0.5916667. GUI
  // coordinates start at the screen centre, so the right edge is (1920 - 960) × 0.5916667 = 568.
  Screen::setSize(1920, 1080);
  GameGUI::boot();
  EXPECT_NEAR(GameGUI::ScaleFactor, 0.5916667f, 1e-6f);
  EXPECT_EQ(GameGUI::screenToGUI(960, 540), (Vec2{0, 0}));
  EXPECT_NEAR(GameGUI::screenToGUI({1920, 540}).x, 568, 1e-3f);

  auto overlay = GameGUI::load("uiLoad");
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->gameObject().parent(), GameGUI::LoadCanvas.get());
  // The overlay covers the screen while shown, so it is put away before the hit test below.
  overlay->disable();
  auto a = load(), b = load();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a->gameObject().parent(), GameGUI::CanvasRoot.get());
  EXPECT_EQ(b->gameObject().siblingIndex(), static_cast<int>(GameGUI::CanvasRoot->childCount()) - 1);
  EXPECT_TRUE(a->Initialized && b->Initialized);
  // The newer panel is drawn, and hit, above the older one.
  a->enable();
  b->enable();
  Vec2 at = *RectLayout::screenCenter(b->gameObject());
  // The button belongs to the btnGo object, whose parent tells which of the two overlapping panels
  // was hit.
  EXPECT_EQ(UISystem::buttonAt(at)->owner()->parent(), &b->gameObject());

  size_t before = GameGUI::CanvasRoot->childCount();
  EXPECT_FALSE(GameGUI::load("uiNoSuchPanel"));
  // A failed load must leave no half-built child behind.
  EXPECT_EQ(GameGUI::CanvasRoot->childCount(), before);
}

TEST_F(PanelTest, DisableAllHidesEveryPanelOfTheScreenCanvas) {
  auto a = load();
  a->enable();
  // A child without a widget, which disableAll has to pass over.
  Object::create("notAPanel", GameGUI::CanvasRoot.get());
  GameGUI::disableAll();
  EXPECT_FALSE(a->Active);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_TRUE(Log::contains("GameGUI.disableAll"));
  EXPECT_TRUE(Log::contains("Force disable GUI >> uiTestPanel (uiTestPanel)"));
}

TEST_F(PanelTest, TabShowsOneLookAtATime) {
  auto tab = Object::create("tab");
  for (const char* look : {"selected", "unselected"}) {
    auto o = Object::create(look, tab.get());
    auto label = Object::create(std::string(look) == "selected" ? "txtSelected" : "txtUnselected", o.get());
    label->addComponent<RichText>();
  }
  Ref<uiTab> t = tab->addComponent<uiTab>();
  t->setText("early");  // nothing known yet
  t->setSelected(true);
  EXPECT_TRUE(findObject("tab/selected"));
  EXPECT_FALSE(findObject("tab/unselected"));
  // Held to show that the tab keeps its reference to a look after hiding it; findObject no longer
  // finds that look.
  Ref<Object> firstLook = t->selectedObj;
  t->setSelected(false);
  EXPECT_FALSE(findObject("tab/selected"));
  EXPECT_TRUE(findObject("tab/unselected"));
  EXPECT_TRUE(t->selectedObj == firstLook);
  t->setText("Guitars");
  EXPECT_EQ(t->txtSelected->text, "Guitars");
  EXPECT_EQ(t->txtUnselected->text, "Guitars");
}

TEST_F(PanelTest, LoadingOverlayShowsAndHidesWithoutNesting) {
  // Two activations are undone by the single hide below: they are not counted.
  uiLoad::activate();
  uiLoad::activate();
  ASSERT_TRUE(uiLoad::Instance);
  EXPECT_EQ(GameGUI::LoadCanvas->childCount(), 1u);  // loaded once
  EXPECT_TRUE(uiLoad::Instance->gameObject().activeSelf());
  uiLoad::hide();
  EXPECT_FALSE(uiLoad::Instance->gameObject().activeSelf());
  // The overlay covers the screen while shown.
  uiLoad::activate();
  EXPECT_TRUE(UISystem::isPointerOverUI({5, 5}));
}

TEST_F(PanelTest, TimedOverlayFillsOverItsTimeAndCloses) {
  uiLoading::activate(2, "Downloading");
  ASSERT_TRUE(uiLoading::Instance);
  EXPECT_TRUE(uiLoading::isActive());
  EXPECT_EQ(uiLoading::Instance->txtTitle->text, "Downloading");
  EXPECT_EQ(uiLoading::Instance->txtPct->text, "0%");
  // 50 × 0.02 s is 1 s of 2, hence half a bar. The 51 further steps reach 2.02 s, so rounding in
  // the sum cannot leave the overlay open.
  for (int i = 0; i < 50; ++i) Headless::step(0.02f);
  EXPECT_NEAR(uiLoading::Instance->Bar->fillAmount, 0.5f, 1e-3f);
  EXPECT_EQ(uiLoading::Instance->txtPct->text, "50.0%");
  for (int i = 0; i < 51; ++i) Headless::step(0.02f);
  EXPECT_FALSE(uiLoading::isActive());
  EXPECT_EQ(uiLoading::Instance->txtPct->text, "100%");
  EXPECT_FALSE(uiLoading::Instance->gameObject().activeSelf());
  // hideIn shortens a running overlay.
  uiLoading::activate(10, "Again");
  uiLoading::hideIn(0.1f);
  // Six steps make 0.12 s, just past the 0.1 s asked for. TotalTime still reads 10, so hideIn
  // leaves the original duration alone.
  for (int i = 0; i < 6; ++i) Headless::step(0.02f);
  EXPECT_FALSE(uiLoading::isActive());
  EXPECT_FLOAT_EQ(uiLoading::Instance->TotalTime, 10);
}

}  // namespace

// Localised labels go to the plain label of a child, and only there (the text table is empty).
TEST_F(PanelTest, LocalisedTextsFillOnlyAPlainLabel) {
  auto p = load();
  auto label = Object::create("txtTitle", &p->gameObject())->addComponent<Text>();
  auto rich = Object::create("txtRich", &p->gameObject())->addComponent<RichText>();
  // The expected text is empty, so each label gets a text first; otherwise a call that did nothing
  // would pass too.
  label->text = rich->text = "old";
  p->locText("txtTitle", "welcome");
  EXPECT_EQ(label->text, "");
  label->text = "old";
  p->locTextXXX("txtTitle", "day_xxx", 7);
  EXPECT_EQ(label->text, "");
  label->text = "old";
  p->locTextSTR("txtTitle", "accept_friend", "band");
  EXPECT_EQ(label->text, "");
  p->locText("btnGo", "welcome");  // a child without a label: nothing happens
  p->locText("txtRich", "welcome");
  EXPECT_EQ(rich->text, "old");
}
