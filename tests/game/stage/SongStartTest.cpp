#include <gtest/gtest.h>

#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/World.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiPostSongOffer.h"
#include "screens/menus/uiMainMenu.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiLoad.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/Songs.h"

using namespace eng;

namespace {

// The stage booted to its main menu with the menu music playing; the loading overlay is down.
class SongStart : public rdtest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    m = bootFresh();
    ASSERT_TRUE(m && opened("uiWelcomeNewPlayer"));
    m->loadingCompleted();
    m->showMainMenu(true);
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
    ASSERT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
    ASSERT_FALSE(overlayUp());
  }
  static bool overlayUp() { return uiLoad::Instance && uiLoad::Instance->gameObject().activeInHierarchy(); }
  Ref<uiMain> m;
};

TEST_F(SongStart, ADuelOrAPracticeRunHidesTheMenusAndPlaysTheSong) {
  struct Case {
    const char* what;
    int songId, difficulty;
    bool practice;
    int backdrop;  // of the song's location
    bool fromPack;
  } cases[] = {{"duel, built-in song", 4, 2, false, 14, false},
               {"practice, built-in song", 4, 1, true, 14, false},
               {"duel, song of a stored music pack", 2, 3, false, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m->showMainMenu(true);
    settle();
    Time::setTargetFrameRate(30);
    auto song = GameSongs::getMusicData(c.songId);
    ASSERT_TRUE(song);
    if (c.fromPack) {
      ASSERT_TRUE(rdtest::storeBuiltPack(song->AssetBundleId));
    }
    song->DifficultyLevel = c.difficulty;
    song->Notes.clear();
    auto opp = Opponents::AllOpponents.at(7);
    if (c.practice)
      m->playPractice(song);
    else
      m->play(song, opp);

    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_FALSE(opened("uiMainMenu"));
    EXPECT_FALSE(m->OnMenu);
    EXPECT_FALSE(m->CurLoop->isPlaying());
    EXPECT_EQ(backdrop(), c.backdrop);
    EXPECT_TRUE(overlayUp());

    auto& e = *Game::songManager;
    EXPECT_EQ(e.Data, song);
    EXPECT_EQ(e.IsPractice, c.practice);
    EXPECT_EQ(e.Opponent, c.practice ? nullptr : opp);
    EXPECT_FALSE(song->Notes.empty());
    // The batch arrives on a later frame: the overlay goes, the count-in runs and the audio is on its way.
    settle(0.1f);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(e.Active && e.Intro);
    ASSERT_TRUE(e.DrumStick && e.Source && e.Source->clip);
    EXPECT_TRUE(e.Source->isPlaying());
    EXPECT_FLOAT_EQ(e.Source->time(), 0);
    EXPECT_TRUE(Game::sceneObjects->Stage->activeSelf() || Game::sceneObjects->StageEasy->activeSelf());
    e.quitGame();
  }
}

TEST_F(SongStart, ASongWhoseMusicCannotLoadGivesBackItsPlaysEntryAndCharmAndSaysWhy) {
  hireStartingBand();
  struct Case {
    const char* what;
    bool tournament;
    int pack;   // 0 none stored, 1 stored, 2 stored but the song's audio damaged
    int entry;  // the cash the duel or the tournament's entry took
    bool laterRound;
    const char* why;
  } cases[] = {
      {"duel, pack not stored", false, 0, 40, false, "still on its way"},
      {"duel, pack damaged", false, 2, 0, false, "damaged"},
      {"tournament's first round, pack not stored", true, 0, 150, false, "still on its way"},
      {"tournament's later round, pack not stored", true, 0, 150, true, "still on its way"},
  };
  PlayerData* p = GameAPI::player();
  ASSERT_TRUE(p);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m->showMainMenu(true);
    settle();
    auto song = GameSongs::getMusicData(2);
    song->DifficultyLevel = 2;
    Game::setMusicBundle(song->AssetBundleId, nullptr);
    if (c.pack == 2) {
      std::string bad = "RIFF" + std::string(4, '\x10') + "WAVE" + std::string(64, '\x7f');
      Game::setMusicBundle(song->AssetBundleId, AssetBundle::parse(AssetBundle::encode(
                                                    song->AssetBundleId, {{SongManager::packAssetName(*song), bad}})));
    }
    auto before = playsLeft();
    const int cashBefore = p->Cash;
    p->addCash(-c.entry);  // as the entry's card takes it
    m->entryPaid(c.entry);
    p->addLuckyCharm(0, 1);
    const int charms = p->HasLuckyCharm[0];
    p->wearLuckyCharm(0);
    auto opp = Opponents::AllOpponents.at(3);
    m->OnTournament = c.tournament;
    if (c.tournament) {
      m->chargeSong(uiMainScreens::spendPlays());  // as the tournament's start spends them
    } else {
      m->Battle = standIn("uiBattle");
      m->opponentSet(opp);  // the duel's plays go here, as the versus screen opens
    }
    ASSERT_NE(playsLeft(), before);
    // A later round starts after the first round's song, which took the whole charge.
    if (c.laterRound) m->play(GameSongs::getMusicData(4), opp);
    m->play(song, opp);
    settle(0.2f);
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(Game::songManager->Active);
    EXPECT_EQ(playsLeft(), before);
    EXPECT_EQ(p->Cash, cashBefore);
    EXPECT_EQ(m->EntryCash, 0);  // nothing left for online play to give back
    // The tournament's close takes its charm off and gives it back; the duel's, never used, stays on.
    EXPECT_EQ(p->HasLuckyCharm[0], c.tournament ? charms : charms - 1);
    EXPECT_EQ(p->LuckyCharmId, c.tournament ? -1 : 0);
    EXPECT_FALSE(m->OnTournament);
    EXPECT_TRUE(opened("uiMainMenu"));
    EXPECT_TRUE(m->OnMenu);
    EXPECT_FALSE(Game::sceneObjects->Stage->activeSelf());
    ASSERT_TRUE(opened("uiMsgSongNotLoaded"));
    std::string text = Headless::label("Canvas GUI/uiMsgSongNotLoaded/txtWhy");
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was spent."), std::string::npos);
    ASSERT_TRUE(press("uiMsgSongNotLoaded/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiMsgSongNotLoaded"));
    // A started song settles what it cost: a later failure has nothing left to give back.
    EXPECT_TRUE(m->StartingCharge.members.empty() && m->SongCharge.members.empty());
    EXPECT_EQ(m->StartingEntry, 0);
    EXPECT_EQ(m->StartingCharm, -1);
  }
  // A free practice run after them gives nothing back when it cannot load.
  const int cash = p->Cash;
  m->playPractice(GameSongs::getMusicData(2));
  settle(0.2f);
  EXPECT_EQ(p->Cash, cash);
}

TEST_F(SongStart, ASecondStartBeforeTheFirstHasLoadedKeepsOnlyTheSecondSong) {
  auto first = GameSongs::getMusicData(4), second = GameSongs::getMusicData(10);
  first->DifficultyLevel = second->DifficultyLevel = 2;
  m->play(first, Opponents::AllOpponents.at(0));
  m->play(second, Opponents::AllOpponents.at(1));
  settle(0.1f);
  auto& e = *Game::songManager;
  EXPECT_EQ(e.Data, second);
  ASSERT_TRUE(e.AudioPrefab);
  // Sounds at the top of the scenes: the menu loops and the click sit under the music layer, so these are
  // what the song starts made.
  auto looseSounds = [] {
    int n = 0;
    for (Scene* sc : World::scenes())
      for (const auto& o : sc->roots)
        if (!o->isDestroyed() && o->getComponent<AudioSource>()) ++n;
    return n;
  };
  // Only the second song's audio and one count-in are left, and the overlay is down.
  EXPECT_EQ(looseSounds(), 2);
  EXPECT_TRUE(e.DrumStick && e.Source);
  EXPECT_FALSE(overlayUp());
  // Started again once loaded: the last song's copies make way for the new ones.
  m->play(second, Opponents::AllOpponents.at(1));
  settle(0.1f);
  EXPECT_EQ(looseSounds(), 2);
}

// A stage of the scene as the 3D stage would be: the normal and the Easy stage under it.
Ref<SceneObjects> makeStage() {
  auto o = Object::create("SceneObjects");
  Object::create("stage", o.get());
  Object::create("stageEasy", o.get());
  return o->addComponent<SceneObjects>();
}

TEST_F(SongStart, QuittingASongHidesTheStageAndBringsTheMenuBackWithItsMusic) {
  for (bool withStage : {true, false}) {
    SCOPED_TRACE(withStage ? "stage registered" : "no stage");
    Game::sceneObjects = {};
    if (withStage) {
      auto stage = makeStage();
      ASSERT_EQ(Game::sceneObjects, stage);
      stage->Stage->setActive(true);
      stage->StageEasy->setActive(true);
    }
    m->play(GameSongs::getMusicData(10), Opponents::AllOpponents.at(0));
    settle(0.1f);
    ASSERT_FALSE(m->OnMenu);
    m->quitGame();
    if (withStage) {
      EXPECT_FALSE(Game::sceneObjects->Stage->activeSelf());
      EXPECT_FALSE(Game::sceneObjects->StageEasy->activeSelf());
    }
    EXPECT_TRUE(opened("uiMainMenu"));
    EXPECT_TRUE(m->OnMenu);
    EXPECT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
    EXPECT_FALSE(m->OnTournament);
  }
}

// The offers after a song keep the backdrop of the result screen behind them; the controller keeps each in its
// field, fills it again with the cash of each opening, and loads a new one once it has gone.
TEST_F(SongStart, TheOffersOpenOverTheResultScreensBackdropWithTheCashGiven) {
  struct Case {
    const char* name;
    Ref<uiWidget> uiMain::*field;
    void (uiMain::*open)(int);
  } cases[] = {
      {"uiVictoryOffer", &uiMain::VictoryOffer, &uiMain::showVictoryOffer},
      {"uiConsolationOffer", &uiMain::ConsolationOffer, &uiMain::showConsolationOffer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->hideMainMenu();
    uiMainScreens::setBackdrop(3);
    ((*m).*c.open)(120);
    settle();
    Ref<uiWidget> panel = (*m).*c.field;
    ASSERT_TRUE(panel.as<uiPostSongOffer>());
    EXPECT_TRUE(shownPanel(panel));
    EXPECT_EQ(backdrop(), 3);
    EXPECT_EQ(rdtest::read(std::string("Canvas GUI/") + c.name + "/cash/txtCash"), "+120");
    ((*m).*c.open)(60);
    settle();
    EXPECT_EQ((*m).*c.field, panel);
    EXPECT_EQ(rdtest::read(std::string("Canvas GUI/") + c.name + "/cash/txtCash"), "+60");
    destroy(&panel->gameObject());
    settle();
    ((*m).*c.open)(30);
    settle();
    EXPECT_TRUE((*m).*c.field);
    EXPECT_NE((*m).*c.field, panel);
    destroy(&((*m).*c.field)->gameObject());
    m->showMainMenu(false);
    settle();
  }
}

// The screens the controller makes itself: kept in their fields, filled again on each opening, made anew once gone.
TEST_F(SongStart, TheDuelRoadsScreensAreReusedAndMadeAgainOnceGone) {
  hireStartingBand();
  struct Case {
    const char* name;
    Ref<uiWidget> uiMain::*field;
    void (*open)(uiMain&);
    bool hidesMenu;
  } cases[] = {
      {"uiBandEquipToPlay", &uiMain::BandEquipToPlay, [](uiMain& c) { c.showBandEquipToPlay(); }, true},
      {"uiWorldMap", &uiMain::Map, [](uiMain& c) { c.showMap(); }, true},
      {"uiWearLuckyCharm", &uiMain::WearCharm, [](uiMain& c) { c.showWearLuckyCharm(GameSongs::getMusicData(10)); },
       false},
      // The hall of fame shows once the service has answered.
      {"uiHallOfFame", &uiMain::HallOfFame, [](uiMain& c) { c.showHallOfFame(true); }, true},
      {"uiEnterBandName", &uiMain::EnterBandName, [](uiMain& c) { c.showEnterBandName(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->showMainMenu(false);
    settle();
    c.open(*m);
    Ref<uiWidget> panel = (*m).*c.field;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->gameObject().name, c.name);
    EXPECT_TRUE(waitFor([&] { return shownPanel(panel); }));
    EXPECT_EQ(backdrop(), 3);
    EXPECT_EQ(opened("uiMainMenu"), !c.hidesMenu);
    hideScreen(panel);
    c.open(*m);
    EXPECT_EQ((*m).*c.field, panel);
    EXPECT_TRUE(waitFor([&] { return shownPanel(panel); }));
    destroy(&panel->gameObject());
    c.open(*m);
    EXPECT_TRUE((*m).*c.field);
    EXPECT_FALSE((*m).*c.field == panel);
    EXPECT_TRUE(waitFor([&] { return shownPanel((*m).*c.field); }));
    destroy(&((*m).*c.field)->gameObject());
  }
}

TEST_F(SongStart, TheCharmChoiceTakesTheWorldMapsPlaceOutsideATournamentOnly) {
  for (bool inTournament : {false, true}) {
    SCOPED_TRACE(inTournament ? "tournament" : "duel");
    m->OnTournament = false;
    m->showMap();
    auto map = m->Map;
    ASSERT_TRUE(shownPanel(map));
    m->OnTournament = inTournament;
    m->showWearLuckyCharm(inTournament ? nullptr : GameSongs::getMusicData(10));
    EXPECT_TRUE(shownPanel(m->WearCharm));
    EXPECT_EQ(shownPanel(map), inTournament);
  }
}

TEST_F(SongStart, HidingTheScreensForASongLeavesOthersAlone) {
  // Nothing opened yet but the menu: only the menu goes.
  m->hideGUI();
  EXPECT_FALSE(opened("uiMainMenu"));
  Ref<uiWidget> uiMain::*hidden[] = {&uiMain::Map,         &uiMain::Equipment,  &uiMain::Practice,  &uiMain::Shop,
                                     &uiMain::BandMembers, &uiMain::HallOfFame, &uiMain::Tournament};
  for (auto f : hidden) {
    (*m).*f = standIn("screen");
    ((*m).*f)->gameObject().setActive(true);
  }
  m->Quests = standIn("uiQuests");
  m->Quests->gameObject().setActive(true);
  m->hideGUI();
  for (auto f : hidden) EXPECT_FALSE(shownPanel((*m).*f));
  EXPECT_TRUE(shownPanel(m->Quests));
}

}  // namespace
