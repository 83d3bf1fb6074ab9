/*
 * Plays online duels on the headless stage against local account, matchmaking and battle services,
 * with a second player driven purely through its own clients. The fixture names both players and
 * pulses the online song engine and the rival's battle client after the frame hooks, so stepping
 * frames also moves the network exchange. A duel through the services needs pair() before
 * startOnline(), because the screen takes the opponent's name from the battle client; local play
 * passes a computer band instead. Some tests then play whole songs and wait for replies, while
 * another hands replies straight to the screen. Chart times sit 4 seconds into the song's voice,
 * so a note at 2 is tapped at 4 + 2.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/SongManagerMultiplayer.h"
#include "screens/song/uiBonusMultiplayer.h"
#include "screens/song/uiInGameMultiplayer.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

// The stage at home with the game's band "Alpha", an online song engine pulsed every frame as its keeper
// would, and a second player "Bravo" of its own profile and clients on the same local services.
class OnlineInSong : public rdtest::InSongTest {
 protected:
  // The base set-up comes first because it boots the game and brings the player to the menu; the
  // service addresses and the player's profile used below depend on it.
  void SetUp() override {
    InSongTest::SetUp();
    Game::API->MM_API->AppUrl = svc->matchmakingUrl();
    name(player(), "Alpha");
    rival = std::make_shared<PlayerData>();
    rival->init();
    rivalBattle = battleAPI::create(rival);
    rivalMm = mmAPI::create(rival, rivalBattle);
    rivalMm->AppUrl = svc->matchmakingUrl();
    // The fifth field of the account reply is the new player's id. It has to be in the profile
    // before name() runs, since the service finds the band to rename by that id.
    std::string unid = wwwRequest::split(svc->accounts().call("create_account/", {{"gameversion", "122"}}))[4];
    rival->Unid = unid;
    name(*rival, "Bravo");
    mp = std::make_shared<SongManagerMultiplayer>();
    // The frame step holds weak references, so it does not keep the engine or the rival's client
    // alive; once they are released, its two pulses are skipped.
    std::weak_ptr<SongManagerMultiplayer> weak = mp;
    std::weak_ptr<battleAPI> b = rivalBattle;
    Engine::addFrameStep(
        Engine::AfterHooks, 50,
        [weak, b] {
          if (auto s = weak.lock()) s->pulse();
          if (auto c = b.lock()) c->pulse();
        },
        "online song engine");
  }
  // The frame step goes first so that nothing pulses the engine while it is being shut down, and
  // the song is quit while the stage it plays on still stands. The base tears the stage down last.
  void TearDown() override {
    Engine::removeFrameStep("online song engine");
    if (mp) mp->quitGame();
    mp.reset();
    InSongTest::TearDown();
  }
  // Sets the title on the service and then in the local profile, so both sides agree on it. The
  // profile keeps its old title if the service answers anything but "ok;" and the title.
  void name(PlayerData& p, const std::string& title) {
    ASSERT_EQ(svc->accounts().call("set_band_name/", {{"unid", p.Unid}, {"bname", title}}), "ok;" + title);
    p.BandTitle = title;
  }
  // Both register for a duel on the same song and wait for their battle; the game keeps the opponent's
  // name where the versus screen would.
  void pair() {
    auto* mm = Game::API->MM_API.get();
    std::optional<std::string> mine, theirs;
    auto none = [](int, const std::vector<std::string>&, const std::vector<std::string>&) {};
    mm->registerBand(
        7, 2, 2, 2, 80, none, [&](const std::string& n, int, const std::vector<int>&, float) { mine = n; },
        [](const std::string&) {});
    // The game's registration is in before the rival's is sent, which fixes the order of the two
    // instead of leaving it to timing.
    ASSERT_TRUE(waitFor([&] { return !mm->RegistrationIdx.empty(); }));
    rivalMm->registerBand(
        7, 2, 2, 2, 80, none, [&](const std::string& n, int, const std::vector<int>&, float) { theirs = n; },
        [](const std::string&) {});
    ASSERT_TRUE(waitFor([&] { return mine && theirs; }));
    EXPECT_EQ(*mine, "Bravo");
    EXPECT_EQ(*theirs, "Alpha");
    Game::API->BATTLE_API->CurOppBandName = *mine;
  }
  // With `practice` false the points come from the battle service and `opp` stays null; with it
  // true the song is scored locally against `opp`. The engine must be active as soon as init()
  // returns, so no frames are stepped here.
  void startOnline(std::shared_ptr<MusicData> s, bool practice, std::shared_ptr<OpponentAi> opp = nullptr) {
    m->hideGUI();  // as the versus screen leaves the stage before a song
    mp->init(std::move(s), practice, std::move(opp));
    ASSERT_TRUE(mp->Active);
    ASSERT_TRUE(uiInGameMultiplayer::Instance);
  }
  static uiInGameMultiplayer& online() { return *uiInGameMultiplayer::Instance; }
  static std::string onlineLabel(const std::string& child) { return shown("uiInGameMultiplayer/" + child); }
  // The base fixture's clock helpers read the voice of Game::songManager, but this song is played
  // by `mp`, so the helpers here read its voice. A voice started at frame 96000 of a 48000 Hz
  // mixer puts song time 6 at device second 8.
  double stamp(float t) const {
    return static_cast<double>(mp->DrumStick->voice()->startFrame) / Audio::mixer().sampleRate() + t;
  }
  void runTo(float t) const {
    while (Headless::clock() < stamp(t)) Headless::step(kDt);
  }
  // Stops at the last frame before the tap's moment and stamps the touch with the exact time,
  // which falls inside the next frame, so the tap is not rounded to a frame. The lane doubles as
  // the finger's number, and the call uses up two frames.
  void tapOnline(int lane, float t) const {
    while (Headless::clock() + kDt < stamp(t)) Headless::step(kDt);
    Vec3 p = Game::Cam->getScreenPosition({mp->NotePosX[static_cast<size_t>(lane)], 0, 0});
    Headless::touchDown(lane, {p.x, p.y}, stamp(t));
    Headless::step(kDt);
    Headless::touchUp(lane);
    Headless::step(kDt);
  }
  bool songEnded() const {
    return Headless::stepUntil([&] { return !mp->Active; }, kDt, 60 * 600);
  }

  // Created anew for each test and shared by its songs; each init() opens another screen, which is
  // why online() looks the instance up at every call.
  std::shared_ptr<SongManagerMultiplayer> mp;
  std::shared_ptr<PlayerData> rival;
  std::shared_ptr<battleAPI> rivalBattle;
  std::shared_ptr<mmAPI> rivalMm;
};

}  // namespace

TEST_F(OnlineInSong, TwoPlayersDuelThroughTheServicesSeeEachOthersScoresAndGetTheSameResult) {
  pair();
  // Four notes; the song runs long enough for the status replies to come back while it plays.
  startOnline(song(40, {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}}, 2), false);
  EXPECT_EQ(onlineLabel("txtGigrumTitle"), "Alpha");
  EXPECT_EQ(onlineLabel("opponentPanel/txtOpponentBandTitle"), "Bravo");
  EXPECT_EQ(onlineLabel("txtDifficulty"), "Normal mode");
  EXPECT_TRUE(tidy());
  // Keeps the latest status reply as the rival receives it: its own score comes first and the
  // opponent's second.
  std::optional<std::array<int, 6>> rivalSaw;
  rivalBattle->beginBattle([&](int a, int b, int c, int d, int e, int f) { rivalSaw = {a, b, c, d, e, f}; });
  // Bravo plays the same notes a little later: Great, Great, Great, Good (37).
  for (int k = 0; k < 4; ++k) rivalBattle->notePlayed(4 + 2 + static_cast<float>(k) + 0.03f, k + 1, k < 3 ? 2 : 3);
  // Alpha: three PERFECT taps and a miss (40); the hits bring no local points in a battle.
  for (int lane = 1; lane <= 3; ++lane) tapOnline(lane, 4 + 1 + static_cast<float>(lane));
  // One second past the last note at 5, so that the untouched note of lane 4 has been judged a
  // miss.
  runTo(4 + 6);
  // The miss alone counts locally. The service's 40 is three PERFECT at 15 less 5 for the miss,
  // and it reaches the label through the status replies, not through totalPoints.
  EXPECT_EQ(online().totalPoints, -5);
  EXPECT_EQ(onlineLabel("txtNbPerfect"), "PERFECT : 3");
  EXPECT_EQ(onlineLabel("txtNbMissed"), "Missed : 1");
  // Each sees the other's running score, the game on its screen.
  ASSERT_TRUE(waitFor([&] {
    // The song must still be active when both scores agree, so scores that arrive only with the
    // final results do not pass.
    return mp->Active && rdtest::read("Canvas GUI/uiInGameMultiplayer/opponentPanel/txtOpponentPoints") == "37" &&
           rdtest::read("Canvas GUI/uiInGameMultiplayer/txtGigrumPoints") == "40" && rivalSaw && (*rivalSaw)[1] == 40;
  }));
  EXPECT_EQ((*rivalSaw)[0], 37);
  EXPECT_TRUE(tidy());

  // Read before the song ends, because the win is paid into the profile when the results come in.
  const int points = player().TotalPoints, wins = player().NbWonBattles;
  std::optional<std::vector<BattleResult>> rivalResults;
  // Bravo closes its side itself; the game closes its own when the song ends. The results are
  // awaited on both sides.
  rivalBattle->EndBattle([&](const std::vector<BattleResult>& r) { rivalResults = r; });
  ASSERT_TRUE(songEnded());
  ASSERT_TRUE(waitFor([&] { return rivalResults && !online().Tour_Results.empty(); }));
  ASSERT_EQ(online().Tour_Results.size(), 1u);
  ASSERT_EQ(rivalResults->size(), 1u);
  EXPECT_EQ(online().Tour_Results[0].winner, "Alpha");
  EXPECT_EQ((*rivalResults)[0].winner, "Alpha");
  EXPECT_FALSE(exists("uiInGameMultiplayer") && opened("uiInGameMultiplayer"));
  EXPECT_TRUE(shownPanel(online().VictoryUi));
  // The win pays the service's 40, not the local -5.
  EXPECT_EQ(player().TotalPoints, points + 40);
  EXPECT_EQ(player().NbWonBattles, wins + 1);
}

TEST_F(OnlineInSong, BattleRepliesShowTheServicesValuesAndTheResultsDecideTheScreen) {
  startOnline(song(40, {{2, 3, 0}}, 2), false);
  auto& cards = online().UIBonus->UIBonusCards;
  ASSERT_EQ(cards.size(), 4u);
  // Status replies replace what is shown; the charm's value counts only while a charm is worn.
  struct Status {
    // A reply lists the player's points, the opponent's, then the values of the four cards. With
    // no charm (-1) the first reply totals 30 + 20 + 10 = 60 and its 40 is left out; with charm 4
    // the last one totals 35 + 21 + 11 + 12 = 79.
    int charm;
    std::array<int, 6> reply;
    std::array<const char*, 4> cards;
    float total;
  } statuses[] = {{-1, {1200, 1100, 30, 20, 10, 40}, {"+30", "+20", "+10", "+ 0"}, 60},
                  {-1, {1300, 1150, 35, 20, 10, 40}, {"+35", "+20", "+10", "+ 0"}, 65},
                  {4, {1400, 1200, 35, 21, 11, 12}, {"+35", "+21", "+11", "+12"}, 79}};
  for (const auto& s : statuses) {
    SCOPED_TRACE(s.reply[0]);
    player().LuckyCharmId = s.charm;
    const auto& r = s.reply;
    online().battleStatus(r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_EQ(onlineLabel("txtGigrumPoints"), std::to_string(r[0]));
    EXPECT_EQ(onlineLabel("opponentPanel/txtOpponentPoints"), std::to_string(r[1]));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(onlineLabel("uiBonus/card" + std::to_string(i) + "/txtBonus"), s.cards[i]);
    EXPECT_FLOAT_EQ(online().UIBonus->getTotalBonusPts(), s.total);
  }
  // The replies change the labels and cards but leave the local count alone.
  EXPECT_EQ(online().totalPoints, 0);
  online().UIBonus->setBonusPts(4, 99);  // no such card
  EXPECT_FLOAT_EQ(online().UIBonus->getTotalBonusPts(), 79);

  // A hit and a touch that finds no note are recorded for the battle client: "time,lane,grade,hold:" with
  // the time in tenths of a millisecond, whether the batch has gone out yet or not.
  auto& client = *Game::API->BATTLE_API;
  // Joins the text already in `snotes` with the entries still in `Notes`, written in the same
  // form, so the search finds a note in either place.
  auto recorded = [&client] {
    std::string s = client.snotes;
    for (const auto& n : client.Notes)
      s += std::to_string(n.time) + "," + std::to_string(n.index) + "," + std::to_string(n.grade) + "," +
           std::to_string(n.hold) + ":";
    return s;
  };
  // The note at 3 is tapped at 7 s, giving 70000 and grade 1, PERFECT. The tap at 9.5 s meets no
  // note in lane 3, giving 95000 and grade 0, and it counts as a miss.
  tapOnline(2, 4 + 3);
  tapOnline(3, 4 + 5.5f);
  std::string notes = recorded();
  EXPECT_NE(notes.find("70000,2,1,0:"), std::string::npos) << notes;
  EXPECT_NE(notes.find("95000,3,0,0:"), std::string::npos) << notes;
  EXPECT_EQ(onlineLabel("txtNbMissed"), "Missed : 1");

  // The round's results: the player's entry, its points, and the service's winner.
  struct Case {
    const char* what;
    // An entry holds two bands, their points in the same order, and the winner's name. The player
    // may stand on either side, so in the second case its points are the 95.
    std::vector<BattleResult> results;
    bool tournament, win;
    int mine, theirs;
  } cases[] = {
      {"first of the pair, loses", {{"Alpha", "Bravo", 100, 90, "Bravo"}}, false, false, 100, 90},
      {"second of the pair, wins", {{"Bravo", "Alpha", 80, 95, "Alpha"}}, false, true, 95, 80},
      {"own battle after another",
       {{"Kilo", "Lima", 5, 6, "Lima"}, {"Alpha", "Bravo", 50, 40, "Alpha"}},
       false,
       true,
       50,
       40},
      {"not named: nothing against nothing", {{"Kilo", "Lima", 5, 6, "Lima"}}, false, false, 0, 0},
      {"a tournament's win pays nothing yet", {{"Alpha", "Bravo", 70, 60, "Alpha"}}, true, true, 70, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log::clearCaptured();
    m->OnTournament = c.tournament;
    // Taken anew for each case, since the wins paid by earlier cases stay in the profile.
    const int points = player().TotalPoints, wins = player().NbWonBattles;
    // Both panels are hidden first, so one left open by the previous case cannot pass for this
    // one's outcome.
    hideScreen(online().VictoryUi);
    hideScreen(online().DefeatUi);
    online().endBattleStatus(c.results);
    EXPECT_EQ(shownPanel(online().VictoryUi), c.win);
    EXPECT_EQ(shownPanel(online().DefeatUi), !c.win);
    EXPECT_EQ(online().totalPoints, c.mine);
    EXPECT_EQ(online().oppPoints, c.theirs);
    // The second case adds 95 points and one win; the tournament case shows the victory panel yet
    // leaves both counts as they were.
    bool paid = c.win && !c.tournament;
    EXPECT_EQ(player().TotalPoints, points + (paid ? c.mine : 0));
    EXPECT_EQ(player().NbWonBattles, wins + (paid ? 1 : 0));
  }
  // The last case left the tournament flag on; the empty results are to be handled as those of a
  // plain duel.
  m->OnTournament = false;
  // No results at all: back to the menu rather than a bare stage.
  online().endBattleStatus({});
  EXPECT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
}

TEST_F(OnlineInSong, LocalPlayScoresBothBandsOnTheOnlineTableAndEndsOnTheirPoints) {
  struct Case {
    const char* what;
    std::vector<rdtest::TestSong::Note> chart;
    bool taps;
    // A range, because the multiplier grows with the streak: three taps bring 3 x 15 = 45 at x1
    // and at most 225 at x5.
    int atLeast, atMost;  // the player's points
  } cases[] = {
      {"three PERFECT taps: 15 each, times the combo multiplier", {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, true, 45, 225},
      {"three misses: -5 each", {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, false, -15, -15},
      {"no notes: a tie", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log::clearCaptured();
    startOnline(song(12, c.chart, 2), true, band());
    hideScreen(online().VictoryUi);
    hideScreen(online().DefeatUi);
    EXPECT_EQ(onlineLabel("opponentPanel/txtOpponentBandTitle"), "The Rivals");
    if (c.taps)
      for (int lane = 1; lane <= 3; ++lane) tapOnline(lane, 4 + 1 + static_cast<float>(lane));
    runTo(4 + 5);
    // The last note has gone by, so these points decide the ending. The computer band plays by
    // chance, so the expected panel is worked out from both totals rather than fixed in the table.
    const int mine = online().totalPoints, theirs = online().oppPoints;
    EXPECT_GE(mine, c.atLeast);
    EXPECT_LE(mine, c.atMost);
    EXPECT_EQ(onlineLabel("txtGigrumPoints"), std::to_string(mine));
    EXPECT_EQ(onlineLabel("opponentPanel/txtOpponentPoints"), std::to_string(theirs));
    ASSERT_TRUE(songEnded());
    settle();
    EXPECT_EQ(shownPanel(online().VictoryUi), mine > theirs);
    EXPECT_EQ(shownPanel(online().DefeatUi), mine < theirs);
    // Equal points open neither panel, and the player goes straight to the menu.
    if (mine == theirs) {
      EXPECT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    }
    EXPECT_FALSE(opened("uiInGameMultiplayer"));
  }
}

// Each song opens a screen of its own that starts from nothing, with the difficulty under its online name.
TEST_F(OnlineInSong, EverySongStartsFromNothingUnderItsDifficultysName) {
  const char* names[] = {"Easy mode", "Normal mode", "Hard mode", "Expert mode"};
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE(d);
    startOnline(song(20, {{1, 2, 0}}, d), true, band());
    EXPECT_EQ(onlineLabel("txtDifficulty"), names[d - 1]);
    EXPECT_EQ(onlineLabel("txtSongTitle"), "Test Song");
    EXPECT_EQ(onlineLabel("txtGigrumTitle"), "Alpha");
    EXPECT_EQ(onlineLabel("txtGigrumPoints"), "0");
    EXPECT_EQ(onlineLabel("txtPrecision"), "100%");
    EXPECT_EQ(onlineLabel("txtNbMissed"), "Missed : 0");
    EXPECT_EQ(onlineLabel("txtNbPerfect"), "PERFECT : 0");
    EXPECT_EQ(online().totalPoints, 0);
    // The note goes by untapped: the next song starts from nothing again.
    runTo(4 + 3);
    EXPECT_EQ(onlineLabel("txtNbMissed"), "Missed : 1");
    EXPECT_EQ(onlineLabel("txtGigrumPoints"), "-5");
    // Ends the 20-second song early, so the next difficulty starts right after a quit rather than
    // a finished song.
    mp->quitGame();
  }
}

TEST_F(OnlineInSong, AServiceStoppedMidBattleSendsThePlayerBackToTheMenuAndKeepsTheProfile) {
  pair();
  startOnline(song(20, {{1, 2, 0}, {2, 3, 0}}, 2), false);
  // A copy, not a reference, so it keeps the values from before the battle.
  PlayerData before = player();
  tapOnline(1, 4 + 2);
  // The service goes away between the two taps: the battle is under way, but its second note and
  // its results can no longer be delivered. The song itself still has to come to an end.
  svc->host().stop();
  tapOnline(2, 4 + 3);
  ASSERT_TRUE(songEnded());
  ASSERT_TRUE(Headless::stepUntil([] { return opened("uiMainMenu"); }, kDt, 60 * 120));
  auto lines = Log::capturedCopy();
  // Looks for a log line that begins with this text; rfind from position 0 matches at the start of
  // the line alone.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("endBattleStatus error ", 0) == 0; }));
  // A battle without results counts as neither paid nor won, and the player's identity stays as it
  // was.
  EXPECT_EQ(player().Cash, before.Cash);
  EXPECT_EQ(player().FameLevel, before.FameLevel);
  EXPECT_EQ(player().TotalPoints, before.TotalPoints);
  EXPECT_EQ(player().NbWonBattles, before.NbWonBattles);
  EXPECT_EQ(player().Unid, before.Unid);
  EXPECT_EQ(player().BandTitle, before.BandTitle);
}
