#include <gtest/gtest.h>

#include <functional>

#include "catalogues/GameLocations.h"
#include "catalogues/Opponents.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiLocationDuelTour.h"
#include "screens/career/uiWorldMap.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/song/uiInGame.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class RoadBoxes : public rdtest::RoadTest {
 protected:
  void toMap() {
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(opened("uiWorldMap"));
  }
  static std::string pin(int i) { return "uiWorldMap/pins/pin" + std::to_string(i); }
  // The state image a pin shows: "unlockedImg", "lockedImg" or "nextToUnlockImg".
  static std::string pinState(int i) {
    std::string shownState;
    for (const char* s : {"unlockedImg", "lockedImg", "nextToUnlockImg"})
      if (opened(pin(i) + "/" + s)) shownState += s;
    return shownState;
  }
};

// A location panel standing in for the one a tournament or legacy screen would put on the map.
class PanelStandIn : public uiWidget, public uiMsgCaller {
 public:
  int handedBack = 0;
  void deactivateMsg() override { ++handedBack; }
};
}  // namespace

TEST_F(RoadBoxes, PinsShowTheirLockByFameAndTheNextLocationToUnlock) {
  const int london = GameLocations::getLocation(1)->FameLvlNeeded;
  const int honolulu = GameLocations::getLocation(9)->FameLvlNeeded;
  struct Case {
    int fame;
    const char* states[3];  // pins 0, 1, 2
    int next;               // the pin marked next to unlock, -1 for none
  } cases[] = {
      {0, {"unlockedImg", "nextToUnlockImg", "lockedImg"}, 1},
      {london - 1, {"unlockedImg", "nextToUnlockImg", "lockedImg"}, 1},
      {london, {"unlockedImg", "unlockedImg", "nextToUnlockImg"}, 2},
      {honolulu, {"unlockedImg", "unlockedImg", "unlockedImg"}, -1},
  };
  toMap();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fame);
    p->FameLevel = c.fame;
    m->showMap();
    settle();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pinState(i), c.states[i]) << "pin " << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pinState(i) == "nextToUnlockImg", i == c.next) << "pin " << i;
    EXPECT_TRUE(tidy());
  }
}

TEST_F(RoadBoxes, ALockedPinSaysWhatItNeedsAndHoldsThePinsUntilClosed) {
  toMap();
  ASSERT_TRUE(press(pin(1)));
  ASSERT_TRUE(opened("uiMsgBoxLocationLocked"));
  EXPECT_EQ(shown("uiMsgBoxLocationLocked/txtLocationLocked"), "London is locked");
  EXPECT_EQ(shown("uiMsgBoxLocationLocked/txtFameNeeded"), "40");
  // A pin beside the box answers nothing while it is up: Honolulu's, at the map's western edge, opens no box
  // of its own.
  ASSERT_TRUE(press(pin(9)));
  EXPECT_EQ(shown("uiMsgBoxLocationLocked/txtLocationLocked"), "London is locked");
  EXPECT_FALSE(exists("uiLocationDuelTour"));
  ASSERT_TRUE(press("uiMsgBoxLocationLocked/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiMsgBoxLocationLocked"));
  ASSERT_TRUE(press(pin(0)));
  EXPECT_TRUE(opened("uiLocationDuelTour"));

  // Leaving the location shows the map again; closing the map with the box open closes the box, brings the
  // menu back, and the next career opening builds a fresh map.
  ASSERT_TRUE(press("uiLocationDuelTour/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiLocationDuelTour"));
  ASSERT_TRUE(opened("uiWorldMap"));
  ASSERT_TRUE(press(pin(2)));
  ASSERT_TRUE(opened("uiMsgBoxLocationLocked"));
  auto map = m->Map;
  ASSERT_TRUE(press("uiWorldMap/btnClose"));
  settle();
  EXPECT_FALSE(map);
  EXPECT_FALSE(exists("uiMsgBoxLocationLocked"));
  EXPECT_TRUE(opened("uiMainMenu"));
  ASSERT_TRUE(press("uiMainMenu/btnCareer"));
  ASSERT_TRUE(opened("uiWorldMap"));
  EXPECT_FALSE(m->Map == map);
  EXPECT_TRUE(tidy());
}

TEST_F(RoadBoxes, ALockedSongSaysWhatUnlocksItAndHoldsTheRowsUntilClosed) {
  toDuelList();
  ASSERT_TRUE(press(row(4) + "/lockObjs/btnQuestionMark"));
  ASSERT_TRUE(opened("uiMsgSongLocked"));
  EXPECT_EQ(shown("uiMsgSongLocked/txtSongTitle"), GameSongs::getMusicData(4)->MusicTitle);
  EXPECT_EQ(shown("uiMsgSongLocked/lockObjects/fameNeededObjs/txtFameNeeded"), "10");
  // The screen stays in sight under the box's dim, which takes the taps meant for its rows.
  EXPECT_TRUE(opened("uiLocationDuelTour"));
  EXPECT_FALSE(press(row(10) + "/unlockObjs/btnSelect"));
  EXPECT_FALSE(exists("uiSongInfo"));
  ASSERT_TRUE(press("uiMsgSongLocked/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiMsgSongLocked"));
  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
  EXPECT_TRUE(opened("uiSongInfo"));
}

TEST_F(RoadBoxes, TooLittleCashForTheSongOpensTheBoxAndPaysNothing) {
  for (int cash : {49, 50}) {
    SCOPED_TRACE(cash);
    p->Cash = cash;
    toDuelList();
    ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
    settle();
    if (cash == 50) {
      // Exactly the price is enough: paid, and on to the popup.
      EXPECT_EQ(p->Cash, 0);
      EXPECT_TRUE(opened("uiTutorial"));
      break;
    }
    EXPECT_EQ(p->Cash, 49);
    ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
    EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to play this song");
    EXPECT_EQ(uiMsgBoxNotEnoughMoney::Instance->ParentId, 9);
    EXPECT_TRUE(opened("uiLocationDuelTour"));
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
    settle();
    EXPECT_FALSE(opened("uiMsgBoxNotEnoughMoney"));
    EXPECT_EQ(shown("uiLocationDuelTour/playerStatus/txtTotalCash"), "49");
    EXPECT_FALSE(uiLocationDuelTour::Instance->MsgActive);
    // Getting more money: the cash store takes the screen's place, and its close brings the screen back.
    ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
    settle();
    ASSERT_TRUE(opened("uiCash"));
    EXPECT_FALSE(opened("uiLocationDuelTour"));
    ASSERT_TRUE(press("uiCash/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiCash"));
    EXPECT_TRUE(opened("uiLocationDuelTour"));
    EXPECT_FALSE(uiLocationDuelTour::Instance->MsgActive);
    // Back on the list, which answers again; the way out leads to the map and home.
    ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnClose"));
    ASSERT_TRUE(press("uiLocationDuelTour/btnClose"));
    ASSERT_TRUE(press("uiWorldMap/btnClose"));
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}

// The boxes that hand back by return code find the screens of this road: 9 the location screen, 1 the
// location panel the world map holds (the legacy one; a stand-in here), none when it holds none.
TEST_F(RoadBoxes, BoxesHandBackByReturnCodeToTheScreensOfTheRoad) {
  toDuelList();
  auto loc = uiLocationDuelTour::Instance;
  auto map = m->Map.as<uiWorldMap>();
  ASSERT_TRUE(loc && map);

  auto standInObj = Object::create("uiLocationAllSongs", GameGUI::CanvasRoot.get());
  auto panel = standInObj->addComponent<PanelStandIn>();
  panel->initWidget();
  struct Case {
    int parentId;
    bool withPanel;
  } cases[] = {{9, false}, {1, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parentId) + (c.withPanel ? " with a panel" : ""));
    map->LocationPanel = c.withPanel ? Ref<uiWidget>(panel) : Ref<uiWidget>();
    EXPECT_EQ(map->locationPanel().get(), map->LocationPanel.get());
    int before = panel->handedBack;
    loc->MsgActive = true;
    auto box = uiMsgBoxNotEnoughMoney::activate();
    if (c.parentId == 9)
      box->init3(loc);
    else
      box->init(c.parentId, "");
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
    settle();
    EXPECT_EQ(loc->MsgActive, c.parentId != 9);
    EXPECT_EQ(panel->handedBack, before + (c.parentId == 1 && c.withPanel ? 1 : 0));
    EXPECT_FALSE(map->MessageActive);
    destroy(&box->gameObject());
  }
}

// A song hides each screen with its own hide, so a box the screen has open goes with it.
TEST_F(RoadBoxes, ASongStartingPutsAwayTheBoxesOfTheScreensItHides) {
  p->Cash = 5000;
  struct Case {
    const char* what;
    std::function<void()> open;
    const char* box;
  } cases[] = {
      {"a locked location of the world map",
       [this] {
         toMap();
         ASSERT_TRUE(press(pin(1)));
       },
       "uiMsgBoxLocationLocked"},
      {"a charm bought in the shop",
       [] {
         ASSERT_TRUE(press("uiMainMenu/btnShop"));
         ASSERT_TRUE(press("uiShop/tabLuckyCharms"));
         ASSERT_TRUE(
             press("uiShop/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row0/uiLuckyCharmCard2_1/btnBuy"));
       },
       "uiMsgSuccess"},
  };
  auto song = GameSongs::getMusicData(10);
  song->DifficultyLevel = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    settle();
    ASSERT_TRUE(rdtest::seen(std::string("Canvas GUI/") + c.box));
    m->play(song, Opponents::AllOpponents.at(7));
    EXPECT_FALSE(opened(c.box));
    ASSERT_TRUE(waitFor([] { return Game::songManager->Active; }));
    EXPECT_FALSE(opened(c.box));
    // Quit from the pause box, as a player leaves a song.
    ASSERT_TRUE(uiInGame::Instance);
    uiInGame::Instance->quitGame();
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}
