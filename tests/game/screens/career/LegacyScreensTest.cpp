#include <gtest/gtest.h>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "screens/career/legacy/uiLocation.h"
#include "screens/career/legacy/uiLocationAllSongs.h"
#include "screens/career/legacy/uiSongCard.h"
#include "screens/career/uiWorldMap.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

// The older location screens: nothing in the game opens them, so each test opens one over the world map the
// way a location screen is opened, and then taps where a player would.
namespace {
class LegacyScreens : public rdtest::RoadTest {
 protected:
  Ref<uiWorldMap> toMap() {
    p->ShowedTutorial = 1;
    EXPECT_TRUE(press("uiMainMenu/btnCareer"));
    EXPECT_TRUE(opened("uiWorldMap"));
    // A location screen hides the map while it is up.
    if (uiWorldMap::Instance) uiWorldMap::Instance->gameObject().setActive(false);
    return uiWorldMap::Instance;
  }
  static std::string row(int id, const std::string& rest) {
    return "uiLocationAllSongs/songsList/gridWithElements/song" + std::to_string(id) + "/" + rest;
  }
};
}  // namespace

// Paying comes before the difficulty: the picker shows each level's reward from the song's own in the
// catalogue (whatever an earlier choice left in the shared row), Back leaves the price paid, and a choice
// writes its reward into the song; choosing again shows and writes the same.
TEST_F(LegacyScreens, TheAllSongsListPaysThenTakesTheDifficulty) {
  auto map = toMap();
  auto song = GameSongs::getMusicData(10);
  ASSERT_EQ(GameSongs::getBaseReward(10), std::make_pair(150, 5));
  song->RewardFame = 3;  // left by an earlier choice
  song->RewardCash = 100;
  auto list = uiLocationAllSongs::activate();
  ASSERT_TRUE(list);
  list->init(0, map);
  settle();
  EXPECT_EQ(shown("uiLocationAllSongs/txtTitle"), "New York");
  EXPECT_EQ(shown(row(10, "unlockObjs/txtRewardCash")), "100");
  EXPECT_EQ(shown(row(10, "unlockObjs/txtCost")), std::to_string(song->CostToPlay));
  EXPECT_FALSE(opened(row(4, "unlockObjs")));
  EXPECT_TRUE(tidy());

  int cash = p->Cash;
  ASSERT_TRUE(press(row(10, "unlockObjs/btnGoPlay")));
  ASSERT_TRUE(opened("uiChangeSongDifficulty2"));
  EXPECT_FALSE(opened("uiLocationAllSongs"));
  EXPECT_EQ(p->Cash, cash - song->CostToPlay);
  struct Level {
    const char* name;
    const char* fame;
    const char* cash;
  };
  auto pickerShowsTheCatalogueRewards = [&] {
    for (const Level& l : {Level{"easy", "5", "150"}, Level{"medium", "6", "170"}, Level{"hard", "7", "190"},
                           Level{"expert", "8", "210"}}) {
      EXPECT_EQ(shown(std::string("uiChangeSongDifficulty2/") + l.name + "/txtRewardFame"), l.fame) << l.name;
      EXPECT_EQ(shown(std::string("uiChangeSongDifficulty2/") + l.name + "/txtRewardCash"), l.cash) << l.name;
    }
  };
  pickerShowsTheCatalogueRewards();
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiChangeSongDifficulty2/btnBack"));
  ASSERT_TRUE(opened("uiLocationAllSongs"));
  EXPECT_EQ(shown("uiLocationAllSongs/playerStatus/txtTotalCash"), std::to_string(p->Cash));

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    if (i == 1) {
      list->close();
      list = uiLocationAllSongs::activate();
      list->init(0, map);
      settle();
      EXPECT_EQ(shown(row(10, "unlockObjs/txtRewardCash")), "190");
    }
    ASSERT_TRUE(press(row(10, "unlockObjs/btnGoPlay")));
    pickerShowsTheCatalogueRewards();
    ASSERT_TRUE(press("uiChangeSongDifficulty2/hard/btn"));
    EXPECT_EQ(song->DifficultyLevel, 3);
    EXPECT_EQ(song->RewardFame, 7);
    EXPECT_EQ(song->RewardCash, 190);
    settle();
    EXPECT_TRUE(opened("uiWearLuckyCharm"));
    m->WearCharm->gameObject().setActive(false);
  }
}

// Too little cash opens the box of this list and pays nothing; a locked song's question mark says why.
TEST_F(LegacyScreens, TheAllSongsListSaysWhyNot) {
  auto map = toMap();
  auto list = uiLocationAllSongs::activate();
  ASSERT_TRUE(list);
  list->init(0, map);
  p->Cash = 0;
  ASSERT_TRUE(press(row(10, "unlockObjs/btnGoPlay")));
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_EQ(p->Cash, 0);
  EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to play this song");
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
  EXPECT_FALSE(list->MsgActive);
  ASSERT_TRUE(press(row(4, "lockObjs/btnQuestionMark")));
  ASSERT_TRUE(opened("uiMsgSongLocked"));
  ASSERT_TRUE(press("uiMsgSongLocked/btnClose"));
  EXPECT_FALSE(list->MsgActive);
  ASSERT_TRUE(press("uiLocationAllSongs/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiWorldMap"));
}

// The card steps through the five songs and wraps; the chosen difficulty's bonus rides on the song's reward
// in the catalogue and is written into the song on play, and the next card reads the catalogue again.
TEST_F(LegacyScreens, TheSongCardCarouselAndItsRewards) {
  auto map = toMap();
  auto song = GameSongs::getMusicData(10);
  ASSERT_EQ(GameSongs::getBaseReward(10), std::make_pair(150, 5));
  song->DifficultyLevel = 3;
  auto loc = uiLocation::activate();
  ASSERT_TRUE(loc);
  loc->init(0, map);
  settle();
  const std::string card = "uiLocation/songCard/";
  EXPECT_EQ(shown(card + "txtSongTitle"), song->MusicTitle);
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardCash"), "190");
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardFame"), "7");
  EXPECT_TRUE(opened(card + "unlockObjects/txtHard"));
  EXPECT_EQ(shown("uiLocation/songPanel0/txtSongTitle"), song->MusicTitle);
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiLocation/btnPrevSong"));
  EXPECT_EQ(loc->CurSongIndex, 4);
  EXPECT_EQ(shown(card + "txtSongTitle"), GameSongs::getMusicData(5)->MusicTitle);
  EXPECT_TRUE(opened(card + "lockObjects"));
  EXPECT_EQ(shown(card + "lockObjects/fameNeededObjs/txtFameNeeded"),
            std::to_string(GameSongs::getMusicData(5)->FameLvlNeeded));
  ASSERT_TRUE(press("uiLocation/btnNextSong"));
  EXPECT_EQ(loc->CurSongIndex, 0);

  int cash = p->Cash;
  ASSERT_TRUE(press(card + "unlockObjects/btnPlay"));
  EXPECT_EQ(p->Cash, cash - song->CostToPlay);
  EXPECT_EQ(song->RewardCash, 190);
  EXPECT_EQ(song->RewardFame, 7);
  settle();
  EXPECT_FALSE(exists("uiLocation"));
  EXPECT_TRUE(opened("uiWearLuckyCharm"));

  // The next card does not add on top of what the play wrote: Hard shows 190 and 7 again, Expert 210 and 8.
  auto again = uiLocation::activate();
  again->init(0, map);
  settle();
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardCash"), "190");
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardFame"), "7");
  ASSERT_TRUE(press(card + "unlockObjects/btnExpert"));
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardCash"), "210");
  EXPECT_EQ(shown(card + "unlockObjects/txtRewardFame"), "8");
  ASSERT_TRUE(press(card + "unlockObjects/btnPlay"));
  EXPECT_EQ(song->RewardCash, 210);
  EXPECT_EQ(song->RewardFame, 8);
}

// Opened over the world map, the location screen is the map's location panel: the box its card opens when
// cash is short hands back to it, and so does the cash store the box leads to.
TEST_F(LegacyScreens, TheCardsBoxHandsBackToTheLocationScreenThroughTheMap) {
  auto map = toMap();
  auto loc = uiLocation::activate();
  ASSERT_TRUE(loc);
  loc->init(0, map);
  settle();
  EXPECT_EQ(map->LocationPanel.get(), loc.get());
  const std::string play = "uiLocation/songCard/unlockObjects/btnPlay";
  p->Cash = 0;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(press(play));
    ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
    EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to play this song");
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
    settle();
    EXPECT_FALSE(opened("uiMsgBoxNotEnoughMoney"));
  }
  ASSERT_TRUE(press(play));
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  ASSERT_TRUE(opened("uiCash"));
  EXPECT_FALSE(opened("uiLocation"));
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiLocation"));
  auto song = GameSongs::getMusicData(10);
  p->Cash = song->CostToPlay;
  ASSERT_TRUE(press(play));
  settle();
  EXPECT_EQ(p->Cash, 0);
  EXPECT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_FALSE(map->LocationPanel);
}

// A song that needs a rank-2 guitar and no member: "Buy" and the rank, the fame box moved aside.
TEST_F(LegacyScreens, ALockedCardNamesWhatIsMissing) {
  auto map = toMap();
  auto song = GameSongs::getMusicData(10);
  song->EquipmentTypeNeeded = 1;
  song->EquipmentRankNeeded = 2;
  auto loc = uiLocation::activate();
  loc->init(0, map);
  settle();
  const std::string lock = "uiLocation/songCard/lockObjects/";
  EXPECT_EQ(shown(lock + "actionNeededObjs/txtActionTitle"), "Buy");
  EXPECT_EQ(shown(lock + "actionNeededObjs/txtAction"), "Rank 2 guitar");
  EXPECT_FLOAT_EQ(findObject("Canvas GUI/" + lock + "fameNeededObjs")->transform.localPosition.x, -250);
  EXPECT_EQ(shown("uiLocation/songPanel0/lockObjects/txtLvlEquipNeeded"), "Rank 2 guitar");
  EXPECT_TRUE(opened("uiLocation/songPanel0/lockObjects/txtBuy"));
  song->EquipmentTypeNeeded = 0;
  song->EquipmentRankNeeded = 0;
}

// The search bar: one opponent, half full after one second, then the versus screen.
TEST_F(LegacyScreens, TheSearchBarFillsForTwoSeconds) {
  auto bar = uiLookingForOpponent::activate();
  ASSERT_TRUE(bar);
  bar->init(GameSongs::getMusicData(10), 1);
  EXPECT_EQ(bar->txtTitle->text, "Syncronizing with opponent...");
  settle(1.0f);
  EXPECT_NEAR(bar->Bar->fillAmount, 0.5f, 0.02f);
  EXPECT_EQ(bar->txtPct->text.back(), '%');
  settle(1.1f);
  EXPECT_EQ(bar->txtPct->text, "100%");
  EXPECT_FALSE(bar->Active);
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
}
