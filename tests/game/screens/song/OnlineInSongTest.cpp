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
  void SetUp() override {
    InSongTest::SetUp();
    Game::API->MM_API->AppUrl = svc->matchmakingUrl();
    name(player(), "Alpha");
    rival = std::make_shared<PlayerData>();
    rival->init();
    rivalBattle = battleAPI::create(rival);
    rivalMm = mmAPI::create(rival, rivalBattle);
    rivalMm->AppUrl = svc->matchmakingUrl();
    std::string unid = wwwRequest::split(svc->accounts().call("create_account/", {{"gameversion", "122"}}))[4];
    rival->Unid = unid;
    name(*rival, "Bravo");
    mp = std::make_shared<SongManagerMultiplayer>();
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
  void TearDown() override {
    Engine::removeFrameStep("online song engine");
    if (mp) mp->quitGame();
    mp.reset();
    InSongTest::TearDown();
  }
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
    mm->registerBand(7, 2, 2, 2, 80, none, [&](const std::string& n, int, const std::vector<int>&, float) { mine = n; },
                     [](const std::string&) {});
    ASSERT_TRUE(waitFor([&] { return !mm->RegistrationIdx.empty(); }));
    rivalMm->registerBand(7, 2, 2, 2, 80, none,
                          [&](const std::string& n, int, const std::vector<int>&, float) { theirs = n; },
                          [](const std::string&) {});
    ASSERT_TRUE(waitFor([&] { return mine && theirs; }));
    EXPECT_EQ(*mine, "Bravo");
    EXPECT_EQ(*theirs, "Alpha");
    Game::API->BATTLE_API->CurOppBandName = *mine;
  }
  void startOnline(std::shared_ptr<MusicData> s, bool practice, std::shared_ptr<OpponentAi> opp = nullptr) {
    m->hideGUI();  // as the versus screen leaves the stage before a song
    mp->init(std::move(s), practice, std::move(opp));
    ASSERT_TRUE(mp->Active);
    ASSERT_TRUE(uiInGameMultiplayer::Instance);
  }
  static uiInGameMultiplayer& online() { return *uiInGameMultiplayer::Instance; }
  static std::string onlineLabel(const std::string& child) { return shown("uiInGameMultiplayer/" + child); }
  double stamp(float t) const {
    return static_cast<double>(mp->DrumStick->voice()->startFrame) / Audio::mixer().sampleRate() + t;
  }
  void runTo(float t) const {
    while (Headless::clock() < stamp(t)) Headless::step(kDt);
  }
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
  std::optional<std::array<int, 6>> rivalSaw;
  rivalBattle->beginBattle([&](int a, int b, int c, int d, int e, int f) { rivalSaw = {a, b, c, d, e, f}; });
  // Bravo plays the same notes a little later: Great, Great, Great, Good (37).
  for (int k = 0; k < 4; ++k) rivalBattle->notePlayed(4 + 2 + static_cast<float>(k) + 0.03f, k + 1, k < 3 ? 2 : 3);
  // Alpha: three PERFECT taps and a miss (40); the hits bring no local points in a battle.
  for (int lane = 1; lane <= 3; ++lane) tapOnline(lane, 4 + 1 + static_cast<float>(lane));
  runTo(4 + 6);
  EXPECT_EQ(online().totalPoints, -5);
  EXPECT_EQ(onlineLabel("txtNbPerfect"), "PERFECT : 3");
  EXPECT_EQ(onlineLabel("txtNbMissed"), "Missed : 1");
  // Each sees the other's running score, the game on its screen.
  ASSERT_TRUE(waitFor([&] {
    return mp->Active && rdtest::read("Canvas GUI/uiInGameMultiplayer/opponentPanel/txtOpponentPoints") == "37" &&
           rdtest::read("Canvas GUI/uiInGameMultiplayer/txtGigrumPoints") == "40" && rivalSaw && (*rivalSaw)[1] == 40;
  }));
  EXPECT_EQ((*rivalSaw)[0], 37);
  EXPECT_TRUE(tidy());

  const int points = player().TotalPoints, wins = player().NbWonBattles;
  std::optional<std::vector<BattleResult>> rivalResults;
  rivalBattle->EndBattle([&](const std::vector<BattleResult>& r) { rivalResults = r; });
  ASSERT_TRUE(songEnded());
  ASSERT_TRUE(waitFor([&] { return rivalResults && !online().Tour_Results.empty(); }));
  ASSERT_EQ(online().Tour_Results.size(), 1u);
  ASSERT_EQ(rivalResults->size(), 1u);
  EXPECT_EQ(online().Tour_Results[0].winner, "Alpha");
  EXPECT_EQ((*rivalResults)[0].winner, "Alpha");
  EXPECT_FALSE(exists("uiInGameMultiplayer") && opened("uiInGameMultiplayer"));
  EXPECT_EQ(logged("no screen uiVictory"), 1);
  EXPECT_EQ(player().TotalPoints, points + 40);
  EXPECT_EQ(player().NbWonBattles, wins + 1);
}
