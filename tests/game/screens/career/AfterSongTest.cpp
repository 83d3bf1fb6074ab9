#include <gtest/gtest.h>

#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameTournaments.h"
#include "engine/sys/Application.h"
#include "engine/sys/Numbers.h"
#include "screens/career/PostSong.h"
#include "screens/career/uiPostSongOffer.h"
#include "tests/game/screens/career/AfterSongFixture.h"

using namespace eng;
using eng::store::RewardedVideo;
using eng::store::ShowResult;

namespace {
class AfterSong : public rdtest::AfterSongTest {
 protected:
  // Offers draw the instrument type, its catalogue position and the charm, in that order.
  static void drawOffer(float type, float position, float charm) { Random::script({type, position, charm}); }
  // The first song of location 0 that fame alone still keeps locked, and the fame that opens it.
  static std::pair<int, int> nextSongByFame() {
    for (int id : {10, 8, 4, 12, 5}) {
      auto s = GameSongs::getMusicData(id);
      if (!GameSongs::isSongUnlocked(id) && s->EquipmentTypeNeeded < 1 && s->BandMemberTypeNeeded < 1)
        return {id, s->FameLvlNeeded};
    }
    return {-1, 0};
  }
};
}  // namespace

TEST_F(AfterSong, AWonDuelShowsItsFiguresPaysFameAndCashAndTheOfferLeadsHomeWithAllOfItKept) {
  auto [lockedSong, fameNeeded] = nextSongByFame();
  ASSERT_GE(lockedSong, 0);
  int cash = p->Cash;
  winDuel(fameNeeded, 150);
  settle();
  ASSERT_TRUE(opened("uiVictory"));
  EXPECT_TRUE(Game::sceneObjects->FireworksFX_obj);
  EXPECT_EQ(shown("uiVictory/txtGigrumTitle"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown("uiVictory/txtGigrumPts"), "1250");
  EXPECT_EQ(shown("uiVictory/txtOppTitle"), "The Rivals");
  EXPECT_EQ(shown("uiVictory/txtOppPts"), "1100");
  EXPECT_EQ(shown("uiVictory/stats/txtMyPrecision"), "87.5%");
  EXPECT_EQ(shown("uiVictory/stats/txtPerfect"), "40");
  EXPECT_EQ(shown("uiVictory/stats/txtMissed"), "5");
  EXPECT_EQ(shown("uiVictory/bonusPts/guitar/txtName"), GameEquipment::getEquipment(1, 0)->Name);
  // Halves go to the even neighbour.
  EXPECT_EQ(shown("uiVictory/bonusPts/guitar/txtPts"), "12");
  EXPECT_EQ(shown("uiVictory/bonusPts/bass/txtPts"), "14");
  EXPECT_FALSE(sees("uiVictory/bonusPts/luckyCharm"));
  EXPECT_FALSE(sees("uiVictory/txtTimer"));
  EXPECT_TRUE(postsong::cheer() && postsong::cheer()->isPlaying());
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiVictory/btnOk"));
  EXPECT_FALSE(exists("uiVictory"));
  EXPECT_FALSE(Game::sceneObjects->FireworksFX_obj);
  ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
  settle();
  // The singer's and the guitarist's shares of the fame.
  int fameBonus = num::roundToInt(inSong->TotalFameBonus);
  ASSERT_GT(fameBonus, 0);
  int fame = fameNeeded + fameBonus;
  EXPECT_EQ(shown("uiWinFameMsgBox/txtVictoryPts"), std::to_string(fameNeeded));
  EXPECT_EQ(shown("uiWinFameMsgBox/txtBonusFame"), std::to_string(fameBonus));
  EXPECT_EQ(shown("uiWinFameMsgBox/txtTotalFame"), std::to_string(fame));
  EXPECT_EQ(p->FameLevel, fame);
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiWinFameMsgBox/btnClose"));
  ASSERT_TRUE(waitFor([] { return opened("uiWinCashMsgBox"); }));
  settle();
  // The bassist's and the drummer's shares of the cash: 11 % of 150, 16.5, to the even neighbour.
  int won = 150 + 16;
  EXPECT_EQ(shown("uiWinCashMsgBox/txtVictoryCash"), "150$");
  EXPECT_EQ(shown("uiWinCashMsgBox/txtBonusCash"), "16$");
  EXPECT_EQ(shown("uiWinCashMsgBox/txtTotalCash"), std::to_string(won) + "$");
  EXPECT_EQ(shown("uiWinCashMsgBox/btnX2/txtDoubleBtn2x"), "DOUBLE IT");
  EXPECT_FALSE(sees("uiWinCashMsgBox/btnX2/txtBonusBtn2x"));
  EXPECT_EQ(p->Cash, cash + won);
  EXPECT_TRUE(tidy());

  // The video pays the win's cash once more and the offer offers the same.
  drawOffer(0, 0, 0);
  ASSERT_TRUE(press("uiWinCashMsgBox/btnX2"));
  ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer"); }));
  settle();
  EXPECT_EQ(logged("add successfully shown"), 1);
  EXPECT_EQ(p->Cash, cash + 2 * won);
  EXPECT_FALSE(postsong::cheer());
  EXPECT_EQ(shown("uiVictoryOffer/cash/txtCash"), "+" + std::to_string(won));
  EXPECT_EQ(shown("uiVictoryOffer/equipment/guitar/txtName"), "Guitar: " + GameEquipment::getEquipment(1, 2)->Name);
  EXPECT_EQ(shown("uiVictoryOffer/luckyCharm/txtName"), GameLuckyCharms::getLuckyCharm(0)->Name);
  EXPECT_TRUE(sees("uiVictoryOffer/btnRateGame"));
  EXPECT_FALSE(sees("uiVictoryOffer/btnVideo"));
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiVictoryOffer/btnNo"));
  settle();
  EXPECT_FALSE(exists("uiVictoryOffer"));
  ASSERT_TRUE(opened("uiMainMenu"));
  EXPECT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
  EXPECT_EQ(p->Cash, cash + 2 * won);

  // All of it is there after a restart, and the song that the fame opens is open on the duel list.
  int wins = p->NbWonBattles;
  restart();
  EXPECT_EQ(p->Cash, cash + 2 * won);
  EXPECT_EQ(p->FameLevel, fame);
  EXPECT_EQ(p->NbWonBattles, wins);
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
  ASSERT_TRUE(press("uiWorldMap/pins/pin0"));
  ASSERT_TRUE(press("uiLocationDuelTour/chooseNbPlayers/btnDuel"));
  std::string row = "uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song" + std::to_string(lockedSong);
  EXPECT_TRUE(sees(row + "/unlockObjs/btnSelect"));
  EXPECT_FALSE(opened(row + "/lockObjs"));
}

TEST_F(AfterSong, TheVictoryScreenShowsTheWornCharmAndCountsDownBetweenTournamentRounds) {
  struct Case {
    int charm;
    bool charmRow;
  } cases[] = {{-1, false}, {0, true}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charm);
    winDuel(10, 10, 500, 499, c.charm);
    settle();
    EXPECT_EQ(static_cast<bool>(sees("uiVictory/bonusPts/luckyCharm")), c.charmRow);
    if (c.charmRow) {
      EXPECT_EQ(shown("uiVictory/bonusPts/luckyCharm/txtName"), GameLuckyCharms::getLuckyCharm(c.charm)->Name);
      EXPECT_EQ(shown("uiVictory/bonusPts/luckyCharm/txtPts"), "8");
    }
    EXPECT_EQ(shown("uiVictory/txtOppPts"), "499");
    EXPECT_TRUE(tidy());
    // Left without going on: the panel goes and its cheer stays until the next victory.
    destroy(&uiVictory::Instance->gameObject());
    settle();
  }
  EXPECT_FALSE(exists("uiWinFameMsgBox"));
}

// Each line of the bonus list carries the picture of what earned it, a bass's on the bass's line.
TEST_F(AfterSong, EachBonusLineShowsThePictureOfWhatEarnedIt) {
  winDuel(10, 10, 500, 499, 7);
  settle();
  const struct {
    const char* line;
    const char* sprite;
  } lines[] = {{"guitar", "Sprites/Icons/guitar"},
               {"bass", "Sprites/Icons/bass"},
               {"drum", "Sprites/Icons/drums"},
               {"luckyCharm", "Sprites/Icons/charm"}};
  for (const auto& l : lines) {
    std::string icon = std::string("uiVictory/bonusPts/") + l.line + "/icon";
    EXPECT_TRUE(sees(icon));
    EXPECT_EQ(sprite(icon), l.sprite) << l.line;
  }
}

// The cash box's video: offered once five whole minutes have passed since the last one, in a tournament
// capped at 700; only a finished video pays, and the offer after it offers what the video paid or would have.
TEST_F(AfterSong, TheCashBoxVideoPaysOnlyWhenFinishedAndOnlyAfterItsCoolDown) {
  struct Case {
    const char* name;
    bool tournament;
    double secondsSinceVideo;  // < 0: no video watched since the start
    bool ready;
    ShowResult result;
    bool button;
    const char* label;  // the video button's label shown
    int paidAgain;
    int offered;
    const char* log;
  } cases[] = {
      {"duel, finished", false, -1, true, ShowResult::Finished, true, "txtDoubleBtn2x", 800, 800,
       "add successfully shown"},
      {"tournament, finished", true, -1, true, ShowResult::Finished, true, "txtBonusBtn2x", 700, 700,
       "add successfully shown"},
      {"duel, skipped", false, -1, true, ShowResult::Skipped, true, "txtDoubleBtn2x", 0, 800, "add skiped"},
      {"duel, failed", false, 600, true, ShowResult::Failed, true, "txtDoubleBtn2x", 0, 800, "add failed"},
      {"five minutes to the second", false, 300, true, ShowResult::Finished, true, "txtDoubleBtn2x", 800, 800,
       "add successfully shown"},
      {"a second short", false, 299, true, ShowResult::Finished, false, nullptr, 0, 800, nullptr},
      {"tournament in the cool-down", true, 10, true, ShowResult::Finished, false, nullptr, 0, 1000, nullptr},
      {"no video ready", false, -1, false, ShowResult::Finished, true, "txtDoubleBtn2x", 0, 800, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RewardedVideo::reset();
    RewardedVideo::setReady(c.ready);
    RewardedVideo::setNextResult(c.result);
    Log::clearCaptured();
    if (c.secondsSinceVideo >= 0)
      p->LastTimeViewedVideo = UtcClock::now().addSeconds(-c.secondsSinceVideo);
    else
      p->LastTimeViewedVideo = DateTime::minValue();
    m->OnTournament = c.tournament;
    startDuel(0, c.tournament ? 1000 : 800);
    inSong->activateCashMsgBox();
    settle();
    int cash = p->Cash;
    EXPECT_EQ(shown("uiWinCashMsgBox/txtTotalCash"), std::to_string(c.tournament ? 1000 : 800) + "$");
    // No band-member share on this win: no bonus row.
    EXPECT_FALSE(sees("uiWinCashMsgBox/txtBonusCash"));
    EXPECT_FALSE(sees("uiWinCashMsgBox/txtVictoryCash"));
    EXPECT_EQ(static_cast<bool>(sees("uiWinCashMsgBox/btnX2/txtDoubleBtn2x")) ||
                  static_cast<bool>(sees("uiWinCashMsgBox/btnX2/txtBonusBtn2x")),
              c.button);
    if (c.label) {
      EXPECT_TRUE(sees(std::string("uiWinCashMsgBox/btnX2/") + c.label));
    }
    EXPECT_TRUE(tidy());
    if (c.button) {
      ASSERT_TRUE(press("uiWinCashMsgBox/btnX2"));
      settle();
    }
    if (!opened("uiVictoryOffer")) {
      // No video ran: OK still closes the box, and the offer follows a second later.
      ASSERT_TRUE(press("uiWinCashMsgBox/btnOk"));
      settle(0.5f);
      EXPECT_FALSE(opened("uiVictoryOffer"));
      ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer"); }));
    }
    settle();
    EXPECT_EQ(p->Cash, cash + c.paidAgain);
    EXPECT_EQ(shown("uiVictoryOffer/cash/txtCash"), "+" + std::to_string(c.offered));
    if (c.log) {
      EXPECT_EQ(logged(c.log), 1);
    }
    if (c.paidAgain) {
      EXPECT_EQ(p->LastTimeViewedVideo, UtcClock::now().wholeSeconds());
    }
    m->OnTournament = false;
    destroy(&uiVictoryOffer::Instance->gameObject());
    m->showMainMenu(false);
    settle();
  }
}

TEST_F(AfterSong, ALostDuelBoosItsHintShowsOneTipAndTheConsolationOfferFollows) {
  struct Case {
    bool hint;
    float draw;
    const char* tip;
  } cases[] = {
      {false, 0, nullptr},
      {true, 0.0f, "Look at your Stats to get instruments that better fit your abilities."},
      {true, 0.999f, "Rent better instruments."},
      {true, 1.0f, "Wear a Lucky Charm."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip ? c.tip : "OK");
    loseDuel();
    settle();
    ASSERT_TRUE(opened("uiDefeat"));
    EXPECT_TRUE(Game::sceneObjects->FireEmbersFX_obj);
    EXPECT_EQ(shown("uiDefeat/txtGigrumTitle"), GameAPI::NameDecode(p->BandTitle));
    EXPECT_EQ(shown("uiDefeat/txtGigrumPts"), "900");
    EXPECT_EQ(shown("uiDefeat/txtOppTitle"), "The Rivals");
    EXPECT_EQ(shown("uiDefeat/txtOppPts"), "1100");
    auto booing = uiDefeat::Instance->BooingSound;
    EXPECT_TRUE(booing && booing->isPlaying());
    EXPECT_TRUE(tidy());
    if (c.hint) {
      Random::script({c.draw});
      ASSERT_TRUE(press("uiDefeat/btnShowHint"));
      EXPECT_FALSE(booing);
      EXPECT_FALSE(opened("uiDefeat"));
      ASSERT_TRUE(opened("uiHint"));
      settle();
      EXPECT_EQ(shown("uiHint/txtMsg"), c.tip);
      EXPECT_TRUE(tidy());
      drawOffer(0, 1, 0);
      ASSERT_TRUE(press("uiHint/btnOk"));
      EXPECT_FALSE(exists("uiHint"));
    } else {
      drawOffer(0, 1, 0);
      ASSERT_TRUE(press("uiDefeat/btnOk"));
      EXPECT_FALSE(booing);
    }
    settle(0.8f);
    EXPECT_FALSE(opened("uiConsolationOffer"));
    ASSERT_TRUE(waitFor([] { return opened("uiConsolationOffer"); }));
    settle();
    EXPECT_EQ(shown("uiConsolationOffer/cash/txtCash"), "+100");
    // The highest place the consolation offer draws from.
    EXPECT_EQ(shown("uiConsolationOffer/equipment/guitar/txtName"),
              "Guitar: " + GameEquipment::getEquipment(1, 8)->Name);
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiConsolationOffer/btnNo"));
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
    EXPECT_FALSE(exists("uiConsolationOffer"));
  }
}

// What each offer draws, where its pictures and words come from, and what the reward summary then shows.
TEST_F(AfterSong, OffersDrawTheirInstrumentFromTheirOwnStretchOfTheCatalogue) {
  struct Case {
    bool victory;
    float type, position;
    int equipType, id;
    const char* group;
    const char* prefix;
  } cases[] = {
      {true, 0, 0, 1, 2, "guitar", "Guitar: "},       {true, 0.5f, 1, 2, 15, "bass", "Bass: "},
      {true, 1, 0.5f, 3, 8, "drum", "Drum set: "},    {false, 0.999f, 0, 2, 1, "bass", "Bass: "},
      {false, 0, 0.999f, 1, 7, "guitar", "Guitar: "}, {false, 1, 1, 3, 8, "drum", "Drum set: "},
  };
  Game::API->Local->ratedGame();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.victory ? "victory " : "consolation ") + c.group + " " + std::to_string(c.id));
    const char* offerName = c.victory ? "uiVictoryOffer" : "uiConsolationOffer";
    std::string offer = offerName;
    drawOffer(c.type, c.position, 0.5f);
    int cash = p->Cash;
    int charms = p->HasLuckyCharm[14];
    if (c.victory)
      m->showVictoryOffer(120);
    else
      m->showConsolationOffer(100);
    settle();
    auto e = GameEquipment::getEquipment(c.equipType, c.id);
    EXPECT_EQ(shown(offer + "/equipment/" + c.group + "/txtName"), c.prefix + e->Name);
    EXPECT_EQ(shown(offer + "/equipment/" + c.group + "/txtBonus"), e->Bonus->Description);
    EXPECT_EQ(sprite(offer + "/equipment/" + c.group + "/icon"),
              "Sprites/Instruments/" + std::to_string(c.equipType) + "_" + std::to_string(c.id));
    for (const char* g : {"guitar", "bass", "drum"})
      if (std::string(g) != c.group) {
        EXPECT_FALSE(sees(offer + "/equipment/" + g)) << g;
      }
    EXPECT_EQ(shown(offer + "/luckyCharm/txtName"), GameLuckyCharms::getLuckyCharm(14)->Name);
    EXPECT_EQ(sprite(offer + "/luckyCharm/icon"), "Sprites/Charms/14");
    EXPECT_FALSE(sees(offer + "/btnRateGame"));
    EXPECT_TRUE(tidy());

    ASSERT_TRUE(press(offer + "/btnVideo"));
    ASSERT_TRUE(waitFor([] { return opened("uiOfferReward"); }));
    settle();
    EXPECT_FALSE(exists(offer));
    std::string cashText = c.victory ? "+120" : "+100";
    EXPECT_EQ(shown("uiOfferReward/cash/txtCash"), cashText);
    EXPECT_EQ(shown("uiOfferReward/equipment/" + std::string(c.group) + "/txtName"), c.prefix + e->Name);
    EXPECT_EQ(sprite("uiOfferReward/equipment/" + std::string(c.group) + "/icon"),
              "Sprites/Instruments/" + std::to_string(c.equipType) + "_" + std::to_string(c.id));
    for (const char* g : {"guitar", "bass", "drum"})
      if (std::string(g) != c.group) {
        EXPECT_FALSE(sees("uiOfferReward/equipment/" + std::string(g))) << g;
      }
    EXPECT_EQ(shown("uiOfferReward/luckyCharm/txtBonus"), GameLuckyCharms::getLuckyCharm(14)->Bonus->Description);
    EXPECT_TRUE(tidy());
    // Granted by the offer, before the summary opens; the summary itself changes nothing.
    EXPECT_EQ(p->Cash, cash + (c.victory ? 120 : 100));
    EXPECT_TRUE(p->hasEquipment(c.equipType, c.id));
    EXPECT_EQ(e->CurContract.Type, 2);
    EXPECT_EQ(e->CurContract.TimesLeft, 1);
    EXPECT_EQ(p->HasLuckyCharm[14], charms + 1);
    ASSERT_TRUE(press("uiOfferReward/btnOk"));
    settle();
    EXPECT_FALSE(exists("uiOfferReward"));
    ASSERT_TRUE(opened("uiMainMenu"));
    EXPECT_EQ(p->Cash, cash + (c.victory ? 120 : 100));
  }
}

// A one-play instrument from an offer never shortens a contract the player holds, by what is left of it.
TEST_F(AfterSong, AnOfferedInstrumentLeavesALongerContractAsItIs) {
  struct Case {
    const char* name;
    int type;  // the contract held before: 0 none, 1 dated, 2 plays
    int plays;
    double days;
    bool emptySlot;
    int typeAfter, playsAfter;
    bool equipped;
  } cases[] = {
      {"no contract", 0, 0, 0, false, 2, 1, false},
      {"no contract, nothing equipped", 0, 0, 0, true, 2, 1, true},
      {"one play left", 2, 1, 0, false, 2, 1, false},
      {"twenty plays left", 2, 20, 0, false, 2, 20, false},
      {"a week left", 1, 0, 7, false, 1, 0, false},
      {"a day that ran out", 1, 0, -1, false, 2, 1, false},
      // A dated contract counts a duel for every five minutes left.
      {"an hour left", 1, 0, 1.0 / 24, false, 1, 0, false},
      {"three minutes left", 1, 0, 3.0 / (24 * 60), false, 2, 1, false},
  };
  Game::API->Local->ratedGame();
  auto guitar = GameEquipment::getEquipment(1, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    guitar->CurContract = {};
    if (c.type == 2) guitar->setContractNumberTimes(c.plays);
    if (c.type == 1) guitar->setContractDate(UtcClock::now().wholeSeconds().addDays(c.days));
    auto expiry = guitar->CurContract.ExpireDate;
    p->CurrentlyEquiped[0] = c.emptySlot ? -1 : 0;
    drawOffer(0, 0, 0);
    m->showVictoryOffer(50);
    ASSERT_TRUE(press("uiVictoryOffer/btnVideo"));
    ASSERT_TRUE(waitFor([] { return opened("uiOfferReward"); }));
    EXPECT_EQ(guitar->CurContract.Type, c.typeAfter);
    if (c.typeAfter == 2) {
      EXPECT_EQ(guitar->CurContract.TimesLeft, c.playsAfter);
    }
    if (c.typeAfter == 1) {
      EXPECT_EQ(guitar->CurContract.ExpireDate, expiry);
    }
    EXPECT_TRUE(p->hasEquipment(1, 2));
    EXPECT_EQ(p->CurrentlyEquiped[0], c.equipped ? 2 : 0);
    ASSERT_TRUE(press("uiOfferReward/btnOk"));
    settle();
  }
  // What was kept is what is stored.
  restart();
  EXPECT_EQ(GameEquipment::getEquipment(1, 2)->CurContract.Type, 2);
  EXPECT_EQ(GameEquipment::getEquipment(1, 2)->CurContract.TimesLeft, 1);
}

// Every answer to an offer reaches the account service's counters; rating opens the store page once and
// from then on the offers ask for a video.
TEST_F(AfterSong, TheOffersAnswersReachTheServiceAndRatingIsAskedOnlyOnce) {
  std::vector<std::string> pages;
  Application::setLauncher([&](const std::vector<std::string>& argv) {
    pages.push_back(argv.back());
    return true;
  });
  struct Case {
    const char* name;
    const char* button;
    ShowResult result;
    std::array<int64_t, 5> delta;  // refused, accepted, ad success, ad failure, rated
    bool summary;
    bool ready = true;
  } cases[] = {
      {"refused", "btnNo", ShowResult::Finished, {1, 0, 0, 0, 0}, false},
      {"rated", "btnRateGame", ShowResult::Finished, {0, 0, 0, 0, 1}, true},
      {"video finished", "btnVideo", ShowResult::Finished, {0, 1, 1, 0, 0}, true},
      {"video skipped", "btnVideo", ShowResult::Skipped, {0, 1, 0, 1, 0}, false},
      {"video failed", "btnVideo", ShowResult::Failed, {0, 1, 0, 1, 0}, false},
      // No video to show: the offer stays, and the player refuses it then.
      {"no video ready", "btnVideo", ShowResult::Finished, {1, 1, 0, 0, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = counters();
    bool rated = Game::API->Local->haveRatedGame();
    RewardedVideo::setReady(c.ready);
    RewardedVideo::setNextResult(c.result);
    int cash = p->Cash;
    m->showConsolationOffer(100);
    settle();
    EXPECT_EQ(static_cast<bool>(sees("uiConsolationOffer/btnRateGame")), !rated);
    EXPECT_EQ(static_cast<bool>(sees("uiConsolationOffer/btnVideo")), rated);
    ASSERT_TRUE(press(std::string("uiConsolationOffer/") + c.button));
    if (!c.ready) {
      settle();
      EXPECT_TRUE(sees("uiConsolationOffer/btnVideo"));
      ASSERT_TRUE(press("uiConsolationOffer/btnNo"));
    }
    if (c.summary) {
      ASSERT_TRUE(waitFor([] { return opened("uiOfferReward"); }));
      EXPECT_EQ(p->Cash, cash + 100);
      ASSERT_TRUE(press("uiOfferReward/btnOk"));
    }
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
    if (!c.summary) {
      EXPECT_EQ(p->Cash, cash);
    }
    auto after = counters();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(after[i] - before[i], c.delta[i]) << i;
  }
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], "https://play.google.com/store/apps/details?id=" + Application::identifier());
  EXPECT_EQ(Prefs::getString("api-rated-game"), "1");
  Application::setLauncher({});
}

namespace {
// A tournament of location 0 entered and started from the controller; the versus screen of each round stands
// aside, so that no round's song starts.
class AfterTournamentSong : public AfterSong {
 protected:
  void enter(int nbPlayers) {
    m->Battle = standIn("uiBattle");
    m->TourPos = standIn("uiTourPos");
    m->HallOfFame = standIn("uiHallOfFame");
    auto tour = GameTournaments::getTournament(0);
    ASSERT_TRUE(tour);
    tour->DifficultyLevel = 1;
    m->setTournament(tour, GameLocations::getLocation(0), nbPlayers);
    hideScreen(m->WearCharm);
    m->startTournament();
    nextRound();
  }
  void nextRound() {
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(m->BattleOpponent); }));
    m->BattleOpponent.reset();
    hideScreen(m->Battle);
  }
};
}  // namespace

// Between rounds the victory screen counts down and goes on by itself; the last round's waits for OK, and its
// boxes and offer end the tournament at the hall of fame.
TEST_F(AfterTournamentSong, ARoundThatIsNotTheLastGoesOnByItselfAndTheFinalEndsAtTheHallOfFame) {
  enter(4);
  ASSERT_EQ(m->CurTournament->TotalSteps, 2);
  winDuel(0, 0);
  settle(0.1f);
  EXPECT_FALSE(sees("uiVictory/btnOk"));
  EXPECT_EQ(shown("uiVictory/txtStartsIn"), "Next round in");
  EXPECT_EQ(shown("uiVictory/txtTimer"), "5");
  EXPECT_TRUE(tidy());
  settle(4.4f);
  EXPECT_EQ(shown("uiVictory/txtTimer"), "0");
  settle(0.5f);
  EXPECT_FALSE(exists("uiVictory"));
  EXPECT_EQ(m->CurTournament->CurrentStep, 2);
  nextRound();

  winDuel(0, 0);
  settle();
  EXPECT_TRUE(sees("uiVictory/btnOk"));
  EXPECT_FALSE(sees("uiVictory/txtTimer"));
  ASSERT_TRUE(press("uiVictory/btnOk"));
  settle();
  ASSERT_EQ(m->CurTournament->getPlayerPosition(), 1);
  // The final place's screen then asks for the rewards.
  int fame = p->FameLevel, cash = p->Cash;
  int fameReward = m->CurTournament->getFameReward(), cashReward = m->CurTournament->getCashReward();
  ASSERT_GT(fameReward, 0);
  m->showTournamentReward();
  ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
  int fameWon = fameReward + num::roundToInt(inSong->TotalFameBonus);
  EXPECT_EQ(shown("uiWinFameMsgBox/txtTotalFame"), std::to_string(fameWon));
  EXPECT_EQ(p->FameLevel, fame + fameWon);
  ASSERT_TRUE(press("uiWinFameMsgBox/btnClose"));
  ASSERT_TRUE(waitFor([] { return opened("uiWinCashMsgBox"); }));
  settle();
  int cashWon = cashReward + num::roundToInt(inSong->TotalCashBonus);
  EXPECT_EQ(shown("uiWinCashMsgBox/txtTotalCash"), std::to_string(cashWon) + "$");
  EXPECT_TRUE(sees("uiWinCashMsgBox/btnX2/txtBonusBtn2x"));
  EXPECT_EQ(p->Cash, cash + cashWon);
  ASSERT_TRUE(press("uiWinCashMsgBox/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer"); }));
  settle();
  EXPECT_EQ(shown("uiVictoryOffer/cash/txtCash"), "+" + std::to_string(std::min(cashWon, 700)));
  ASSERT_TRUE(press("uiVictoryOffer/btnNo"));
  settle();
  EXPECT_FALSE(m->OnTournament);
  EXPECT_FALSE(m->CurTournament);
  // The hall of fame shows once the service has sent its lists.
  EXPECT_TRUE(waitFor([&] { return shownPanel(m->HallOfFame); }));
}

namespace {
// The final of a 4-band tournament won with a charm worn, its boxes tapped through to the victory offer, which
// is answered by watching its video (then the reward summary's OK) or by refusing it. However it is answered,
// the tournament ends the same way: the charm worn for it comes off, and the next duel's versus screen shows
// the band without it.
class TournamentEnding : public AfterTournamentSong {
 protected:
  void finalAnswered(bool video) {
    Game::API->Local->ratedGame();
    RewardedVideo::setReady(true);
    RewardedVideo::setNextResult(ShowResult::Finished);
    p->addLuckyCharm(0, 1);
    p->wearLuckyCharm(0);
    enter(4);
    m->tournamentRoundOver(true);
    nextRound();
    winDuel(0, 0);
    ASSERT_TRUE(press("uiVictory/btnOk"));
    settle();
    m->showTournamentReward();
    ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
    ASSERT_TRUE(press("uiWinFameMsgBox/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiWinCashMsgBox"); }));
    ASSERT_TRUE(press("uiWinCashMsgBox/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer"); }));
    ASSERT_TRUE(press(video ? "uiVictoryOffer/btnVideo" : "uiVictoryOffer/btnNo"));
    if (video) {
      ASSERT_TRUE(waitFor([] { return opened("uiOfferReward"); }));
      ASSERT_TRUE(press("uiOfferReward/btnOk"));
    }
    settle();
    EXPECT_FALSE(m->OnTournament);
    EXPECT_FALSE(m->CurTournament);
    // The next duel, with the versus screen of the game: the rounds' screens step aside under another name.
    for (const auto& o : GameGUI::CanvasRoot->children())
      if (o->name == "uiBattle") {
        o->setActive(false);
        o->name = "retired";
      }
    m->Battle = {};
    m->showBattleUi(GameSongs::getMusicData(10), nullptr, nullptr, 0);
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    settle();
    EXPECT_EQ(shown("uiBattle/playerCard/uiLuckyCharmBattleCard/txtLuckyCharmNone"), "No lucky charm");
  }
};
}  // namespace

TEST_F(TournamentEnding, TheFinalsOfferRefused) { finalAnswered(false); }
TEST_F(TournamentEnding, TheFinalsOfferTakenWithItsVideoAndItsRewardSummary) { finalAnswered(true); }

// A lost round whose place still pays ends the tournament there; one that pays nothing leads to the
// consolation offer, whose refusal ends the tournament.
TEST_F(AfterTournamentSong, ALostRoundLeadsToItsPlaceOrToTheConsolationOffer) {
  struct Case {
    int bands;
    int roundsWon;
    bool paid;
  } cases[] = {{8, 2, true}, {4, 1, false}, {32, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bands);
    enter(c.bands);
    for (int r = 0; r < c.roundsWon; ++r) {
      m->tournamentRoundOver(true);
      nextRound();
    }
    loseDuel();
    ASSERT_TRUE(press("uiDefeat/btnOk"));
    settle(1.2f);
    EXPECT_EQ(opened("uiConsolationOffer"), !c.paid);
    if (c.paid) {
      EXPECT_GT(m->CurTournament->getPlayerPosition(), 0);
      EXPECT_TRUE(m->OnTournament);
    } else {
      ASSERT_TRUE(press("uiConsolationOffer/btnNo"));
      settle();
      EXPECT_FALSE(m->OnTournament);
      EXPECT_TRUE(waitFor([&] { return shownPanel(m->HallOfFame); }));
    }
    m->OnTournament = false;
    m->CurTournament.reset();
    m->showMainMenu(false);
    settle();
  }
}

// The practice variant hands nothing back to the in-song screen: its cheer stops at OK and the main menu
// comes back with its music a second later.
TEST_F(AfterSong, APracticeVictoryEndsAtTheMainMenuASecondAfterOk) {
  startDuel(0, 0);
  Game::sceneObjects->victory();
  auto v = uiVictory::activate();
  ASSERT_TRUE(v);
  v->init(800, "The Rivals", 0, true, 0, 100, 10, 0, 0, 0, 0, 0, 0, 0, 0, -1);
  settle();
  EXPECT_EQ(shown("uiVictory/stats/txtMyPrecision"), "100.0%");
  auto cheer = v->CheersSound;
  ASSERT_TRUE(cheer);
  ASSERT_TRUE(press("uiVictory/btnOk"));
  EXPECT_FALSE(cheer);
  EXPECT_FALSE(exists("uiVictory"));
  settle(0.8f);
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_TRUE(Game::sceneObjects->FireworksFX_obj);
  settle(0.4f);
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(Game::sceneObjects->FireworksFX_obj);
  EXPECT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
  settle();
  EXPECT_FALSE(exists("uiWinFameMsgBox"));
}
