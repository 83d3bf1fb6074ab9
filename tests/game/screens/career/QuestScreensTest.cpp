/*
 * Plays the life of a quest through the main menu: offered, taken or refused, listed with its
 * progress, dismissed, and paid once. The tests put quests and win counters into the profile, call
 * home() to show the menu with them, and then press buttons as a player would. One menu button
 * serves both ways, opening the offer while its plus shows and the list otherwise. Quests are
 * shared pointers, so a test can keep one and still read its state after the screens have changed
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/QuestData.h"
#include "engine/sys/Random.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiCollectReward.h"
#include "screens/career/uiQuests.h"
#include "screens/menus/uiMainMenu.h"
#include "screens/menus/uiQuestsBtn.h"
#include "tests/game/screens/career/CareerFixture.h"

using namespace eng;

namespace {

// Rows are named by their place in p->CurQuests, starting from quest0, so a name can mean another
// quest after one is removed.
const std::string kRows = "uiQuests/questsList/gridWithElements/";

// The level comes last here but goes before the starting count in the constructor. For example
// quest(6, text, 240, 2, 1, 2) wants 2 wins, counted from 1, at level 2. The song id has no
// parameter and is left at -1.
std::shared_ptr<QuestData> quest(int type, std::string text, int reward, int qtyX = -1, int initialQtyX = -1,
                                 int diff = -1) {
  return std::make_shared<QuestData>(type, std::move(text), reward, qtyX, -1, -1, -1, diff, initialQtyX, -1, -1, -1);
}

class Quests : public rdtest::CareerTest {
 protected:
  // Needs the main menu on show with no offer waiting, or the button would open the offer instead.
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  void openList() {
    ASSERT_TRUE(press("uiMainMenu/uiQuestsBtn"));
    settle();
    ASSERT_TRUE(opened("uiQuests"));
    EXPECT_TRUE(tidy());
  }
  // The next offer of the main menu is a quest to win two duels: the duel, song and location generator, its
  // first kind, two duels.
  void nextOfferWinsTwoDuels() { scriptDraws({0.9f, 0.1f, 0.0f, 0.0f}); }
};

TEST_F(Quests, AnOfferedQuestIsTakenWonByPlayingAndItsRewardCollectedOnce) {
  p->CurQuests.clear();
  // The draws must be scripted before home(), which makes the offer, and the script is cleared
  // right after it so that later draws do not use what is left.
  nextOfferWinsTwoDuels();
  home();
  Random::clearScript();
  ASSERT_TRUE(opened("uiMainMenu/uiQuestsBtn/imgPlus"));
  ASSERT_TRUE(press("uiMainMenu/uiQuestsBtn"));
  settle();
  ASSERT_TRUE(opened("uiNewQuest"));
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_EQ(shown("uiNewQuest/txtDescription"), "Win 2 duels.");
  EXPECT_EQ(shown("uiNewQuest/txtRewardCash"), "200");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiNewQuest/btnAccept"));
  settle();
  ASSERT_EQ(p->CurQuests.size(), 1u);
  // Held apart from the profile, so that ReadyToCollect can be followed while the quest is being
  // played.
  auto q = p->CurQuests[0];
  EXPECT_EQ(q->Type, 1);
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(opened("uiMainMenu/uiQuestsBtn/imgPlus"));

  struct Step {
    int wins;
    const char* qty;
  } steps[] = {{0, "0/2"}, {1, "1/2"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.qty);
    // The first step looks at the list before any duel. One winDuel() call moves the count by one:
    // passing 1 takes it from 0/2 to 1/2, and the later call passing 3 takes it to 2/2.
    if (s.wins) winDuel(s.wins);
    openList();
    EXPECT_EQ(shown(kRows + "quest0/txtDescription"), "Win 2 duels.");
    EXPECT_EQ(shown(kRows + "quest0/txtQty"), s.qty);
    EXPECT_EQ(shown(kRows + "quest0/txtReward"), "200");
    EXPECT_TRUE(opened(kRows + "quest0/btnDismiss"));
    EXPECT_FALSE(opened(kRows + "quest0/btnCollect"));
    ASSERT_TRUE(press("uiQuests/btnClose"));
    settle();
    EXPECT_FALSE(q->ReadyToCollect);
  }
  winDuel(3);
  EXPECT_TRUE(q->ReadyToCollect);
  EXPECT_TRUE(opened("uiMainMenu/uiQuestsBtn/imgCheck"));
  openList();
  // Opening the list is enough to take the check off the menu button; the reward need not be
  // collected first.
  EXPECT_FALSE(uiMainMenu::Instance->btnQuests->checkOn);
  EXPECT_EQ(shown(kRows + "quest0/txtQty"), "2/2");
  EXPECT_FALSE(opened(kRows + "quest0/btnDismiss"));
  // The duels may have changed the cash, so the base is read only now and the reward shows as a
  // difference of 200.
  const int cash = p->Cash;
  ASSERT_TRUE(press(kRows + "quest0/btnCollect"));
  settle();
  ASSERT_TRUE(opened("uiCollectReward"));
  EXPECT_FALSE(opened("uiQuests"));
  EXPECT_EQ(shown("uiCollectReward/txtTotalCash"), "+200");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiCollectReward/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, cash + 200);
  EXPECT_TRUE(p->CurQuests.empty());
  // With no quest left the list goes and the menu comes back.
  EXPECT_FALSE(exists("uiQuests"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(exists("uiCollectReward"));
}

TEST_F(Quests, DismissingAsksFirstAndTheLastQuestGoneBringsTheMenuBack) {
  // The two quests differ in text and kind, so the test can tell that the row pressed is the one
  // asked about and removed, and that the other stays.
  auto a = quest(1, "Win 4 duels.", 400, 4, 0), b = quest(3, "Unlock 2 locations.", 200, 2);
  p->CurQuests = {a, b};
  home();
  openList();
  ASSERT_TRUE(press(kRows + "quest1/btnDismiss"));
  settle();
  ASSERT_TRUE(opened("uiDismissQuest"));
  EXPECT_FALSE(opened("uiQuests"));
  EXPECT_EQ(shown("uiDismissQuest/panelQuestion/txtQuestDesc"), "Unlock 2 locations.");
  EXPECT_TRUE(tidy());
  // After No both quests must remain, and the same row is then dismissed again with Yes.
  ASSERT_TRUE(press("uiDismissQuest/btnNo"));
  settle();
  EXPECT_TRUE(opened("uiQuests"));
  EXPECT_EQ(p->CurQuests.size(), 2u);

  ASSERT_TRUE(press(kRows + "quest1/btnDismiss"));
  settle();
  ASSERT_TRUE(press("uiDismissQuest/btnYes"));
  settle();
  ASSERT_TRUE(opened("uiQuests"));
  ASSERT_EQ(p->CurQuests.size(), 1u);
  // Compares pointers: the quest that stays must be the same object, not an equal copy.
  EXPECT_EQ(p->CurQuests[0], a);
  EXPECT_EQ(shown(kRows + "quest0/txtDescription"), "Win 4 duels.");
  EXPECT_FALSE(exists(kRows + "quest1"));

  ASSERT_TRUE(press(kRows + "quest0/btnDismiss"));
  settle();
  ASSERT_TRUE(press("uiDismissQuest/btnYes"));
  settle();
  EXPECT_TRUE(p->CurQuests.empty());
  EXPECT_FALSE(exists("uiQuests"));
  EXPECT_TRUE(opened("uiMainMenu"));
}

TEST_F(Quests, ARefusedOfferLeavesTheOpenQuestsAsTheyWere) {
  auto open = quest(3, "Unlock 2 locations.", 200, 2);
  p->CurQuests = {open};
  // Dates the last quest 180 seconds before kNow; the menu is then expected to make an offer
  // although a quest is still open.
  p->LastTimeCreatedQuest = kNow.addSeconds(-3 * 60);
  home();
  ASSERT_TRUE(opened("uiMainMenu/uiQuestsBtn/imgPlus"));
  ASSERT_TRUE(press("uiMainMenu/uiQuestsBtn"));
  settle();
  ASSERT_TRUE(opened("uiNewQuest"));
  ASSERT_TRUE(press("uiNewQuest/btnRefuse"));
  settle();
  EXPECT_EQ(p->CurQuests, (std::vector<std::shared_ptr<QuestData>>{open}));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(exists("uiNewQuest"));
  EXPECT_FALSE(opened("uiMainMenu/uiQuestsBtn/imgPlus"));
}

// A precision quest is offered by its precision, song and level; for any song it says so.
TEST_F(Quests, APrecisionQuestOffersItsPrecisionSongAndLevel) {
  // A song id of -1 stands for any song and reads "Any"; the levels 1, 3 and 4 read "Rookie",
  // "Rockstar" and "Legend".
  struct Case {
    int songId, diff;
    std::string song, level;
  } cases[] = {{-1, 1, "Any", "Rookie"},
               {10, 3, GameSongs::getMusicData(10)->MusicTitle, "Rockstar"},
               {4, 4, GameSongs::getMusicData(4)->MusicTitle, "Legend"}};
  p->CurQuests = {quest(3, "Unlock 2 locations.", 200, 2)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.song);
    home();
    auto q = quest(11, "Get a precision of 61% or higher.", 190, -1, -1, c.diff);
    q->SongId = c.songId;
    q->setPrecision(61);
    // Hands the quest straight to the button, so that the text under test does not depend on
    // random draws.
    uiMainMenu::Instance->btnQuests->showPlus(q);
    ASSERT_TRUE(press("uiMainMenu/uiQuestsBtn"));
    settle();
    EXPECT_EQ(shown("uiNewQuest/precision/txtPrecision"), "61%");
    EXPECT_EQ(shown("uiNewQuest/precision/txtSong"), c.song);
    EXPECT_EQ(shown("uiNewQuest/precision/txtDifficulty"), c.level);
    EXPECT_EQ(shown("uiNewQuest/txtRewardCash"), "190");
    EXPECT_FALSE(opened("uiNewQuest/txtDescription"));
    EXPECT_TRUE(tidy());
    // Refusing closes the offer, so the next case starts from the menu again.
    ASSERT_TRUE(press("uiNewQuest/btnRefuse"));
    settle();
  }
}

// A row counts what its kind counts: duels won since the quest came (uncapped until collected), the locations
// unlocked in all, the duels won at its level since; other kinds show no count.
TEST_F(Quests, ARowCountsTheProgressOfItsKind) {
  // These are the totals from which the quests below start: 12 duels won, and 1 won at level 2,
  // which is kept at index 1.
  p->NbWonBattles = 12;
  p->NbWinBattlesOnMode = {3, 1, 0, 0};
  p->FameLevel = GameLocations::getLocation(2)->FameLvlNeeded;
  auto duels = quest(1, "Win 5 duels.", 500, 5, 12), locations = quest(3, "Unlock 4 locations.", 200, 4),
       pro = quest(6, "Win 2 duels as a PRO.", 240, 2, 1, 2), score = quest(12, "Get a score.", 250);
  p->CurQuests = {duels, locations, pro, score};
  // A count is the total now less the total at the start. In the last case 12 + 7 = 19 wins less
  // 12 gives "7/5", and at level 2 it is 1 + 3 = 4 less 1, giving "3/2". The locations row reads
  // "3/4" in each case because the fame does not change.
  struct Case {
    int wonSince, proWonSince;
    const char *duels, *pro;
  } cases[] = {{0, 0, "0/5", "0/2"}, {5, 1, "5/5", "1/2"}, {7, 3, "7/5", "3/2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duels);
    p->NbWonBattles = 12 + c.wonSince;
    p->NbWinBattlesOnMode[1] = 1 + c.proWonSince;
    // A case with 5 wins leaves the duel quest done. Resetting the flags makes each case work out
    // afresh whether the row offers Collect.
    for (auto& q : p->CurQuests) q->ReadyToCollect = false;
    home();
    openList();
    EXPECT_EQ(shown(kRows + "quest0/txtQty"), c.duels);
    EXPECT_EQ(shown(kRows + "quest1/txtQty"), "3/4");
    EXPECT_EQ(shown(kRows + "quest2/txtQty"), c.pro);
    EXPECT_FALSE(opened(kRows + "quest3/txtQty"));
    EXPECT_EQ(opened(kRows + "quest0/btnCollect"), c.wonSince >= 5);
    ASSERT_TRUE(press("uiQuests/btnClose"));
    settle();
  }
}

// The box pays only for a quest that is still open and done, and only once: a second box for the same quest,
// or a box whose quest went meanwhile, pays nothing.
TEST_F(Quests, ACollectedRewardIsPaidOnceAndOnlyForAnOpenDoneQuest) {
  auto ready = quest(1, "Win 2 duels.", 200, 2, 0);
  ready->ReadyToCollect = true;
  p->CurQuests = {ready, quest(3, "Unlock 2 locations.", 200, 2)};
  p->NbWonBattles = 2;
  home();
  int cash = p->Cash;
  openList();
  ASSERT_TRUE(press(kRows + "quest0/btnCollect"));
  settle();
  // Opens a second box for the same quest while the first is still waiting. The first close pays
  // 200 and removes the quest; the second finds it gone and must leave both the cash and the other
  // quest alone.
  auto second = uiCollectReward::activate();
  second->init2(ready, -1);
  settle();
  ASSERT_TRUE(press("uiCollectReward/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, cash + 200);
  EXPECT_EQ(p->CurQuests.size(), 1u);
  ASSERT_TRUE(press("uiCollectReward/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, cash + 200);
  EXPECT_EQ(p->CurQuests.size(), 1u);
  EXPECT_FALSE(exists("uiCollectReward"));

  // Each case fails just one of the two conditions: the first quest is done but no longer open,
  // the second is open but not done.
  struct Case {
    const char* what;
    bool open, done;
  } cases[] = {{"dismissed meanwhile", false, true}, {"not done", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = quest(9, "Rent a new guitar.", 40);
    q->ReadyToCollect = c.done;
    p->CurQuests = {q};
    if (!c.open) p->CurQuests.clear();
    cash = p->Cash;
    // The box is opened directly, since the list offers no Collect for a quest in either state.
    uiCollectReward::activate()->init2(q, -1);
    settle();
    ASSERT_TRUE(press("uiCollectReward/btnClose"));
    settle();
    EXPECT_EQ(p->Cash, cash);
    // Closing without pay must not remove the quest either: the one that is not done stays open.
    EXPECT_EQ(p->CurQuests.size(), c.open ? 1u : 0u);
  }
}

}  // namespace
