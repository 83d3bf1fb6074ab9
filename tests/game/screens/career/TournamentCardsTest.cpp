#include <gtest/gtest.h>

#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "flow/uiMainMultiplayer.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "gameplay/TournamentMultiplayer.h"
#include "screens/career/uiTourCostRewardCard.h"
#include "screens/career/uiTourKeys.h"
#include "screens/career/uiTourKeysMultiplayer.h"
#include "services/mmAPI.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class TournamentCards : public rdtest::RoadTest {
 protected:
  // What the bracket settles for a place, reached the way the rounds reach it.
  static TournamentBracket::Prize paid(int loc, int size, int place) {
    Tournament t(GameTournaments::getTournament(loc), GameLocations::getLocation(loc), size);
    int lostAt[] = {0, t.TotalSteps + 1, t.TotalSteps, t.TotalSteps - 1, 0, t.TotalSteps - 2};
    t.CurrentStep = lostAt[place];
    t.tournamentOver();
    return {t.getFameReward(), t.getCashReward()};
  }
};

struct Row {
  int fromSize;
  int place;
  const char* name;
};
constexpr Row kRows[] = {{4, 1, "Winner"}, {8, 2, "Finalist"}, {16, 3, "SemiFinalist"}, {32, 5, "QuarterFinalist"}};
const char* const kLevels[] = {"btnEasy", "btnMedium", "btnHard", "btnExpert"};
}  // namespace

// Every location, size and difficulty: each shown place reads what the bracket pays that place, and the
// bracket pays by the level the card last chose.
TEST_F(TournamentCards, TheCostAndRewardCardShowsWhatTheBracketPays) {
  for (int loc = 0; loc < 10; ++loc) {
    auto row = GameTournaments::getTournament(loc);
    ASSERT_TRUE(row);
    for (int size : {4, 8, 16, 32}) {
      auto card = uiTourCostRewardCard::activate();
      ASSERT_TRUE(card);
      card->init(size, row, GameLocations::getLocation(loc)->LocName, {});
      // The card opens on Easy, whose button is then hidden behind its mark.
      for (int level : {2, 3, 4, 1}) {
        SCOPED_TRACE("location " + std::to_string(loc) + ", " + std::to_string(size) + " bands, level " +
                     std::to_string(level));
        ASSERT_TRUE(press(std::string("uiTourCostRewardCard/difficulty/") + kLevels[level - 1]));
        EXPECT_EQ(row->DifficultyLevel, level);
        for (const Row& r : kRows) {
          std::string base = std::string("uiTourCostRewardCard/rewards/txtReward");
          if (size < r.fromSize) {
            EXPECT_FALSE(opened(base + "Cash" + r.name));
            continue;
          }
          auto prize = paid(loc, size, r.place);
          EXPECT_EQ(shown(base + "Cash" + r.name), std::to_string(prize.cash)) << r.name;
          EXPECT_EQ(shown(base + "Fame" + r.name), std::to_string(prize.fame)) << r.name;
        }
      }
      EXPECT_TRUE(tidy());
      eng::destroy(&card->gameObject());
      settle();
    }
    row->DifficultyLevel = 1;
  }
  // The worked example: Hard, 4 bands, New York.
  GameTournaments::getTournament(0)->DifficultyLevel = 3;
  EXPECT_EQ(paid(0, 4, 1).fame, 17);
  EXPECT_EQ(paid(0, 4, 1).cash, 360);
}

// The bracket no screen of the stage scene opens: the draw of a 16-band tournament at round 3 and the
// countdown's first text.
TEST_F(TournamentCards, TheBracketShowsTheDrawSoFar) {
  auto t = std::make_shared<Tournament>(GameTournaments::getTournament(1), GameLocations::getLocation(1), 16);
  t->CurrentStep = 2;
  t->setTournamentKey();
  t->CurrentStep = 3;
  t->setTournamentKey();
  m->hideMainMenu();
  auto keys = uiTourKeys::activate();
  ASSERT_TRUE(keys);
  keys->init(t);
  EXPECT_EQ(keys->txtTimer->text, "10.0");
  EXPECT_EQ(shown("uiTourKeys/txtBattlePos"), "Third battle");
  EXPECT_EQ(shown("uiTourKeys/txtNbPlayers"), "4 players");
  EXPECT_EQ(shown("uiTourKeys/txtTitle"), "Tournament in " + GameLocations::getLocation(1)->LocName);
  EXPECT_FALSE(opened("uiTourKeys/ui32Players"));
  const std::string d = "uiTourKeys/ui16Players/";
  EXPECT_EQ(shown(d + "thirdRound/p1/txtBandTitle"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown(d + "thirdRound/p2/txtBandTitle"), t->getPlayerOpponentForStep(3)->OppInfo->BandTitle);
  EXPECT_EQ(shown(d + "firstRound/p2/txtBandTitle"), t->getPlayerOpponentForStep(1)->OppInfo->BandTitle);
  EXPECT_EQ(shown(d + "thirdRound/p3/txtBandTitle"), t->TournamentThirdRound.at(0)[0]->OppInfo->BandTitle);
  EXPECT_FALSE(exists(d + "thirdRound/p5"));
  EXPECT_FALSE(opened(d + "fourthRound"));
  EXPECT_TRUE(tidy());
  // The countdown in whole seconds; ten seconds, then half a second more, and the round's versus screen.
  settle(2.6f);
  EXPECT_EQ(shown("uiTourKeys/txtTimer"), "7");
  settle(10.2f - 2.6f);
  EXPECT_FALSE(opened("uiBattle"));
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
}

namespace {
class OnlineBracket : public rdtest::ScreensTest {};
}  // namespace

// The online bracket from the second controller: it registers, waits without a timer until the battle
// service names the opponent (stubbed here), then counts two seconds down and hands the round on with the
// service's delay less its own.
TEST_F(OnlineBracket, WaitsForTheBattleThenCountsDown) {
  storeAccount();
  auto c = bootOnline();
  ASSERT_TRUE(c);
  // A matchmaking service that takes the registration and then says nothing more: the screen waits.
  rdtest::ScriptedServer quietMatchmaking;
  quietMatchmaking.on("/register/", 200, "ok;r1;t1;k1");
  quietMatchmaking.on("/status/", 200, "ok;4;;;;");
  Game::API->MM_API->AppUrl = quietMatchmaking.url("/");
  c->setTournament(GameTournaments::getTournament(0), GameLocations::getLocation(0), 8);
  c->startTournament();
  ASSERT_TRUE(opened("uiTourKeysMultiplayer"));
  auto keys = uiTourKeysMultiplayer::Instance;
  ASSERT_TRUE(keys);
  EXPECT_EQ(shown("uiTourKeysMultiplayer/txtBattlePos"), "First battle");
  EXPECT_EQ(shown("uiTourKeysMultiplayer/txtNbPlayers"), "8 players");
  EXPECT_FALSE(opened("uiTourKeysMultiplayer/txtTimer"));
  EXPECT_TRUE(opened("uiTourKeysMultiplayer/ui8Players"));
  // Round 1 registers the band with the matchmaking client.
  EXPECT_EQ(logged("try to registerOnMMServer"), 1);
  ASSERT_TRUE(Game::API->MM_API);
  EXPECT_TRUE(Game::API->MM_API->cbStatus);
  // A short item list changes nothing (a failed registration ends the wait: see the online road).
  keys->onBattleStart("Rival", 7, {1, 0, 2}, 10);
  settle(3);
  EXPECT_FALSE(keys->GoToBattle);
  EXPECT_FALSE(opened("uiTourKeysMultiplayer/txtTimer"));

  std::vector<int> items = {2, 0, 1, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 1};
  keys->onBattleStart("Rival", 7, items, 10);
  EXPECT_TRUE(opened("uiTourKeysMultiplayer/txtTimer"));
  ASSERT_TRUE(keys->CurOppInfo);
  EXPECT_EQ(keys->CurOppInfo->BandTitle, "Rival");
  EXPECT_EQ(keys->CurOppInfo->CurrentlyEquiped, (std::array<int, 3>{2, 1, 3}));
  EXPECT_EQ(keys->CurOppInfo->CurrentlyOnBand, (std::array<int, 4>{4, 5, 6, 7}));
  EXPECT_EQ(keys->CurOppInfo->CurrentLuckyCharmId, 1);
  EXPECT_FLOAT_EQ(keys->DelayToStartBattle, 7.5f);
  settle(2.1f);
  EXPECT_FALSE(keys->GoToBattle);
  settle(0.6f);
  // No stage controller in this scene takes the round yet.
  EXPECT_EQ(logged("goPlay: no stage controller"), 1);
}

// The duel location screen's size buttons: a locked size says why, an open one opens the card, which enters
// at the level chosen on it and pays once; too little cash leaves the card up and the cash untouched.
TEST_F(TournamentCards, TheSizeButtonsOfTheLocationEnterThroughTheCard) {
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
  ASSERT_TRUE(press("uiWorldMap/pins/pin0"));
  const std::string sizes = "uiLocationDuelTour/chooseNbPlayers/";
  EXPECT_TRUE(opened(sizes + "btnTour8Players/lockImg"));
  EXPECT_FALSE(opened(sizes + "btnTour4Players/lockImg"));
  ASSERT_TRUE(press(sizes + "btnTour8Players"));
  ASSERT_TRUE(opened("uiMsgBoxTourLocked"));
  EXPECT_EQ(shown("uiMsgBoxTourLocked/txtSongsToUnlock"), "3 unlocked songs in New York");
  ASSERT_TRUE(press("uiMsgBoxTourLocked/btnClose"));

  ASSERT_TRUE(press(sizes + "btnTour4Players"));
  ASSERT_TRUE(opened("uiTourCostRewardCard"));
  EXPECT_FALSE(opened("uiLocationDuelTour"));
  EXPECT_EQ(shown("uiTourCostRewardCard/txtTourLoc"), "Tournament in New York");
  EXPECT_EQ(shown("uiTourCostRewardCard/txtNbPlayers"), "4 players");
  EXPECT_EQ(shown("uiTourCostRewardCard/difficulty/txtDiffSelected"), "Easy");
  EXPECT_EQ(shown("uiTourCostRewardCard/cost/txtCost"), "50");
  EXPECT_FALSE(opened("uiTourCostRewardCard/rewards/txtPositionFinalist"));
  // Back restores the screen; the card opens again on the level last chosen.
  ASSERT_TRUE(press("uiTourCostRewardCard/difficulty/btnExpert"));
  ASSERT_TRUE(press("uiTourCostRewardCard/btnClose"));
  ASSERT_TRUE(opened("uiLocationDuelTour"));
  ASSERT_TRUE(press(sizes + "btnTour4Players"));
  EXPECT_EQ(shown("uiTourCostRewardCard/difficulty/txtDiffSelected"), "Expert");
  EXPECT_EQ(shown("uiTourCostRewardCard/rewards/txtRewardCashWinner"), "405");
  EXPECT_EQ(shown("uiTourCostRewardCard/rewards/txtRewardFameWinner"), "22");
  ASSERT_TRUE(press("uiTourCostRewardCard/difficulty/btnHard"));
  EXPECT_EQ(shown("uiTourCostRewardCard/rewards/txtRewardFameWinner"), "17");

  p->Cash = 49;
  ASSERT_TRUE(press("uiTourCostRewardCard/btnEnter"));
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to play this tournament");
  EXPECT_EQ(p->Cash, 49);
  EXPECT_FALSE(m->OnTournament);
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
  settle();
  p->Cash = 50;
  ASSERT_TRUE(press("uiTourCostRewardCard/btnEnter"));
  EXPECT_EQ(p->Cash, 0);
  settle();
  EXPECT_FALSE(exists("uiTourCostRewardCard"));
  EXPECT_FALSE(exists("uiLocationDuelTour"));
  ASSERT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_TRUE(m->OnTournament);
  EXPECT_EQ(m->TourNbPlayers, 4);
  EXPECT_EQ(GameTournaments::getTournament(0)->DifficultyLevel, 3);
}
