/*
 * Exercises objects, components, templates and scenes by logging each hook of a Probe in gEvents
 * and comparing that log with the expected order. Probes are made either in code or from JSON that
 * the fixture writes into a temporary assets folder, where Resources and SceneManager look for it.
 * Headless::step plays the frames in which Start and Update run and asynchronous work completes.
 * Lookups and templates that fail are counted through LookupLog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sys/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {
// Shared by all probes, so the order of events across objects can be checked too. The fixture
// empties it before each test.
std::vector<std::string> gEvents;

// Each event begins with the tag as it is when the hook runs. A probe added in code therefore logs
// "p.Awake" before the caller can change its tag, while one from a template already logs its own,
// as in "panel.Awake".
class Probe : public Component {
 public:
  std::string tag = "p";
  // Not registered as a field below, so it counts updates only and no template sets it.
  int count = 0;
  float speed = 0;
  Vec2 where;
  // In a template both this and label are written as "@" and a path. The same path gives the
  // object here and its Text component in label.
  Ref<Object> other;
  Ref<Text> label;
  std::vector<int> list;
  void Awake() override { gEvents.push_back(tag + ".Awake"); }
  void Start() override { gEvents.push_back(tag + ".Start"); }
  void Update() override {
    ++count;
    gEvents.push_back(tag + ".Update");
  }
  void OnDestroy() override { gEvents.push_back(tag + ".OnDestroy"); }
  void btnPress() { gEvents.push_back(tag + ".btnPress"); }
};

class DerivedProbe : public Probe {
 public:
  void btnOnlyDerived() { gEvents.push_back(tag + ".derived"); }
};

// Registered during static initialization, so the class is known before any test runs. The strings
// are the names templates use for the type, its fields and its button handlers.
Class<Probe> regProbe("Probe", [](Class<Probe>& c) {
  c.field("tag", &Probe::tag);
  c.field("speed", &Probe::speed);
  c.field("where", &Probe::where);
  c.field("other", &Probe::other);
  c.field("label", &Probe::label);
  c.field("list", &Probe::list);
  c.handler("btnPress", &Probe::btnPress);
});
Class<DerivedProbe> regDerived("DerivedProbe", [](Class<DerivedProbe>& c) {
  // Lets a template give a DerivedProbe the fields and handlers registered for Probe; the panel
  // test sets "tag" and binds "btnPress" that way.
  c.base<Probe>();
  c.handler("btnOnlyDerived", &DerivedProbe::btnOnlyDerived);
});

class Scene : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gEvents.clear();
    assets_ = rdtest::tempDir("assets");
    // Must be read before the folder is changed, since TearDown puts this value back.
    saved_ = Paths::assetsDir();
    Paths::setAssetsDir(assets_);
    // Tests reuse paths such as "Scenes/Stage" with other contents, so a template cached by an
    // earlier test must not be found here.
    Resources::clearCache();
  }
  void TearDown() override {
    Paths::setAssetsDir(saved_);
    Resources::clearCache();
    EngineTest::TearDown();
  }
  // Takes the path without its extension: "GUI/panel" becomes GUI/panel.json under assets_. The
  // folders are made first because ofstream does not create them, and the temporary stream closes
  // at the end of its statement, so the file is complete on return.
  void write(const std::string& path, const std::string& json) {
    auto file = std::filesystem::path(assets_) / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  std::string assets_, saved_;
};

TEST_F(Scene, HooksRunInOrderAndOnlyWhileActiveAndEnabled) {
  Ref<Object> o = Object::create("o");
  auto p = o->addComponent<Probe>();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"p.Awake"}));  // creation at once, in an active object
  Headless::step();
  Headless::step();
  // Start and the first Update share the first frame, so two steps give one Start and two Updates.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"p.Awake", "p.Start", "p.Update", "p.Update"}));

  o->setActive(false);
  Headless::step(1.0f / 60, 3);
  EXPECT_EQ(p->count, 2);
  o->setActive(true);
  // The object is active again here, so only the component's own switch holds Update back.
  p->setEnabled(false);
  Headless::step();
  EXPECT_EQ(p->count, 2);
  p->setEnabled(true);
  Headless::step();
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "p.Start"), 1);  // first-frame hook once
}

TEST_F(Scene, InactiveObjectWakesOnFirstActivation) {
  Ref<Object> parent = Object::create("parent");
  parent->setActive(false);
  // The child is not switched off itself; its parent's state alone keeps the probe from waking.
  Ref<Object> child = Object::create("child", parent.get());
  child->addComponent<Probe>();
  Headless::step();
  EXPECT_TRUE(gEvents.empty());
  parent->setActive(true);
  // No step lies between, so Awake runs inside setActive.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"p.Awake"}));
}

TEST_F(Scene, ComponentMadeDuringUpdateStartsNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      // Without this guard each frame would spawn another probe and the counts below would grow.
      if (done) return;
      done = true;
      // The tag is set after Awake has run, which is why only Start and Update are looked for
      // under "late".
      Object::create("late")->addComponent<Probe>()->tag = "late";
    }
  };
  Object::create("s")->addComponent<Spawner>();
  Headless::step();
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "late.Update"), 0);
  Headless::step();
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "late.Start"), 1);
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "late.Update"), 1);
}

TEST_F(Scene, DestroyedObjectReadsEmptyWhileAHeldCallbackStillRunsSafely) {
  Ref<Object> o = Object::create("o");
  Ref<Probe> p = o->addComponent<Probe>();
  std::function<void()> late = p->bind(&Probe::btnPress);  // keeps the memory, like a timer would
  Ref<Object> child = Object::create("child", o.get());

  // OnDestroy runs within this call, and the references read empty at once, before any frame has
  // passed.
  destroy(o);
  EXPECT_FALSE(o);
  EXPECT_FALSE(p);
  EXPECT_FALSE(child);  // the whole subtree
  EXPECT_EQ(gEvents.back(), "p.OnDestroy");
  Headless::step(1.0f / 60, 3);  // purge runs; the callback still holds the component
  EXPECT_EQ(World::graveyardSize(), 1u);
  late();
  EXPECT_EQ(gEvents.back(), "p.btnPress");
  // Dropping the callback gives up the last hold on the component, so the next step can purge it.
  late = nullptr;
  Headless::step();
  EXPECT_EQ(World::graveyardSize(), 0u);
}

TEST_F(Scene, FindByPathAndComponentsByClassAndBase) {
  Ref<Object> root = Object::create("root");
  Ref<Object> a = Object::create("a", root.get());
  Ref<Object> b = Object::create("b", a.get());
  Object::create("c", b.get())->addComponent<DerivedProbe>();
  EXPECT_EQ(root->find("a/b/c")->name, "c");
  // findObject takes a path from a root, or a bare name that may lie deeper, like "c" three levels
  // down.
  EXPECT_TRUE(findObject("root/a/b"));
  EXPECT_TRUE(findObject("c"));
  EXPECT_TRUE(root->find("a/b/c")->getComponent<Probe>());  // by base class
  EXPECT_TRUE(root->getComponentInChildren<DerivedProbe>());
  // tryFind leaves no trace when nothing is found, whereas find records a miss holding the path.
  EXPECT_FALSE(root->tryFind("a/x"));
  EXPECT_TRUE(LookupLog::misses().empty());
  EXPECT_FALSE(root->find("a/x"));
  ASSERT_EQ(LookupLog::misses().size(), 1u);
  EXPECT_NE(LookupLog::misses()[0].find("a/x"), std::string::npos);
  forgiveMisses();
}

TEST_F(Scene, SiblingOrderAndReparenting) {
  Ref<Object> p = Object::create("p");
  Ref<Object> x = Object::create("x", p.get());
  Ref<Object> y = Object::create("y", p.get());
  Ref<Object> z = Object::create("z", p.get());
  // The order becomes z, x, y, which moves x from 0 to 1.
  z->setSiblingIndex(0);
  EXPECT_EQ(p->child(0)->name, "z");
  EXPECT_EQ(x->siblingIndex(), 1);
  // Moving x under y also takes it out of p, leaving z and y there.
  x->setParent(y.get());
  EXPECT_EQ(p->childCount(), 2u);
  EXPECT_EQ(y->child(0), x.get());
}

TEST_F(Scene, TemplateSetsFieldsResolvesReferencesAndBindsButtonsByHandlerName) {
  // The references point at a node described further down, so they can be resolved only once that
  // node exists. The buttons name just a handler, not its owner; the component that has it sits on
  // the panel, two levels above them.
  write("GUI/panel", R"({
    "name": "panel", "rect": { "anchored": [10, 20], "size": [300, 200] },
    "components": [ { "type": "DerivedProbe", "fields": { "tag": "panel", "speed": 2.5, "where": [1, 2],
        "other": "@body/title", "label": "@body/title", "list": [3, 4] } } ],
    "children": [
      { "name": "body", "children": [
        { "name": "title", "rect": { "anchored": [0, 60], "size": [200, 40] },
          "components": [ { "type": "Text", "fields": { "text": "Hello" } } ] },
        { "name": "btnOk", "rect": { "anchored": [-60, -40], "size": [100, 50] },
          "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": { "handler": "btnPress" } } } ] },
        { "name": "btnMore", "rect": { "anchored": [60, -40], "size": [100, 50] },
          "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": { "handler": "btnOnlyDerived" } } } ] }
      ] } ] })");
  auto t = Resources::load("GUI/panel");
  ASSERT_TRUE(t);
  Ref<Object> canvas = Object::create("Canvas");
  canvas->addComponent<Canvas>();
  Ref<Object> panel = Resources::instantiate(*t, canvas.get());
  ASSERT_TRUE(panel);
  auto probe = panel->getComponent<DerivedProbe>();
  EXPECT_EQ(probe->tag, "panel");
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->where, Vec2(1, 2));
  EXPECT_EQ(probe->other->name, "title");
  EXPECT_EQ(probe->label->text, "Hello");
  EXPECT_EQ(probe->list, (std::vector<int>{3, 4}));
  EXPECT_EQ(panel->transform.sizeDelta, Vec2(300, 200));
  EXPECT_EQ(gEvents.front(), "panel.Awake");  // woke after the fields were set

  // btnPress is registered on the base class and btnOnlyDerived on the derived one, so the two
  // taps cover both lookups.
  EXPECT_TRUE(Headless::pressButton("Canvas/panel/body/btnOk"));
  EXPECT_TRUE(Headless::pressButton("Canvas/panel/body/btnMore"));
  // The taps step frames, so the handlers' events lie among the frames' own.
  std::vector<std::string> handled;
  for (const auto& e : gEvents)
    if (e == "panel.btnPress" || e == "panel.derived") handled.push_back(e);
  EXPECT_EQ(handled, (std::vector<std::string>{"panel.btnPress", "panel.derived"}));
  EXPECT_EQ(Headless::label("Canvas/panel/body/title"), "Hello");
  EXPECT_FALSE(Resources::load("GUI/none"));
}

TEST_F(Scene, TemplateDriftIsRecorded) {
  // Holds three faults, each recorded once: a field Probe does not have, a type that is not
  // registered, and a handler that no component above the button offers.
  write("GUI/bad", R"({ "name": "bad", "components": [ { "type": "Probe", "fields": { "nope": 1 } },
      { "type": "NoSuchClass" } ], "children": [ { "name": "b", "components": [
      { "type": "Button", "fields": { "onClick": { "handler": "btnMissing" } } } ] } ] })");
  Resources::instantiate(*Resources::load("GUI/bad"));
  EXPECT_EQ(LookupLog::misses().size(), 3u);
  forgiveMisses();
}

TEST_F(Scene, AdditiveSceneLoadReachesOneOnlyAfterActivation) {
  write("Scenes/Stage",
        R"({ "objects": [ { "name": "ctrl", "components": [ { "type": "Probe", "fields": { "tag": "ctrl" } } ] },
                                          { "name": "layerFx" } ] })");
  // At 0.1 seconds a step this takes about five frames, far below the limit of 100 that ends the
  // loop if the load never finishes.
  SceneManager::setSimulatedLoadSeconds(0.5f);
  auto op = SceneManager::loadSceneAsync("Stage");
  // Starts below zero so that a first progress of 0 passes the check that it does not fall.
  float last = -1;
  int frames = 0;
  while (!op->isDone && frames < 100) {
    Headless::step(0.1f);
    ++frames;
    EXPECT_GE(op->progress, last);
    last = op->progress;
    if (!op->isDone) {
      EXPECT_LT(op->progress, 1.0f);
      EXPECT_FALSE(findObject("ctrl"));
    }
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_TRUE(findObject("ctrl"));
  EXPECT_EQ(gEvents.front(), "ctrl.Awake");
  // Unloading is asynchronous as well, so the object is looked for only after a step.
  auto un = SceneManager::unloadSceneAsync("Stage");
  Headless::step();
  EXPECT_TRUE(un->isDone);
  EXPECT_FALSE(findObject("ctrl"));
  EXPECT_EQ(gEvents.back(), "ctrl.OnDestroy");
}

TEST_F(Scene, AsyncResourceLoadCompletesInALaterFrame) {
  write("Sounds/Click", R"({ "name": "Click" })");
  bool called = false;
  auto r = Resources::loadAsync("Sounds/Click");
  // A request that completed without an asset would leave called false.
  r->completed = [&](ResourceRequest& req) { called = req.asset != nullptr; };
  EXPECT_FALSE(r->isDone);
  Headless::step();
  EXPECT_TRUE(r->isDone);
  EXPECT_TRUE(called);
}

}  // namespace

namespace {

// A style template: a node that names it changes only the fields it gives, keeps the rest, and adds its own
// components and children; colours may be written as hex.
TEST_F(Scene, ANodeOverATemplateMergesItsComponentsFieldByField) {
  // The node that uses this style gives neither size, font, fontSize nor color, so those must come
  // from here, while its text and anchored position are its own.
  write("UI/StyledText", R"({ "name": "style", "rect": { "size": [200, 40] },
    "components": [ { "type": "Text", "fields": { "fontSize": 44, "color": "#F5C542", "font": "display" } } ],
    "children": [ { "name": "underline" } ] })");
  write("GUI/styled", R"({ "name": "styled", "children": [
    { "template": "UI/StyledText", "name": "txtTitle", "rect": { "anchored": [0, 90] },
      "components": [ { "type": "Text", "fields": { "text": "Hello" } }, { "type": "Probe", "fields": { "tag": "t" } } ],
      "children": [ { "name": "extra" } ] } ] })");
  auto o = Resources::buildDetached(Resources::load("GUI/styled")->root, "GUI/styled");
  ASSERT_TRUE(o);
  auto title = o->tryFind("txtTitle");
  ASSERT_TRUE(title);
  auto t = title->getComponent<Text>();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text, "Hello");
  EXPECT_EQ(t->fontSize, 44);
  EXPECT_EQ(t->font, "display");
  // F5, C5 and 42 are 245, 197 and 66; with no digits for alpha, it is 1.
  EXPECT_EQ(t->color, (Color{245 / 255.0f, 197 / 255.0f, 66 / 255.0f, 1}));
  // The node's Text entry is merged into the style's; adding it instead would give two.
  EXPECT_EQ(title->getComponents<Text>().size(), 1u);
  EXPECT_EQ(title->getComponent<Probe>()->tag, "t");
  EXPECT_EQ(title->transform.sizeDelta, Vec2(200, 40));
  EXPECT_EQ(title->transform.anchoredPosition, Vec2(0, 90));
  EXPECT_TRUE(title->tryFind("underline"));
  EXPECT_TRUE(title->tryFind("extra"));
  // A colour that is not one is a recorded template fault, not a crash.
  write("GUI/badColour",
        R"({ "name": "badColour", "components": [ { "type": "Text", "fields": { "color": "#12" } } ] })");
  // Cleared first, so that a miss found below comes from the bad colour alone.
  LookupLog::clear();
  EXPECT_TRUE(Resources::buildDetached(Resources::load("GUI/badColour")->root, "GUI/badColour"));
  EXPECT_FALSE(LookupLog::misses().empty());
  forgiveMisses();
}

// A scene made like another holds the other's objects in their order, with those it names itself in their
// place; a scene like one that does not exist loads nothing.
TEST_F(Scene, ASceneLikeAnotherReplacesTheObjectsItNames) {
  write("Scenes/Stage", R"({ "objects": [ { "name": "first" },
      { "name": "ctrl", "components": [ { "type": "Probe", "fields": { "tag": "offline" } } ] },
      { "name": "last" } ] })");
  // Names only ctrl, which takes the middle place of the one in Stage instead of being added at
  // the end.
  write("Scenes/StageOnline", R"({ "like": "Stage", "objects": [
      { "name": "ctrl", "components": [ { "type": "Probe", "fields": { "tag": "online" } } ] } ] })");
  write("Scenes/Nowhere", R"({ "like": "NoSuchScene", "objects": [ { "name": "ctrl" } ] })");
  ASSERT_TRUE(SceneManager::loadScene("StageOnline"));
  std::vector<std::string> roots;
  for (auto& o : World::scene("StageOnline")->roots) roots.push_back(o->name);
  EXPECT_EQ(roots, (std::vector<std::string>{"first", "ctrl", "last"}));
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "online.Awake"), 1);
  // The replaced ctrl must not even wake, so its hooks leave no event.
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "offline.Awake"), 0);
  EXPECT_FALSE(SceneManager::loadScene("Nowhere"));
}

}  // namespace
