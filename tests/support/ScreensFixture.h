#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Game.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "flow/uiMain.h"
#include "flow/uiMainMultiplayer.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "stage/uiSceneBg.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"
#include "ui/GameGUI.h"

namespace rdtest {

// The real stage scene booted headless against the local account service.
class ScreensTest : public EngineTest {
 protected:
  // The service's version rule and store page, for the update roads.
  virtual rdserver::AccountRules rules() const { return {}; }
  void SetUp() override {
    EngineTest::SetUp();
    eng::Prefs::deleteAll();  // every test starts as a fresh install
    svc = std::make_unique<LocalServices>(rules());
    saved_ = RemoteAPI::DefaultAppUrl;
    RemoteAPI::DefaultAppUrl = svc->accountUrl();
  }
  void TearDown() override {
    eng::UtcClock::useSystem();
    RemoteAPI::DefaultAppUrl = saved_;
    EngineTest::TearDown();
    svc.reset();
  }
  eng::Ref<uiMain> boot() {
    EXPECT_TRUE(eng::SceneManager::loadScene("SceneStage"));
    eng::Headless::step(1.0f / 60);
    return ui::Main.as<uiMain>();
  }
  // A fresh install booted until the first connection has answered: the new-player question is up and the
  // loading overlay down.
  eng::Ref<uiMain> bootFresh() {
    auto m = boot();
    EXPECT_TRUE(m);
    EXPECT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
    return m;
  }
  // A returning player's booted game taken to the main menu as the player goes there: the welcome-back screen,
  // then its button. `atWelcome` runs while the welcome-back screen is up (the band hired, the profile read).
  static ::testing::AssertionResult welcomeBackToMenu(const std::function<void()>& atWelcome = {}) {
    if (!waitFor([] { return opened("uiWelcomeBack"); })) return ::testing::AssertionFailure() << "no welcome back";
    if (atWelcome) atWelcome();
    if (HasFatalFailure()) return ::testing::AssertionFailure() << "stopped on the welcome-back screen";
    if (auto r = press("uiWelcomeBack/btnLetsRock"); !r) return r;
    if (!waitFor([] { return opened("uiMainMenu"); })) return ::testing::AssertionFailure() << "no main menu";
    return ::testing::AssertionSuccess();
  }
  // The stage scene with the second controller in place of the first, as a scene of online tournaments holds
  // it.
  static eng::Ref<uiMainMultiplayer> bootOnline();
  // Nothing due on the menu at `now`: the daily gift taken, the special offer just shown, a quest just offered.
  static void nothingDue(PlayerData& p, const eng::DateTime& now) {
    p.LastDateDailyGift = now;
    p.LastSpecialOffer = now;
    p.LastTimeCreatedQuest = now;
  }
  // The starting band hired and on stage (members on five plays, instruments on ten).
  static void hireStartingBand() {
    PlayerData* p = GameAPI::player();
    for (int id : {0, 1, 2, 3}) p->addBandMember(*GameBandMembers::getMember(id), 0);
    for (int type : {1, 2, 3}) p->addEquipment(*GameEquipment::getEquipment(type, 0), 2);
  }
  // Plays left on the singer's and the guitar's contracts.
  static std::pair<int, int> playsLeft() {
    return {GameBandMembers::getMember(0)->CurContract.TimesLeft,
            GameEquipment::getEquipment(1, 0)->CurContract.TimesLeft};
  }
  // A stored account of the local service, as a returning player's device holds it.
  void storeAccount() {
    std::string reply = svc->accounts().call("create_account/", {{"gameversion", "122"}});
    ASSERT_EQ(reply.rfind("ok;", 0), 0u) << reply;
    std::string rest = reply.substr(6);  // "ok;;;;" then the id and the band title
    std::string unid = rest.substr(0, rest.find(';'));
    ASSERT_FALSE(unid.empty());
    eng::Prefs::setString("api-unid", unid);
    eng::Prefs::setString("api-showed-welcome", "1");
    eng::Prefs::setString("api-showed-tutorial", "1");
    eng::Prefs::flush();
  }
  static bool opened(const std::string& name) {
    auto o = eng::findObject("Canvas GUI/" + name);
    return o && o->activeInHierarchy();
  }
  static bool exists(const std::string& name) { return static_cast<bool>(eng::findObject("Canvas GUI/" + name)); }
  // Taps a button of a screen where it shows, once its pop has finished and the loading overlay, which a
  // player waits out, has gone (a login reply can open a screen while the overlay still fades).
  static ::testing::AssertionResult press(const std::string& path) {
    settle();
    waitOutLoading();
    return tap("Canvas GUI/" + path);
  }
  static void waitOutLoading() {
    stepUntilReal([] { return !eng::Headless::exists("Canvas Loading/uiLoad"); }, 5.0);
  }
  // Paths of the equipment and band-member screens: a list entry by id, and the selected item's card.
  static std::string entry(const std::string& screen, const std::string& list, int id) {
    return screen + "/" + list + "/gridWithElements/entry" + std::to_string(id);
  }
  static std::string guitar(int id) { return entry("uiEquipment", "equipmentList", id); }
  static std::string member(int id) { return entry("uiBandMembers", "membersList", id); }
  static std::string rentCard(const std::string& rest) { return "uiEquipment/uiEquipmentCard/" + rest; }
  static std::string memberCard(const std::string& rest) { return "uiBandMembers/uiBandMemberCard/" + rest; }
  // Whether a player could see the object of a screen.
  static ::testing::AssertionResult sees(const std::string& path) { return rdtest::seen("Canvas GUI/" + path); }
  // No two labels a player sees overlap, and none leaves the screen.
  static ::testing::AssertionResult tidy() {
    auto bad = eng::Headless::untidyLabels();
    if (bad.empty()) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure();
    for (const auto& b : bad) r << b << "; ";
    return r;
  }
  // The text of a screen's label as a player sees it (the test fails when it is hidden or covered).
  static std::string shown(const std::string& path) {
    waitOutLoading();
    return read("Canvas GUI/" + path);
  }
  // Lets pops finish.
  static void settle(float s = 0.5f) {
    for (float t = 0; t < s; t += 1.0f / 60) eng::Headless::step(1.0f / 60);
  }
  static bool waitFor(const std::function<bool()>& done) { return stepUntilReal(done, 20.0); }
  static int logged(const std::string& line) {
    const auto& l = eng::Log::captured();
    return static_cast<int>(std::count(l.begin(), l.end(), line));
  }
  // A bare panel standing in for a screen whose class is not part of the game yet, to put into the
  // controller's field for that screen.
  static eng::Ref<uiWidget> standIn(const std::string& name) {
    auto o = eng::Object::create(name, GameGUI::CanvasRoot.get());
    auto w = o->addComponent<uiWidget>();
    w->initWidget();
    o->setActive(false);
    return w;
  }
  static void hideScreen(const eng::Ref<uiWidget>& w) {
    if (w) w->gameObject().setActive(false);
  }
  static bool shownPanel(const eng::Ref<uiWidget>& w) { return w && w->gameObject().activeInHierarchy(); }
  // The id of the backdrop on show, -1 when none is.
  static int backdrop() {
    auto bg = Game::sceneBgs;
    if (!bg || !bg->RendererBg) return -1;
    const auto& l = bg->BgsSpriteList;
    auto it = std::find(l.begin(), l.end(), bg->RendererBg->sprite);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
  }
  // An address where nothing answers.
  static constexpr const char* kNoService = "https://127.0.0.1:9/";
  std::unique_ptr<LocalServices> svc;

 private:
  std::string saved_;
};

// The main menu of a fresh install's booted stage, on a fixed clock, with nothing due on it; a test shapes
// the profile, then shows the menu.
class MenuTest : public ScreensTest {
 protected:
  static inline const eng::DateTime kNow = eng::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

  void SetUp() override {
    ScreensTest::SetUp();
    eng::UtcClock::setFixed(kNow);
    m = boot();
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
    p = GameAPI::player();
    nothingDue(*p, kNow);
  }
  void showMenu() {
    m->showMainMenu(false);
    settle();
  }
  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
