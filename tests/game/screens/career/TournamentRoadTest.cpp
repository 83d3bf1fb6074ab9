#include <gtest/gtest.h>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/GameCam.h"
#include "gameplay/NoteData.h"
#include "gameplay/SongManager.h"
#include "gameplay/Tournament.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTourCard.h"
#include "screens/career/uiTourNbPlayersCard.h"
#include "screens/career/uiTourSongElement.h"
#include "screens/career/uiTournament.h"
#include "screens/career/uiTournamentLocation.h"
#include "screens/song/uiInGame.h"
#include "tests/game/screens/career/RoadFixture.h"
#include "tests/support/PanelFixture.h"

using namespace eng;

namespace {

class TournamentRoad : public rdtest::RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    p->ShowedTutorial = 1;
  }
  static std::string card(const std::string& rest) { return "uiTournamentLocation/tourCard/" + rest; }

  // Main menu -> tournament map -> New York's panel, each tapped where it shows.
  void toPanel() {
    ASSERT_TRUE(press("uiMainMenu/btnTournament"));
    ASSERT_TRUE(opened("uiTournament"));
    EXPECT_EQ(shown("uiTournament/playerStatus/txtTotalCash"), std::to_string(p->Cash));
    EXPECT_EQ(shown("uiTournament/playerStatus/txtTotalFame"), std::to_string(p->FameLevel));
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiTournament/pins/pin0"));
    ASSERT_TRUE(opened("uiTournamentLocation"));
    EXPECT_FALSE(opened("uiTournament"));
    EXPECT_EQ(shown("uiTournamentLocation/txt_locationTitle"), "New York");
  }
  // From the panel at 4 bands: enter, pick the level, wear the charm in stock, until the first versus screen.
  // The panel makes way for the charm choice and the versus screen: neither shows through the other.
  void enter(const char* level) {
    ASSERT_TRUE(press(card("unlockObjects/btnEnter")));
    ASSERT_TRUE(opened("uiChangeSongDifficulty"));
    ASSERT_TRUE(press(std::string("uiChangeSongDifficulty/") + level));
    settle();
    ASSERT_TRUE(opened("uiWearLuckyCharm"));
    EXPECT_FALSE(rdtest::seen("Canvas GUI/uiTournamentLocation/txt_locationTitle"));
    EXPECT_TRUE(tidy());
    EXPECT_EQ(p->Cash, 150);
    EXPECT_EQ(shown("uiWearLuckyCharm/playerStatus/txtTotalCash"), "150");
    ASSERT_TRUE(
        press("uiWearLuckyCharm/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row0/uiLuckyCharmCard2_1/btnWear"));
    EXPECT_EQ(p->LuckyCharmId, 0);
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    settle();
    EXPECT_FALSE(rdtest::seen("Canvas GUI/uiTournamentLocation/txt_locationTitle"));
    EXPECT_TRUE(tidy());
  }
  // The round's song starts from the versus screen and is played to its end through the in-song screen:
  // every note tapped on its lane at its time (`hit`), or none. The screen settles the duel; the round then
  // goes on as the result screens hand it over.
  bool playRound(bool hit) {
    if (!waitFor([] { return Game::songManager->Active; })) return false;
    SongManager& e = *Game::songManager;
    const double dt = 1.0 / 60;
    double start = static_cast<double>(e.DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();
    struct Touch {
      int lane;
      double down, up;
      int finger = -1;
      bool pressed = false, released = false;
    };
    std::vector<Touch> touches;
    if (hit)
      for (const auto& n : e.Data->Notes) {
        double at = start + e.IntroTime + n->hittime;
        touches.push_back({std::clamp(n->index, 1, 4), at, at + (n->holdtime > 0 ? n->holdtime + dt : 0)});
      }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.down < b.down; });
    static const std::vector<int> kFingers[5] = {{}, {0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};
    std::vector<double> free(10, 0);
    auto lanePoint = [&e](int lane) {
      eng::Vec3 pt = Game::Cam->getScreenPosition({e.NotePosX[static_cast<size_t>(lane)], 0, 0});
      return eng::Vec2{pt.x, pt.y};
    };
    double end = start + e.IntroTime + e.Data->musicTotalTime + 10;
    size_t next = 0;
    auto settled = [] { return uiInGame::Instance && uiInGame::Instance->settled(); };
    while (!settled() && eng::Headless::clock() < end) {
      double to = eng::Headless::clock() + dt;
      for (auto& t : touches)
        if (t.pressed && !t.released && t.up <= to) {
          eng::Headless::touchUp(t.finger);
          t.released = true;
          free[static_cast<size_t>(t.finger)] = to + dt;
        }
      for (; next < touches.size() && touches[next].down <= to; ++next) {
        Touch& t = touches[next];
        for (int f : kFingers[t.lane])
          if (free[static_cast<size_t>(f)] <= to) {
            t.finger = f;
            break;
          }
        if (t.finger < 0) continue;
        free[static_cast<size_t>(t.finger)] = 1e30;
        eng::Headless::touchDown(t.finger, lanePoint(t.lane), std::max(t.down, eng::Headless::clock()));
        t.pressed = true;
      }
      eng::Headless::step(static_cast<float>(dt));
    }
    if (!settled()) return false;
    // A won round goes on from the victory screen by itself; a lost one stays with the defeat screen.
    if (!hit) return true;
    int step = m->CurTournament ? m->CurTournament->CurrentStep : 0;
    if (!waitFor([] { return opened("uiVictory"); })) {
      ADD_FAILURE() << "no victory screen";
      return false;
    }
    // The last round's victory waits for its OK; an earlier one goes on by itself.
    if (m->CurTournament && m->CurTournament->isLastRound()) press("uiVictory/btnOk");
    return waitFor([&] { return m->CurTournament && m->CurTournament->CurrentStep != step; });
  }
  rdtest::ExtraAssets assets;
};
}  // namespace

// Four bands in New York at Hard: the entry is paid once, the charm stays on for both rounds, the bracket
// pays what the card showed, and the charm is off once the tournament ends.
TEST_F(TournamentRoad, FourBandsWonFromTheMainMenu) {
  ASSERT_EQ(p->Cash, 200);
  p->addLuckyCharm(0, 1);
  toPanel();
  EXPECT_EQ(shown(card("txtNbPlayers")), "4");
  EXPECT_EQ(shown(card("unlockObjects/txtCost")), "50");
  EXPECT_EQ(shown(card("unlockObjects/txtRewardCash1")), "300");
  EXPECT_EQ(shown(card("unlockObjects/txtRewardFame1")), "11");
  EXPECT_TRUE(tidy());
  // Three of New York's songs are locked at fame 0: only 4 bands are open.
  ASSERT_TRUE(press("uiTournamentLocation/btnNextSong"));
  EXPECT_EQ(shown(card("txtNbPlayers")), "8");
  EXPECT_EQ(shown(card("lockObjects/txtSongsNeeded")), "3 songs unlocked in New York");
  EXPECT_FALSE(opened(card("unlockObjects")));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiTournamentLocation/btnPrevSong"));
  ASSERT_TRUE(press("uiTournamentLocation/btnPrevSong"));
  EXPECT_EQ(shown(card("lockObjects/txtSongsNeeded")), "5 songs unlocked in New York");
  ASSERT_TRUE(press("uiTournamentLocation/btnNextSong"));
  EXPECT_EQ(shown(card("txtNbPlayers")), "4");

  // While the picker is up the arrows do nothing; its back leaves the panel usable and nothing paid.
  ASSERT_TRUE(press(card("unlockObjects/btnEnter")));
  press("uiTournamentLocation/btnNextSong");
  ASSERT_TRUE(press("uiChangeSongDifficulty/btnBack"));
  EXPECT_EQ(shown(card("txtNbPlayers")), "4");
  EXPECT_EQ(p->Cash, 200);
  ASSERT_TRUE(press("uiTournamentLocation/btnNextSong"));
  ASSERT_TRUE(press("uiTournamentLocation/btnPrevSong"));

  enter("btnHard");
  auto row = GameTournaments::getTournament(0);
  EXPECT_EQ(row->DifficultyLevel, 3);
  ASSERT_TRUE(m->CurTournament);
  settle();
  EXPECT_EQ(shown("uiBattle/txtTitle"), "First round");
  ASSERT_TRUE(playRound(true));
  // The song has hidden the map and its panel.
  EXPECT_FALSE(opened("uiTournament"));
  EXPECT_FALSE(opened("uiTournamentLocation"));
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  settle();
  EXPECT_EQ(shown("uiBattle/txtTitle"), "Final round");
  EXPECT_EQ(p->LuckyCharmId, 0);
  ASSERT_TRUE(playRound(true));
  EXPECT_EQ(p->Cash, 150);

  ASSERT_TRUE(opened("uiTourPos"));
  EXPECT_EQ(shown("uiTourPos/card/txtMyPosition"), "WINNER");
  EXPECT_TRUE(tidy());
  // The price the card of the duel location screen shows at Hard, and what the bracket settled.
  EXPECT_EQ(m->CurTournament->getCashReward(), Tournament::rewardFor(*row, 4, 1).cash);
  EXPECT_EQ(m->CurTournament->getFameReward(), 17);
  int fame = p->FameLevel;
  ASSERT_TRUE(press("uiTourPos/card/btnOk"));
  settle(1.2f);
  // The fame box of the last round's screen pays the bracket's fame and the members' shares of it.
  EXPECT_EQ(p->FameLevel, fame + 17 + eng::num::roundToInt(uiInGame::Instance->TotalFameBonus));
  // The prize boxes themselves, and the cash box after the fame box, are not part of the game yet: the
  // cash box's close would end the tournament.
  m->endTournament();
  EXPECT_FALSE(m->OnTournament);
  EXPECT_EQ(p->LuckyCharmId, -1);
}

// Lost in round 1 of 4 bands: no place that pays, so no position screen; the tournament ends with the charm.
TEST_F(TournamentRoad, FourBandsLostInTheFirstRound) {
  p->addLuckyCharm(0, 1);
  toPanel();
  enter("btnEasy");
  ASSERT_TRUE(playRound(false));
  EXPECT_FALSE(m->CurTournament->willGetReward());
  m->endTournament();
  settle();
  EXPECT_FALSE(exists("uiTourPos") && opened("uiTourPos"));
  EXPECT_EQ(p->Cash, 150);
  EXPECT_EQ(p->FameLevel, 0);
  EXPECT_EQ(p->LuckyCharmId, -1);
}

// Quit from the song's pause box in round 1: no result, and the charm goes with the tournament.
TEST_F(TournamentRoad, QuitInTheFirstRound) {
  p->addLuckyCharm(0, 1);
  toPanel();
  enter("btnEasy");
  ASSERT_TRUE(waitFor([] { return Game::songManager->Active; }));
  m->quitGame();
  settle();
  EXPECT_FALSE(m->OnTournament);
  EXPECT_FALSE(m->CurTournament);
  EXPECT_EQ(p->LuckyCharmId, -1);
  EXPECT_EQ(p->Cash, 150);
  EXPECT_TRUE(opened("uiMainMenu"));
}

// The size rule by the number of the location's locked songs.
TEST(TournamentSizeRule, EachSizeNeedsMoreUnlockedSongs) {
  struct Case {
    int locked;
    bool open4, open8, open16, open32;
  };
  const Case cases[] = {{0, true, true, true, true},     {1, true, true, true, false},
                        {2, true, true, false, false},   {3, true, false, false, false},
                        {4, false, false, false, false}, {5, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked);
    EXPECT_EQ(!tour::isSizeLocked(4, c.locked), c.open4);
    EXPECT_EQ(!tour::isSizeLocked(8, c.locked), c.open8);
    EXPECT_EQ(!tour::isSizeLocked(16, c.locked), c.open16);
    EXPECT_EQ(!tour::isSizeLocked(32, c.locked), c.open32);
  }
  EXPECT_TRUE(tour::isSizeLocked(6, 0));
  EXPECT_EQ(tour::nextSize(32), 4);
  EXPECT_EQ(tour::prevSize(4), 32);
  EXPECT_EQ(tour::nextSize(5), 0);
}

// With every song of the city open, all four fields can be entered; the 32-band field lists its eight
// paying places, each as the row pays it.
TEST_F(TournamentRoad, AFamousBandSeesEveryField) {
  p->FameLevel = 1000;
  toPanel();
  ASSERT_TRUE(press("uiTournamentLocation/btnPrevSong"));
  EXPECT_EQ(shown(card("txtNbPlayers")), "32");
  auto row = GameTournaments::getTournament(0);
  EXPECT_EQ(shown(card("unlockObjects/txtRewardCash1")), std::to_string(row->RewardCash1_32P));
  EXPECT_EQ(shown(card("unlockObjects/txtRewardCash8")), std::to_string(row->RewardCash8_32P));
  EXPECT_EQ(shown(card("unlockObjects/txtRewardFame5")), std::to_string(row->RewardFame5_32P));
  EXPECT_EQ(shown(card("unlockObjects/txtPosition8")), "8th");
  EXPECT_TRUE(tidy());
  for (const char* n : {"16", "8"}) {
    ASSERT_TRUE(press("uiTournamentLocation/btnPrevSong"));
    EXPECT_EQ(shown(card("txtNbPlayers")), n);
    EXPECT_TRUE(opened(card("unlockObjects/btnEnter")));
    EXPECT_TRUE(tidy());
  }
  EXPECT_FALSE(opened(card("unlockObjects/txtRewardCash3")));
  // Closing the panel brings the map back; closing the map, the main menu.
  ASSERT_TRUE(press("uiTournamentLocation/btnClose"));
  ASSERT_TRUE(opened("uiTournament"));
  ASSERT_TRUE(press("uiTournament/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiTournament"));
  EXPECT_TRUE(opened("uiMainMenu"));
}

// The panel's other layout, which nothing in the game fills: a card per size and the city's song list.
TEST_F(TournamentRoad, TheSizeCardsAnswerThePanel) {
  toPanel();
  auto panel = uiTournamentLocation::Instance;
  ASSERT_TRUE(panel);
  auto row = GameTournaments::getTournament(0);
  panel->getObj("tourCard")->setActive(false);
  panel->getObj("sizeCards")->setActive(true);
  const eng::Ref<uiTourNbPlayersCard> cards[4] = {panel->TourCard4P, panel->TourCard8P, panel->TourCard16P,
                                                  panel->TourCard32P};
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(cards[k]);
    cards[k]->init(4 << k, row, panel, panel->isLocked(4 << k));
  }
  const std::string sizes = "uiTournamentLocation/sizeCards/";
  EXPECT_EQ(shown(sizes + "tourCard4P/txtCost"), std::to_string(row->Cost));
  EXPECT_EQ(shown(sizes + "tourCard32P/txtRewardCash8"), std::to_string(row->RewardCash8_32P));
  EXPECT_TRUE(opened(sizes + "tourCard4P/btnEnter"));
  EXPECT_FALSE(opened(sizes + "tourCard8P/btnEnter"));
  EXPECT_TRUE(opened(sizes + "tourCard8P/lock"));
  EXPECT_TRUE(tidy());
  // A locked size says why.
  ASSERT_TRUE(press(sizes + "tourCard16P/btnQuestionMark"));
  ASSERT_TRUE(opened("uiMsgBoxTourLocked"));
  EXPECT_EQ(shown("uiMsgBoxTourLocked/txtSongsToUnlock"), "4 unlocked songs in New York");
  ASSERT_TRUE(press("uiMsgBoxTourLocked/btnClose"));
  EXPECT_FALSE(panel->MessageActive);
  // Too little cash: the panel's box, nothing paid, no tournament.
  p->Cash = row->Cost - 1;
  ASSERT_TRUE(press(sizes + "tourCard4P/btnEnter"));
  EXPECT_EQ(p->Cash, row->Cost - 1);
  EXPECT_FALSE(m->OnTournament);
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_TRUE(panel->MessageActive);
  // The box hands the panel back.
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
  EXPECT_FALSE(panel->MessageActive);
  ASSERT_TRUE(press("uiTournamentLocation/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiTournament"));
}

TEST_F(TournamentRoad, TheSongRowsShowTheirLocksAndOnePreviewAtATime) {
  toPanel();
  auto panel = uiTournamentLocation::Instance;
  auto songs = panel->getObj("songsCard");
  panel->getObj("tourCard")->setActive(false);
  songs->setActive(true);
  auto list = songs->getComponent<uiTourSongsCard>();
  ASSERT_TRUE(list);
  list->init(GameLocations::getLocation(0), panel);
  EXPECT_EQ(list->getNbSongsLocked(), panel->getNbSongsLocked());
  const std::string rows = "uiTournamentLocation/songsCard/";
  EXPECT_EQ(shown(rows + "song0/txtSongTitle"), GameSongs::getMusicData(10)->MusicTitle);
  EXPECT_TRUE(opened(rows + "song0/check"));
  EXPECT_TRUE(opened(rows + "song2/lock"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press(rows + "song0/btnPlaySong"));
  EXPECT_TRUE(opened(rows + "song0/btnStopSong"));
  ASSERT_TRUE(press(rows + "song1/btnPlaySong"));
  EXPECT_TRUE(opened(rows + "song0/btnPlaySong"));
  EXPECT_TRUE(opened(rows + "song1/btnStopSong"));
  ASSERT_TRUE(press(rows + "song2/btnQuestionMark"));
  ASSERT_TRUE(opened("uiMsgSongLocked"));
  ASSERT_TRUE(press("uiMsgSongLocked/btnClose"));
  EXPECT_FALSE(panel->MessageActive);
}
