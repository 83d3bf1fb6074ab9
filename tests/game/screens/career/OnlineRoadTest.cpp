#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/World.h"
#include "engine/sys/Prefs.h"
#include "flow/uiMainMultiplayer.h"
#include "gameplay/GameCam.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/SongManagerMultiplayer.h"
#include "gameplay/TournamentMultiplayer.h"
#include "screens/career/uiBattle.h"
#include "screens/career/uiDefeat.h"
#include "screens/msgbox/uiMsgOnlineFailed.h"
#include "screens/song/uiInGameMultiplayer.h"
#include "tests/support/OnlineBand.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/Songs.h"

using namespace eng;

namespace {

// The stage of online play booted headless as `riffduel --online` boots it, for a returning player with the
// starting band, at the main menu. Other installs are bands of their own profiles and clients on the same
// local services. Songs are cut short, and their music packs are on the device (silence of the songs'
// length).
class OnlineRoad : public rdtest::ScreensTest {
 protected:
  static constexpr float kDt = 1.0f / 60;
  static constexpr float kLength = 24;

  void SetUp() override {
    ScreensTest::SetUp();
    // Battles start long enough after the pairing for the versus screen to count down, as on a device. The
    // services know the songs as cut here, and their clock runs with the wall clock until a test moves it on
    // (`later`): a battle's end comes only when a test wants it.
    GameLocations::init();
    for (int id = 0; id < 50; ++id)
      for (int d = 1; d <= 4; ++d) songs_.addSong(id, d, {kLength, 100000, 10000, 1'000'000'000});
    for (const auto& loc : GameLocations::getAllLocations()) songs_.addTour(loc->LocIndex, loc->MusicIds);
    rdserver::OnlineRules online;
    online.startDelaySeconds = 12;
    online.lateSeconds = 300;
    online.keepSeconds = 3600;
    online.songs = &songs_;
    online.nowMs = [this] {
      auto wall = std::chrono::steady_clock::now().time_since_epoch();
      return std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() + skippedMs_.load();
    };
    svc = std::make_unique<rdtest::LocalServices>(rules(), rdserver::HttpLimits{}, online);
    RemoteAPI::DefaultAppUrl = svc->accountUrl();
    savedMm_ = mmAPI::DefaultAppUrl;
    mmAPI::DefaultAppUrl = svc->matchmakingUrl();
    storeAccount();
    ASSERT_TRUE(SceneManager::loadScene("SceneStageMultiplayer"));
    Headless::step(kDt);
    m = ui::Main.as<uiMainMultiplayer>();
    ASSERT_TRUE(m);
    ASSERT_TRUE(dynamic_cast<SongManagerMultiplayer*>(Game::songManager.get()));
    ASSERT_TRUE(welcomeBackToMenu([this] {
      p = GameAPI::player();
      hireStartingBand();
    }));
    me = GameAPI::NameDecode(p->BandTitle);
    Engine::addFrameStep(
        Engine::AfterHooks, 50,
        [this] {
          for (auto& b : others) b.battle->pulse();
        },
        "other installs");
  }
  void TearDown() override {
    Engine::removeFrameStep("other installs");
    others.clear();
    // Last cut first: a song cut twice gets its own length back.
    for (auto it = lengths_.rbegin(); it != lengths_.rend(); ++it) it->first->musicTotalTime = it->second;
    mmAPI::DefaultAppUrl = savedMm_;
    ScreensTest::TearDown();
  }

  // The services' clock jumps this far on: what is due by then (a battle's end) comes at the next call.
  void later(int seconds) { skippedMs_ += 1000LL * seconds; }

  rdtest::OnlineBand& other(const std::string& title) {
    auto& b = others.emplace_back();
    rdtest::OnlineBand::other(b, *svc, title, 3);
    return b;
  }
  // The songs' music packs on the device, each song cut to kLength seconds; nothing is downloaded.
  void onDevice(const std::vector<int>& songIds) {
    m->BG_MusicLoader.reset();
    std::map<int, std::vector<const MusicData*>> packs;
    for (int id : songIds) {
      auto s = GameSongs::getMusicData(id);
      ASSERT_TRUE(s);
      lengths_.emplace_back(s, s->musicTotalTime);
      s->musicTotalTime = kLength;
      packs[s->AssetBundleId].push_back(s.get());
    }
    for (auto& [n, songs] : packs) rdtest::storeSilentPack(n, songs, kLength + 1);
  }
  static SongManager& e() { return *Game::songManager; }
  // What the game logged, to tell why a step never came.
  static std::string logLines() {
    std::string s;
    for (auto& l : Log::capturedCopy()) s += l + "\n";
    return s;
  }
  static std::string online(const std::string& child) { return shown("uiInGameMultiplayer/" + child); }

  // Main menu -> line-up check -> world map -> New York's duels -> the song -> no charm: the versus screen.
  void toVersus(int songId) {
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(press("uiWorldMap/pins/pin0"));
    ASSERT_TRUE(press("uiLocationDuelTour/chooseNbPlayers/btnDuel"));
    ASSERT_TRUE(press("uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song" + std::to_string(songId) +
                      "/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
    ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  }
  // The versus screen of a duel waits for matchmaking until the other band registers for the same duel.
  void pairedWith(rdtest::OnlineBand& b) {
    auto versus = uiBattle::Instance;
    ASSERT_TRUE(versus && versus->Song && versus->LocData);
    EXPECT_EQ(shown("uiBattle/txtTitle"), "Duel in " + versus->LocData->LocName);
    EXPECT_TRUE(opened("uiBattle/lookingForOpponent"));
    EXPECT_FALSE(opened("uiBattle/opponentCard"));
    ASSERT_TRUE(waitFor([] { return !Game::API->MM_API->RegistrationIdx.empty(); }));
    b.registerFor(versus->Song->Id, versus->LocData->LocIndex, 2, versus->Song->DifficultyLevel);
    ASSERT_TRUE(waitFor([&b] { return opened("uiBattle/opponentCard") && b.opponent; })) << logLines();
    EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), b.data->BandTitle);
    EXPECT_EQ(*b.opponent, p->BandTitle);
    EXPECT_FALSE(opened("uiBattle/lookingForOpponent"));
    EXPECT_TRUE(tidy());
  }
  // The song starts on the online engine once the versus screen's countdown has run out.
  void songStarts(const std::string& opponent) {
    ASSERT_TRUE(waitFor([] { return e().Active && opened("uiInGameMultiplayer"); })) << logLines();
    EXPECT_FALSE(opened("uiBattle"));
    EXPECT_EQ(online("txtGigrumTitle"), me);
    EXPECT_EQ(online("opponentPanel/txtOpponentBandTitle"), opponent);
  }
  // The other band plays a few Fair notes in its battle, or misses them.
  static void playsBadly(rdtest::OnlineBand& b, bool misses = false) {
    b.begin();
    for (int k = 0; k < 3; ++k)
      if (misses)
        b.battle->noteMissed(5.0f + static_cast<float>(k), 1 + k);
      else
        b.battle->notePlayed(5.0f + static_cast<float>(k), 1 + k, 4);
  }
  // The player taps every note of the cut song on its lane at its time; `midway` runs once at half the song.
  bool playSong(bool hit, const std::function<void()>& midway = nullptr) {
    if (!waitFor([] { return e().Active; })) return false;
    const double start = static_cast<double>(e().DrumStick->voice()->startFrame) / Audio::mixer().sampleRate();
    struct Touch {
      int lane;
      double down, up;
      bool pressed = false, released = false;
    };
    std::vector<Touch> touches;
    if (hit)
      for (const auto& n : e().Data->Notes)
        if (n->hittime + n->holdtime + 0.5f < kLength) {
          double at = start + e().IntroTime + n->hittime;
          touches.push_back({std::clamp(n->index, 1, 4), at, at + std::max(n->holdtime + kDt, 2 * kDt)});
        }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.down < b.down; });
    auto lanePoint = [](int lane) {
      Vec3 pt = Game::Cam->getScreenPosition({e().NotePosX[static_cast<size_t>(lane)], 0, 0});
      return Vec2{pt.x, pt.y};
    };
    auto settled = [] { return uiInGameMultiplayer::Instance && uiInGameMultiplayer::Instance->settled(); };
    const double half = start + e().IntroTime + kLength / 2, end = start + e().IntroTime + kLength + 10;
    bool halfway = false;
    std::array<bool, 5> down{};
    return rdtest::stepUntilReal(
               [&] {
                 if (settled()) return true;
                 double to = Headless::clock() + kDt;
                 if (to >= end) return true;
                 // One finger per lane: a note comes down only once the lane's finger is up again.
                 for (auto& t : touches) {
                   if (t.pressed && !t.released && t.up <= to) {
                     Headless::touchUp(t.lane);
                     t.released = true;
                     down[static_cast<size_t>(t.lane)] = false;
                   }
                   if (!t.pressed && t.down <= to && !down[static_cast<size_t>(t.lane)]) {
                     Headless::touchDown(t.lane, lanePoint(t.lane), std::max(t.down, Headless::clock()));
                     t.pressed = true;
                     down[static_cast<size_t>(t.lane)] = true;
                   }
                 }
                 if (!halfway && to >= half && midway) {
                   halfway = true;
                   midway();
                 }
                 return false;
               },
               120.0) &&
           settled();
  }
  // Main menu -> tournament map -> New York -> four bands at Easy -> no charm: the online bracket, with Bravo,
  // Charlie and Delta registered after the player (the draw is the order of registration: the player meets
  // Bravo, Charlie meets Delta), and the other pair's battle played (Delta goes through).
  void enterTournamentOfFour(bool othersPlay = true) {
    auto loc = GameLocations::getLocation(0);
    ASSERT_TRUE(loc);
    onDevice(loc->MusicIds);
    auto& bravo = other("Bravo");
    auto& charlie = other("Charlie");
    auto& delta = other("Delta");
    ASSERT_TRUE(press("uiMainMenu/btnTournament"));
    ASSERT_TRUE(press("uiTournament/pins/pin0"));
    ASSERT_TRUE(press("uiTournamentLocation/tourCard/unlockObjects/btnEnter"));
    ASSERT_TRUE(press("uiChangeSongDifficulty/btnEasy"));
    ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
    ASSERT_TRUE(waitFor([] { return opened("uiTourKeysMultiplayer"); }));
    ASSERT_TRUE(m->CurTournament);
    EXPECT_EQ(m->CurTournament->getNbPlayers(), 4);
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(waitFor([] { return !Game::API->MM_API->RegistrationIdx.empty(); }));
    const int level = m->CurTournament->CurrentTourData->DifficultyLevel;
    for (auto* b : {&bravo, &charlie, &delta}) {
      b->registerFor(-1, loc->LocIndex, 4, level);
      ASSERT_TRUE(waitFor([b] { return !b->mm->RegistrationIdx.empty(); }));
    }
    ASSERT_TRUE(waitFor([&] { return bravo.opponent && charlie.opponent && delta.opponent; }));
    EXPECT_EQ(*bravo.opponent, p->BandTitle);
    EXPECT_EQ(*delta.opponent, "Charlie");
    if (othersPlay) playOtherPair(charlie, delta);
    // Round one against Bravo, from the versus screen of the round.
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    EXPECT_EQ(shown("uiBattle/txtTitle"), "First round");
    EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), "Bravo");
    songStarts("Bravo");
  }
  // Round one won against Bravo, then the final against Delta, who misses what it plays; the reward boxes of
  // the tournament lead back to the menu.
  void winsTheTournament(rdtest::OnlineBand& bravo, rdtest::OnlineBand& delta) {
    playsBadly(bravo);
    ASSERT_TRUE(playSong(true, [&] { seesOpponentsScore(bravo); }));
    bravo.end();
    ASSERT_TRUE(waitFor([] { return opened("uiVictory"); }));
    // Not the last round: the victory screen goes on by itself to the bracket of the final.
    ASSERT_TRUE(waitFor([this] { return m->CurTournament && m->CurTournament->CurrentStep == 2; }));
    ASSERT_TRUE(waitFor([] { return opened("uiTourKeysMultiplayer"); }));
    EXPECT_EQ(m->CurTournament->getPlayerOpponent().name, "Delta");
    delta.opponent.reset();
    delta.battle->joinNextBattle(delta.onStart(), delta.onJoinError());
    ASSERT_TRUE(waitFor([&] { return delta.opponent.has_value(); }));
    EXPECT_EQ(*delta.opponent, p->BandTitle);

    // The final against Delta, who misses what it plays.
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    EXPECT_EQ(shown("uiBattle/txtTitle"), "Final round");
    EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), "Delta");
    songStarts("Delta");
    delta.score.reset();
    playsBadly(delta, true);
    ASSERT_TRUE(playSong(true, [&] { seesOpponentsScore(delta); }));
    EXPECT_EQ((*delta.score)[0], -15);
    delta.results.reset();
    delta.end();
    ASSERT_TRUE(waitFor([] { return opened("uiVictory"); }));
    EXPECT_EQ(shown("uiVictory/txtOppTitle"), "Delta");
    const int fame = p->FameLevel;
    rewardsToTheMenu([&] {
      EXPECT_EQ(p->NbWonTour[0], 1);
      EXPECT_GT(p->FameLevel, fame);
    });
    EXPECT_FALSE(m->OnTournament);
    EXPECT_FALSE(m->CurTournament);
  }
  // Charlie and Delta play their battle to its end: Delta goes through.
  void playOtherPair(rdtest::OnlineBand& charlie, rdtest::OnlineBand& delta) {
    charlie.begin();
    delta.begin();
    charlie.battle->notePlayed(5, 1, 4);
    delta.battle->notePlayed(5, 1, 1);
    delta.battle->notePlayed(6, 2, 1);
    ASSERT_TRUE(
        waitFor([&] { return charlie.score && delta.score && (*delta.score)[0] > 0 && (*charlie.score)[0] > 0; }));
    charlie.end();
    delta.end();
  }

  // From the victory screen through the fame and cash boxes and the offer, back to the menu; `withFame` looks
  // at what the fame box's opening has paid.
  void rewardsToTheMenu(const std::function<void()>& withFame = {}) {
    ASSERT_TRUE(press("uiVictory/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
    if (withFame) withFame();
    ASSERT_TRUE(press("uiWinFameMsgBox/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiWinCashMsgBox"); }));
    ASSERT_TRUE(press("uiWinCashMsgBox/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiVictoryOffer") || opened("uiMainMenu"); }));
    if (opened("uiVictoryOffer")) {
      ASSERT_TRUE(press("uiVictoryOffer/btnNo"));
    }
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  }

  // Mid-song, the player sees the opponent's running score as the battle service sends it.
  void seesOpponentsScore(const rdtest::OnlineBand& b) {
    ASSERT_TRUE(waitFor([&b] {
      return b.score && e().Active &&
             rdtest::read("Canvas GUI/uiInGameMultiplayer/opponentPanel/txtOpponentPoints") ==
                 std::to_string((*b.score)[0]);
    }));
    EXPECT_TRUE(tidy());
  }

  eng::Ref<uiMainMultiplayer> m;
  PlayerData* p = nullptr;
  std::string me;
  std::deque<rdtest::OnlineBand> others;

 private:
  rdserver::SongBook songs_;
  std::atomic<int64_t> skippedMs_{0};
  std::string savedMm_;
  std::vector<std::pair<std::shared_ptr<MusicData>, float>> lengths_;
};

}  // namespace

// A duel against another install: paired by matchmaking from the versus screen, the song on the online
// engine, the other band's running score on the screen, and the service's result on the victory screen.
TEST_F(OnlineRoad, ADuelAgainstAnotherInstallFromTheMainMenu) {
  onDevice({10});
  auto& bravo = other("Bravo");
  const int wins = p->NbWonBattles, cash = p->Cash;
  toVersus(10);
  pairedWith(bravo);
  songStarts("Bravo");
  playsBadly(bravo);
  ASSERT_TRUE(playSong(true, [&] {
    seesOpponentsScore(bravo);
    // The player's own running score is the service's too, ahead of three Fair notes.
    EXPECT_TRUE(waitFor([&] {
      return std::to_string((*bravo.score)[1]) == rdtest::read("Canvas GUI/uiInGameMultiplayer/txtGigrumPoints") &&
             (*bravo.score)[1] > (*bravo.score)[0];
    }));
  }));
  bravo.end();
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); }));
  ASSERT_TRUE(waitFor([&bravo] { return bravo.results.has_value(); }));
  ASSERT_EQ(bravo.results->size(), 1u);
  const BattleResult& r = (*bravo.results)[0];
  const bool first = r.bandname1 == p->BandTitle;
  EXPECT_EQ(r.winner, p->BandTitle);
  EXPECT_EQ(shown("uiVictory/txtOppTitle"), "Bravo");
  EXPECT_EQ(shown("uiVictory/txtGigrumPts"), std::to_string(first ? r.score1 : r.score2));
  EXPECT_EQ(shown("uiVictory/txtOppPts"), std::to_string(first ? r.score2 : r.score1));
  EXPECT_EQ(p->NbWonBattles, wins + 1);
  EXPECT_TRUE(tidy());
  // The rewards follow as after any won duel, and the menu comes back.
  rewardsToTheMenu();
  EXPECT_GT(p->Cash, cash);
  // The duel is decided: online play stopping later gives nothing of its entry back.
  const int after = p->Cash;
  m->onlineStopped(uiMsgOnlineFailed::NoMatch);
  EXPECT_EQ(p->Cash, after);
}

// A tournament of four: the player in the game, three bands of other installs. The bracket pairs the player
// with Bravo and Charlie with Delta; both winners meet in the final, which the player wins, and the reward
// boxes lead back to the menu.
TEST_F(OnlineRoad, ATournamentOfFourInstallsToItsEnd) {
  enterTournamentOfFour();
  winsTheTournament(others[0], others[2]);
}

// A lost first round of four ends the tournament: the place it gives pays nothing, so the defeat leads
// straight back to the menu, without the consolation offer of a duel.
TEST_F(OnlineRoad, ALostRoundOfFourEndsTheTournamentAtTheMenu) {
  enterTournamentOfFour();
  auto& bravo = others[0];
  const int cash = p->Cash, wins = p->NbWonTour[0];
  bravo.begin();
  for (int k = 0; k < 6; ++k) bravo.battle->notePlayed(5.0f + static_cast<float>(k), 1 + k % 4, 1);
  ASSERT_TRUE(playSong(false, [&] { seesOpponentsScore(bravo); }));
  bravo.end();
  ASSERT_TRUE(waitFor([] { return opened("uiDefeat"); }));
  EXPECT_EQ(shown("uiDefeat/txtOppTitle"), "Bravo");
  // The defeat keeps the round's results, both battles of it.
  ASSERT_TRUE(uiDefeat::Instance);
  EXPECT_EQ(uiDefeat::Instance->TourResults.size(), 2u);
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiDefeat/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  settle(1);
  EXPECT_FALSE(opened("uiConsolationOffer"));
  EXPECT_FALSE(m->OnTournament || m->CurTournament);
  EXPECT_EQ(p->Cash, cash);
  EXPECT_EQ(p->NbWonTour[0], wins);
  // The tournament is decided: online play stopping later gives nothing of its entry back.
  m->onlineStopped(uiMsgOnlineFailed::NoMatch);
  EXPECT_EQ(p->Cash, cash);
}

// The services go away in the middle of a battle: at the end of the song the player is told that the results
// cannot be had and is back at the menu, with nothing of the profile changed: the duel's entry is given back.
TEST_F(OnlineRoad, AServiceStoppedMidBattleEndsInABoxAtTheMenu) {
  onDevice({10});
  auto& bravo = other("Bravo");
  const int cash = p->Cash, fame = p->FameLevel, wins = p->NbWonBattles, points = p->TotalPoints;
  toVersus(10);
  EXPECT_LT(p->Cash, cash);
  pairedWith(bravo);
  songStarts("Bravo");
  playsBadly(bravo);
  const std::string unid = p->Unid, title = p->BandTitle;
  ASSERT_TRUE(playSong(true, [this] { svc->host().stop(); }));
  ASSERT_TRUE(waitFor([] { return opened("uiMsgOnlineFailed"); }));
  EXPECT_EQ(shown("uiMsgOnlineFailed/txtWhy"),
            "The battle's results could not be had from the battle service. Nothing of your band was lost.");
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(opened("uiVictory") || opened("uiDefeat"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiMsgOnlineFailed/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiMsgOnlineFailed"));
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cash));
  EXPECT_EQ(p->Cash, cash);
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(cash));
  EXPECT_EQ(p->FameLevel, fame);
  EXPECT_EQ(p->NbWonBattles, wins);
  EXPECT_EQ(p->TotalPoints, points);
  EXPECT_EQ(p->Unid, unid);
  EXPECT_EQ(p->BandTitle, title);
}

// No match, or a battle that cannot be joined, would leave the versus screen or the online bracket waiting
// for ever: the player is told why and is back at the menu, a tournament ended, nothing of the profile spent.
TEST_F(OnlineRoad, AFailedRegistrationOrJoinEndsInABoxAtTheMenu) {
  struct Case {
    const char* what;
    bool tournament;
    bool reachable;  // the matchmaking service answers, naming a battle server that is no host
    const char* why;
  } cases[] = {
      {"duel, no matchmaking", false, false, "The matchmaking service could not find you a match."},
      {"duel, no battle", false, true, "The battle could not be joined: the battle service did not let you in."},
      {"tournament, no matchmaking", true, false, "The matchmaking service could not find you a match."},
      {"tournament, no battle", true, true, "The battle could not be joined: the battle service did not let you in."},
  };
  rdtest::ScriptedServer mmService;
  mmService.on("/register/", 200, "ok;r1;t1;k1");
  mmService.on("/status/", 200, "ok;3;" + p->BandTitle + ",Bravo;1,2;evil.example/steal?x=;0");
  onDevice({10});
  const int cash = p->Cash, fame = p->FameLevel;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Game::API->MM_API->AppUrl = k.reachable ? mmService.url("/") : kNoService;
    if (k.tournament) {
      // As the charm choice does once it has gone.
      m->setTournament(GameTournaments::getTournament(0), GameLocations::getLocation(0), 4);
      hideScreen(m->WearCharm);
      m->startTournament();
      EXPECT_TRUE(opened("uiTourKeysMultiplayer"));
    } else {
      m->showBattleUi(GameSongs::getMusicData(10), nullptr, nullptr, 0);
      EXPECT_TRUE(opened("uiBattle/lookingForOpponent"));
    }
    ASSERT_TRUE(waitFor([] { return opened("uiMsgOnlineFailed"); }));
    EXPECT_EQ(shown("uiMsgOnlineFailed/txtWhy"), std::string(k.why) + " Nothing of your band was lost.");
    EXPECT_TRUE(opened("uiMainMenu"));
    EXPECT_FALSE(opened("uiBattle") || opened("uiTourKeysMultiplayer"));
    EXPECT_FALSE(m->OnTournament || m->CurTournament);
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiMsgOnlineFailed/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiMsgOnlineFailed"));
    // Nothing more comes from the failed registration.
    settle(2);
    EXPECT_FALSE(exists("uiMsgOnlineFailed"));
  }
  EXPECT_EQ(p->Cash, cash);
  EXPECT_EQ(p->FameLevel, fame);
}

// The entry a duel or a tournament took, from the player's taps, comes back when matchmaking finds no match:
// the cash at the menu under the box is the cash before the entry, saved, and a second stop gives no more;
// so does the tournament's charm.
TEST_F(OnlineRoad, AnEntryIsGivenBackOnceWhenNoMatchIsFound) {
  struct Case {
    const char* what;
    std::vector<const char*> taps;
  } cases[] = {
      {"duel",
       {"uiMainMenu/btnPlay", "uiBandEquipToPlay/btnContinue", "uiWorldMap/pins/pin0",
        "uiLocationDuelTour/chooseNbPlayers/btnDuel",
        "uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song10/unlockObjs/btnSelect",
        "uiSongInfo/btnGoPlay", "uiWearLuckyCharm/btnNotNow"}},
      {"tournament",
       {"uiMainMenu/btnTournament", "uiTournament/pins/pin0", "uiTournamentLocation/tourCard/unlockObjects/btnEnter",
        "uiChangeSongDifficulty/btnEasy",
        "uiWearLuckyCharm/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row0/uiLuckyCharmCard2_1/btnWear"}},
  };
  onDevice(GameLocations::getLocation(0)->MusicIds);
  p->addLuckyCharm(0, 1);
  const int charms = p->HasLuckyCharm[0];
  Game::API->MM_API->AppUrl = kNoService;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const int cash = p->Cash;
    for (const char* tap : k.taps) ASSERT_TRUE(press(tap)) << tap;
    EXPECT_LT(p->Cash, cash) << "the entry is paid";
    ASSERT_TRUE(waitFor([] { return opened("uiMsgOnlineFailed"); })) << logLines();
    EXPECT_EQ(shown("uiMsgOnlineFailed/txtWhy"),
              "The matchmaking service could not find you a match. Nothing of your band was lost.");
    EXPECT_EQ(eng::Prefs::getString("api-ccc"), std::to_string(cash));
    ASSERT_TRUE(press("uiMsgOnlineFailed/btnClose"));
    // The box again, as when two clients stop one after the other: the entry came back already.
    m->onlineStopped(uiMsgOnlineFailed::NoBattle);
    ASSERT_TRUE(press("uiMsgOnlineFailed/btnClose"));
    settle();
    EXPECT_EQ(p->Cash, cash);
    EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cash));
    // The charm worn for the tournament comes back with its entry.
    EXPECT_EQ(p->HasLuckyCharm[0], charms);
    EXPECT_EQ(p->LuckyCharmId, -1);
  }
}

// One run of the game: an online duel to its end, then an online tournament to its end, whose first round's
// results come as the first round's (the battle client counts its rounds by tournament).
TEST_F(OnlineRoad, ADuelAndThenATournamentInOneRun) {
  onDevice({10});
  auto& alfa = other("Alfa");
  toVersus(10);
  pairedWith(alfa);
  songStarts("Alfa");
  playsBadly(alfa);
  ASSERT_TRUE(playSong(true));
  alfa.end();
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); })) << logLines();
  rewardsToTheMenu();

  enterTournamentOfFour();
  winsTheTournament(others[1], others[3]);
  // Each song has a screen of its own, but the reward boxes are those of the first: none stays behind, hidden.
  int boxes = 0;
  for (const auto& k : eng::findObject("Canvas GUI")->children())
    boxes += k->name == "uiWinFameMsgBox" || k->name == "uiWinCashMsgBox";
  EXPECT_EQ(boxes, 2);
}

// An opponent that keeps sending (empty) batches but never finishes holds nobody: it is never silent for
// long, but 300 s after its song's end (here) it has lost, and the player, waiting on the stage, has won.
TEST_F(OnlineRoad, AnOpponentThatNeverFinishesLosesOnceItsSongIsLongOver) {
  onDevice({10});
  auto& bravo = other("Bravo");
  toVersus(10);
  pairedWith(bravo);
  songStarts("Bravo");
  playsBadly(bravo);
  ASSERT_TRUE(playSong(true));
  int jumps = 0;
  for (; jumps < 25 && !opened("uiVictory"); ++jumps) {
    EXPECT_FALSE(opened("uiDefeat"));
    later(20);
    bravo.score.reset();
    ASSERT_TRUE(waitFor([&] { return bravo.score.has_value(); })) << "Bravo sends on";
    rdtest::stepUntilReal([] { return opened("uiVictory"); }, 1.5);  // the player asks for the results again
  }
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); })) << logLines();
  EXPECT_GE(jumps, 14) << "not before the song's end and the 300 s after it";
  settle(1);
  EXPECT_EQ(shown("uiVictory/txtOppTitle"), "Bravo");
  EXPECT_TRUE(tidy());
}

// Charlie and Delta never play their battle: the round still closes once their song is long over, with no
// winner there; the player, through against Bravo, plays the final alone and wins the tournament.
TEST_F(OnlineRoad, ARoundWhoseOtherBattleFallsSilentClosesAndTheBracketGoesOn) {
  enterTournamentOfFour(false);
  auto& bravo = others[0];
  playsBadly(bravo);
  ASSERT_TRUE(playSong(true));
  bravo.end();
  settle(3);
  EXPECT_FALSE(opened("uiVictory"));
  later(400);
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); })) << logLines();
  ASSERT_TRUE(waitFor([] { return opened("uiTourKeysMultiplayer"); }));
  EXPECT_EQ(m->CurTournament->CurrentStep, 2);
  EXPECT_EQ(m->CurTournament->getPlayerOpponent().name, "");
  ASSERT_TRUE(waitFor([] { return opened("uiBattle/opponentCard"); })) << logLines();
  EXPECT_EQ(shown("uiBattle/txtTitle"), "Final round");
  // Nobody is named: the opponent's title is empty on the versus screen and in the song.
  EXPECT_EQ(Headless::label("Canvas GUI/uiBattle/opponentCard/txtBandTitle"), "");
  ASSERT_TRUE(waitFor([] { return e().Active && opened("uiInGameMultiplayer"); })) << logLines();
  EXPECT_EQ(Headless::label("Canvas GUI/uiInGameMultiplayer/opponentPanel/txtOpponentBandTitle"), "");
  ASSERT_TRUE(playSong(true));
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); })) << logLines();
  const int fame = p->FameLevel;
  ASSERT_TRUE(press("uiVictory/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiWinFameMsgBox"); }));
  EXPECT_EQ(p->NbWonTour[0], 1);
  EXPECT_GT(p->FameLevel, fame);
}

// While the tournament fills, the bracket shows the bands the service has named; the timer shows only once the
// battle is found.
TEST_F(OnlineRoad, TheWaitingBracketShowsTheBandsNamedSoFar) {
  auto loc = GameLocations::getLocation(0);
  onDevice(loc->MusicIds);
  auto& bravo = other("Rock{44}Roll");
  ASSERT_TRUE(press("uiMainMenu/btnTournament"));
  ASSERT_TRUE(press("uiTournament/pins/pin0"));
  ASSERT_TRUE(press("uiTournamentLocation/tourCard/unlockObjects/btnEnter"));
  ASSERT_TRUE(press("uiChangeSongDifficulty/btnEasy"));
  ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
  ASSERT_TRUE(waitFor([] { return !Game::API->MM_API->RegistrationIdx.empty(); }));
  // The controller says it opens the bracket before the bracket registers.
  auto lines = Log::capturedCopy();
  auto at = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("showTourKeys"), at("try to registerOnMMServer"));
  const std::string slot = "uiTourKeysMultiplayer/ui4Players/firstRound/p";
  ASSERT_TRUE(waitFor([&] { return Headless::label("Canvas GUI/" + slot + "1/txtBandTitle") == me; }));
  EXPECT_EQ(shown(slot + "1/txtBandTitle"), me);
  for (const char* part : {"txtTimer", "iconTime", "timerBack"})
    EXPECT_FALSE(opened(std::string("uiTourKeysMultiplayer/") + part)) << part;
  bravo.registerFor(-1, loc->LocIndex, 4, m->CurTournament->CurrentTourData->DifficultyLevel);
  ASSERT_TRUE(waitFor([&] { return Headless::label("Canvas GUI/" + slot + "2/txtBandTitle") == "Rock,Roll"; }));
  EXPECT_EQ(shown(slot + "2/txtBandTitle"), "Rock,Roll");
  EXPECT_EQ(shown(slot + "2/txtTotalFame"), "3");
  EXPECT_EQ(shown(slot + "1/txtTotalFame"), std::to_string(p->FameLevel));
  EXPECT_TRUE(tidy());
}

// A title that travels encoded reads decoded on the versus screen and in the song, as offline.
TEST_F(OnlineRoad, TheOpponentsTitleReadsDecodedOnEveryScreen) {
  onDevice({10});
  auto& rock = other("Rock{44}Roll");
  toVersus(10);
  ASSERT_TRUE(waitFor([] { return !Game::API->MM_API->RegistrationIdx.empty(); }));
  auto versus = uiBattle::Instance;
  rock.registerFor(versus->Song->Id, versus->LocData->LocIndex, 2, versus->Song->DifficultyLevel);
  ASSERT_TRUE(waitFor([] { return opened("uiBattle/opponentCard"); }));
  EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), "Rock,Roll");
  songStarts("Rock,Roll");
}

// Practice on the online stage is local play: its victory pays nothing and leads back to the menu.
TEST_F(OnlineRoad, APracticeVictoryPaysNothing) {
  onDevice({10});
  const int cash = p->Cash, fame = p->FameLevel, wins = p->NbWonBattles;
  ASSERT_TRUE(press("uiMainMenu/btnPractice"));
  ASSERT_TRUE(press("uiPractice/songsList/gridWithElements/song10/btnPlay"));
  ASSERT_TRUE(waitFor([] { return e().Active && e().IsPractice; }));
  ASSERT_TRUE(playSong(true));
  ASSERT_TRUE(waitFor([] { return opened("uiVictory"); })) << logLines();
  ASSERT_TRUE(press("uiVictory/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  settle(2);
  EXPECT_FALSE(exists("uiWinFameMsgBox") && opened("uiWinFameMsgBox"));
  EXPECT_EQ(p->Cash, cash);
  EXPECT_EQ(p->FameLevel, fame);
  EXPECT_EQ(p->NbWonBattles, wins);
}

namespace {
// The stage of online play on a device that never ran the game.
class OnlineFirstStart : public rdtest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    saved_ = mmAPI::DefaultAppUrl;
    mmAPI::DefaultAppUrl = svc->matchmakingUrl();
    ASSERT_TRUE(SceneManager::loadScene("SceneStageMultiplayer"));
    Headless::step(1.0f / 60);
  }
  void TearDown() override {
    mmAPI::DefaultAppUrl = saved_;
    ScreensTest::TearDown();
  }

 private:
  std::string saved_;
};
}  // namespace

// Closing the welcome asks for no match: the starting band and the menu, and no box about a failed match.
TEST_F(OnlineFirstStart, ClosingTheWelcomeAsksForNoMatch) {
  ASSERT_TRUE(waitFor([] { return opened("uiWelcome"); }));
  ASSERT_TRUE(press("uiWelcome/btnClose"));
  ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  settle(3);
  EXPECT_FALSE(exists("uiMsgOnlineFailed"));
  EXPECT_FALSE(opened("uiBattle"));
  EXPECT_TRUE(Game::API->MM_API->RegistrationIdx.empty());
  PlayerData* p = GameAPI::player();
  EXPECT_TRUE(p->ShowedWelcome);
  EXPECT_NE(p->CurrentlyOnBand[0], -1);
}
