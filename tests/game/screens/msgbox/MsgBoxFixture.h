#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Game.h"
#include "engine/audio/AudioClip.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/uiMain.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/Services.h"
#include "ui/GameGUI.h"
#include "ui/uiMsgCaller.h"

// A screen that opens message boxes, as the later screens will: it notes every call-back it gets. Its
// deactivateMsg only notes the call, so a flag that is cleared shows that a box cleared it directly.
class uiStubScreen : public uiWidget, public uiMsgCaller {
 public:
  std::vector<std::string> calls;
  eng::Ref<uiWidget> SubPanel;

  void deactivateMsg() override { calls.emplace_back("deactivateMsg"); }
  void doneLockedMsg() override { calls.emplace_back("doneLockedMsg"); }
  void tryToUpgrade() override { calls.emplace_back("tryToUpgrade"); }
  void doneMsgHireRent() override { calls.emplace_back("doneMsgHireRent"); }
  void hide() override { calls.emplace_back("hide"); }
  void show() override { calls.emplace_back("show"); }
  void refresh() override { calls.emplace_back("refresh"); }
  eng::Ref<uiWidget> locationPanel() override { return SubPanel; }
};

namespace rdtest {

// The real stage scene booted headless, without a reachable account service. Once the first connection has
// failed its screen is put away, so that only the boxes under test open over the stub screens. The click
// sound has a clip, so a click shows.
class MsgBoxTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Prefs::deleteAll();
    saved_ = RemoteAPI::DefaultAppUrl;
    RemoteAPI::DefaultAppUrl = "https://127.0.0.1:9/";
    ASSERT_TRUE(eng::SceneManager::loadScene("SceneStage"));
    eng::Headless::step();
    ASSERT_TRUE(stepUntilReal([] { return static_cast<bool>(eng::findObject("Canvas GUI/uiOfflineFirstTime")); }));
    eng::findObject("Canvas GUI/uiOfflineFirstTime")->setActive(false);
    m = ui::Main.as<uiMain>();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->ClickSound);
    m->ClickSound->clip = eng::AudioClip::fromSamples(std::vector<float>(4410, 0.1f), 44100, 1);
    p = GameAPI::player();
    ASSERT_TRUE(p);
  }
  void TearDown() override {
    RemoteAPI::DefaultAppUrl = saved_;
    EngineTest::TearDown();
  }

  // A stub screen under the GUI canvas.
  static eng::Ref<uiStubScreen> screen(const std::string& name) {
    return eng::Object::create(name, GameGUI::CanvasRoot.get())->addComponent<uiStubScreen>();
  }
  // The controller's screens that the boxes call back, as stubs in its fields; the world map with its
  // location panel open.
  void placeMainScreens() {
    map = screen("uiWorldMap");
    mapPanel = screen("mapLocationPanel");
    map->SubPanel = mapPanel;
    equipment = screen("uiEquipment");
    shop = screen("uiShop");
    wearCharm = screen("uiWearLuckyCharm");
    bandMembers = screen("uiBandMembers");
    m->Map = map;
    m->Equipment = equipment;
    m->Shop = shop;
    m->WearCharm = wearCharm;
    m->BandMembers = bandMembers;
  }
  // Taps a button of a box where it shows, after its pop-in.
  static ::testing::AssertionResult press(uiWidget& box, const std::string& button) {
    settle();
    auto o = box.gameObject().tryFind(button);
    if (!o) return ::testing::AssertionFailure() << box.gameObject().name << " has no " << button;
    eng::UiCheck r = eng::Headless::pressButton(*o);
    if (r) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.why;
  }
  static void settle(float s = 0.5f) {
    for (float t = 0; t < s; t += 1.0f / 60) eng::Headless::step(1.0f / 60);
  }
  // Whether the click sound played since the last look.
  bool clicked() const {
    bool on = m->ClickSound->isPlaying();
    m->ClickSound->Stop();
    return on;
  }
  // A label of a box as a player reads it (the test fails when it is hidden or covered).
  static std::string text(uiWidget& box, const std::string& path) {
    auto o = box.gameObject().tryFind(path);
    if (!o) return "<no label>";
    eng::UiCheck r = eng::Headless::visible(*o);
    if (!r) ADD_FAILURE() << r.why;
    auto t = o->getComponent<eng::TextBase>();
    return t ? t->text : "<no label>";
  }
  // Popped out: still there for reuse, inactive.
  static bool poppedOut(const eng::Ref<uiWidget>& box) {
    return box && !box->gameObject().activeSelf() && !box->Active;
  }
  static int inCanvas(const std::string& name) {
    int n = 0;
    for (const auto& c : GameGUI::CanvasRoot->children()) n += c->name == name;
    return n;
  }
  static std::vector<std::string> none() { return {}; }

  ExtraAssets assets;
  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
  eng::Ref<uiStubScreen> map, mapPanel, equipment, shop, wearCharm, bandMembers;

 private:
  std::string saved_;
};

}  // namespace rdtest
