#include <gtest/gtest.h>

#include <memory>

#include "catalogues/GameLocations.h"
#include "catalogues/QuestData.h"
#include "core/BackgroundLoader.h"
#include "engine/scene/AssetBundle.h"
#include "gameplay/SceneObjects.h"
#include "screens/menus/uiMainMenu.h"
#include "screens/menus/uiQuestsBtn.h"
#include "services/PlayerData.h"
#include "services/Purchaser.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {

// The menu of a booted stage, on a fixed clock, with a profile the test shapes before each show.
class MainMenu : public rdtest::MenuTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuTest::SetUp());
    p->CurQuests = {openQuest()};
  }
  static std::shared_ptr<QuestData> openQuest() {
    auto q = std::make_shared<QuestData>();
    q->Type = 1;
    q->QtyX = 3;
    q->InitialQtyX = 0;
    return q;
  }
  static bool shown(const std::string& child) { return opened("uiMainMenu/" + child); }
};
}  // namespace

TEST_F(MainMenu, TheDailyGiftShowsAfterAWholeDay) {
  struct Case {
    double secondsAgo;
    bool shown;
  } cases[] = {{86400, true}, {86400 - 60, false}, {3 * 86400, true}, {-3600, false}};
  for (const auto& c : cases) {
    p->LastDateDailyGift = kNow.addSeconds(-c.secondsAgo);
    showMenu();
    EXPECT_EQ(shown("uiGiftBtn"), c.shown) << c.secondsAgo;
  }
}

TEST_F(MainMenu, TheSpecialOfferShowsAfter31MinutesWithTheStoreReady) {
  ASSERT_TRUE(Game::GamePurchaser && Game::GamePurchaser->IsInitialized());
  struct Case {
    double secondsAgo;
    bool shown;
  } cases[] = {{31 * 60, true}, {31 * 60 - 1, false}, {86400, true}, {-3600, false}};
  for (const auto& c : cases) {
    p->LastSpecialOffer = kNow.addSeconds(-c.secondsAgo);
    showMenu();
    EXPECT_EQ(shown("uiSpecialOfferBtn"), c.shown) << c.secondsAgo;
  }
  // Never while the store is not set up.
  Game::GamePurchaser.reset();
  p->LastSpecialOffer = kNow.addSeconds(-86400);
  showMenu();
  EXPECT_FALSE(shown("uiSpecialOfferBtn"));
}

TEST_F(MainMenu, ANewQuestIsOfferedAfterThreeMinutesOrAtOnceWithNoneOpen) {
  struct Case {
    double secondsAgo;
    int open;
    bool offered;
  } cases[] = {{179, 1, false}, {180, 1, true}, {0, 0, true}, {3600, 7, false}, {3600, 6, true}, {-600, 1, false}};
  showMenu();
  auto menu = uiMainMenu::Instance;
  for (const auto& c : cases) {
    p->CurQuests.clear();
    for (int i = 0; i < c.open; ++i) p->CurQuests.push_back(openQuest());
    p->LastTimeCreatedQuest = kNow.addSeconds(-c.secondsAgo);
    menu->btnQuests->NewQuest.reset();
    menu->btnQuests->hidePlus();
    menu->show();
    EXPECT_EQ(shown("uiQuestsBtn/imgPlus"), c.offered) << c.secondsAgo << " " << c.open;
    EXPECT_EQ(static_cast<bool>(menu->btnQuests->NewQuest), c.offered) << c.secondsAgo << " " << c.open;
    if (c.offered) {
      EXPECT_EQ(p->LastTimeCreatedQuest.secondsSince(kNow), 0);
    }
  }
}

TEST_F(MainMenu, AReadyQuestShowsTheCheckAndHoldsTheOfferBack) {
  p->NbWonBattles = 3;
  p->LastTimeCreatedQuest = kNow.addSeconds(-3600);
  showMenu();
  EXPECT_TRUE(p->CurQuests[0]->ReadyToCollect);
  EXPECT_TRUE(shown("uiQuestsBtn/imgCheck"));
  EXPECT_FALSE(shown("uiQuestsBtn/imgPlus"));
  // A tournament quest for a size no bracket has never becomes ready.
  auto q = openQuest();
  q->Type = 2;
  q->QtyX = 0;
  q->QtyY = 5;
  p->CurQuests = {q};
  showMenu();
  EXPECT_FALSE(q->ReadyToCollect);
}

// The menu asks the controller's downloader for the packs of the locations reached and holds every gated
// button back, practice too, until the awaited pack is stored. It never starts the downloader itself: on the
// welcome road the controller starts it after its timer, and until then the menu has nothing to wait for.
TEST_F(MainMenu, WhilePacksDownloadTheGatedButtonsWaitPracticeToo) {
  const char* gated[] = {"btnPlay", "btnPractice", "btnShop", "uiQuestsBtn", "uiEquipmentBtn", "uiBandBtn"};
  showMenu();
  EXPECT_TRUE(shown("btnPlay"));
  EXPECT_FALSE(shown("downloadingMusic"));

  p->FameLevel = GameLocations::getLocation(1)->FameLvlNeeded;
  showMenu();
  EXPECT_FALSE(m->BG_MusicLoader);
  EXPECT_TRUE(uiMainMenu::Instance->doneDownload);
  EXPECT_FALSE(shown("downloadingMusic"));
  for (const char* b : gated) EXPECT_TRUE(shown(b)) << b;

  m->startBackgroundLoader();
  Game::setMusicBundle(1, nullptr);
  showMenu();
  auto menu = uiMainMenu::Instance;
  EXPECT_FALSE(menu->doneDownload);
  EXPECT_EQ(menu->CurLocMusicLoading, 1);
  EXPECT_TRUE(shown("downloadingMusic"));
  for (const char* b : gated) EXPECT_FALSE(shown(b)) << b;
  EXPECT_FALSE(shown("uiGiftBtn"));
  EXPECT_EQ(
      rdtest::read("Canvas GUI/uiMainMenu/downloadingMusic/txtDownloadMusic").rfind("Music download progress: ", 0),
      0u);
  EXPECT_FALSE(rdtest::tap("Canvas GUI/uiMainMenu/btnPractice"));
  EXPECT_FALSE(opened("uiPractice"));

  // The awaited pack arrives: every gated button at once.
  Game::setMusicBundle(1, AssetBundle::parse(AssetBundle::encode(1, {})));
  settle();
  EXPECT_TRUE(menu->doneDownload);
  EXPECT_FALSE(shown("downloadingMusic"));
  for (const char* b : gated) EXPECT_TRUE(shown(b)) << b;
  EXPECT_TRUE(rdtest::tap("Canvas GUI/uiMainMenu/btnPractice"));
}

// Home is the menu's own stage: backdrop 0 with the band on it, the hands and the menu's effects, whichever
// way the player comes back; another screen takes them all away.
TEST_F(MainMenu, EveryReturnHomeShowsTheMenuBackdropTheBandAndTheEffects) {
  rdtest::ExtraAssets fx;
  for (const char* t : {"FX/Stars1", "FX/Sun_Shines_SceneMenu"}) fx.put(t, R"({"name":"fx"})");
  auto stage = Object::create("sceneObjects");
  stage->setActive(false);
  for (const char* s : {"stage", "stageEasy"}) Object::create(s, stage.get());
  stage->addComponent<SceneObjects>();
  stage->setActive(true);
  ASSERT_TRUE(Game::sceneObjects);
  auto bg = Game::sceneBgs;
  ASSERT_TRUE(bg);
  auto home = [&](const std::string& how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(backdrop(), 0);
    for (const auto& r : {bg->RendererSinger, bg->RendererGuitarrist, bg->RendererBassist, bg->RendererDrummer})
      EXPECT_TRUE(r && r->gameObject().activeInHierarchy());
    EXPECT_TRUE(bg->HandsAnimation && bg->HandsAnimation->activeInHierarchy());
    auto& so = *Game::sceneObjects;
    for (const auto& f : {so.StarFX1, so.StarFX2, so.StarFX3, so.StarFX4, so.SunShinesScMenuFX})
      EXPECT_TRUE(f && f->activeInHierarchy() && f->parent() == Game::LayerFx.get());
  };
  struct Road {
    const char* screen;
    Ref<uiWidget> uiMain::*field;
    void (*open)(uiMain&);
    void (*back)(uiMain&);
  } roads[] = {
      {"uiShop", &uiMain::Shop, [](uiMain& c) { c.showShop(); }, [](uiMain& c) { c.refreshMainMenu(); }},
      {"uiEquipment", &uiMain::Equipment, [](uiMain& c) { c.showEquipment(false, 1); },
       [](uiMain& c) { c.showMainMenu(true); }},
      {"uiBandMembers", &uiMain::BandMembers, [](uiMain& c) { c.showBandMembers(false, 1); },
       [](uiMain& c) { c.refreshMainMenu(); }},
      {"uiPractice", &uiMain::Practice, [](uiMain& c) { c.showPractice(); }, [](uiMain& c) { c.showMainMenu(false); }},
  };
  showMenu();
  home("first show");
  for (const auto& r : roads) {
    SCOPED_TRACE(r.screen);
    auto panel = standIn(r.screen);
    (*m).*r.field = panel;
    r.open(*m);
    EXPECT_NE(backdrop(), 0);
    EXPECT_FALSE(Game::sceneObjects->StarFX1->activeInHierarchy());
    EXPECT_FALSE(bg->HandsAnimation->activeInHierarchy());
    EXPECT_FALSE(bg->RendererSinger->gameObject().activeInHierarchy());
    hideScreen((*m).*r.field);  // a stand-in, or the screen itself where it exists
    r.back(*m);
    settle();
    home(std::string("back from ") + r.screen);
  }
}
