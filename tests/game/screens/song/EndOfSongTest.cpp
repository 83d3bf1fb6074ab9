#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "catalogues/QuestData.h"
#include "engine/sys/Numbers.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiWinRewardBoxes.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

// Songs played to their end against bands whose totals are known, with the player's instruments off, so
// that every PERFECT is worth 11 at x1.
class EndOfSong : public rdtest::InSongTest {
 protected:
  void SetUp() override {
    InSongTest::SetUp();
    player().CurrentlyEquiped = {-1, -1, -1};
    uploads = logged(kUpload);
  }
  // Three notes a second apart, each hit PERFECT: 33 points.
  std::shared_ptr<rdtest::TestSong> threeNotes(int difficulty = 2) {
    auto s = song(7, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, difficulty);
    s->RewardFame = 30;
    s->RewardCash = 100;
    return s;
  }
  // A recorded run of another player: its samples and its stored total.
  static std::shared_ptr<OpponentAi> recorded(int total, const std::string& samples = "0|5|5") {
    return std::make_shared<OpponentAi>("0123456789ab", "p1", "Recorded Band", 10, "0|0|0", "0|0|0|0", -1, samples,
                                        total);
  }
  void playPerfect(std::shared_ptr<rdtest::TestSong> s, std::shared_ptr<OpponentAi> opp) {
    start(s, std::move(opp));
    for (const auto& n : s->chart) tapAt(n.lane, 4 + n.at);
    ASSERT_TRUE(playToEnd());
  }
  // The run the account service hands another player for that song: the record's fields.
  std::vector<std::string> recordedRunOf(const MusicData& song) {
    std::string reply = svc->accounts().call("create_account/", {{"gameversion", "122"}});
    std::string rest = reply.substr(6);
    std::string other = rest.substr(0, rest.find(';'));
    std::string run = svc->accounts().call("get_battle/", {{"unid", other},
                                                           {"fame", "0"},
                                                           {"songid", std::to_string(song.Id)},
                                                           {"difficulty", std::to_string(song.DifficultyLevel)},
                                                           {"precision", "0"},
                                                           {"tour", "0"},
                                                           {"tourRound", "1"},
                                                           {"battleIdsExclu", ""},
                                                           {"playerIdsExclu", ""},
                                                           {"version", std::to_string(song.currentVersion())}});
    std::vector<std::string> f;
    if (run.rfind("ok;", 0) != 0) {
      ADD_FAILURE() << run;
      return f;
    }
    std::string rec = run.substr(3);
    for (size_t at = 0;;) {
      size_t c = rec.find(',', at);
      f.push_back(rec.substr(at, c == std::string::npos ? std::string::npos : c - at));
      if (c == std::string::npos) break;
      at = c + 1;
    }
    return f;
  }
  bool uploaded() {
    return waitFor([] { return logged("okRegisterBattle ----------------------------") > 0; });
  }
  static std::string joined(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + std::to_string(v[i]);
    return s;
  }
  // Two members on stage with fame shares of 7 % and 10 %, one with a cash share of 20 %.
  void membersWithShares() {
    const std::pair<int, float> shares[] = {{5, 0.07f}, {5, 0.10f}, {6, 0.20f}, {6, 0}};
    for (size_t i = 0; i < 4; ++i) {
      auto m = GameBandMembers::getMember(player().CurrentlyOnBand[i]);
      ASSERT_TRUE(m);
      m->Bonus = std::make_shared<BonusData>(90 + static_cast<int>(i), shares[i].first, "", "", shares[i].second);
    }
  }
  static constexpr const char* kUpload = "registerBattleResult ---------------------";
  int uploads = 0;
};

TEST_F(EndOfSong, ATieWinsIsUploadedWithTheSamplesAndPaysFameThenCashWithTheMembersShares) {
  membersWithShares();
  PlayerData before = player();
  auto played = threeNotes();
  playPerfect(played, recorded(33));
  uiInGame& s = screen();
  EXPECT_EQ(s.totalPoints, 33);
  EXPECT_EQ(s.oppPoints, 32);  // shown one point behind
  EXPECT_FALSE(opened("uiInGame"));
  EXPECT_TRUE(opened("uiVictory"));
  EXPECT_TRUE(Game::sceneObjects->FireworksFX_obj);
  EXPECT_EQ(player().NbWonBattles, before.NbWonBattles + 1);
  EXPECT_EQ(player().NbWinBattlesOnMode[1], before.NbWinBattlesOnMode[1] + 1);
  EXPECT_EQ(player().TotalPoints, before.TotalPoints + 33);
  EXPECT_EQ(player().ConsecutiveVictorys, before.ConsecutiveVictorys + 1);
  EXPECT_EQ(player().ConsecutiveDefeats, 0);
  EXPECT_NEAR(s.TotalFameBonus, 5.1f, 1e-5f);
  EXPECT_NEAR(s.TotalCashBonus, 20, 1e-5f);

  // The upload carries the half-second samples, which add up to the score, and the line-up.
  ASSERT_TRUE(uploaded());
  EXPECT_EQ(logged(kUpload), uploads + 1);
  auto run = recordedRunOf(*played);
  ASSERT_EQ(run.size(), 9u);
  EXPECT_EQ(run[7], joined(s.playerPts));
  EXPECT_EQ(run[8], "33");
  EXPECT_EQ(run[5], joined({player().CurrentlyOnBand.begin(), player().CurrentlyOnBand.end()}));
  EXPECT_EQ(std::accumulate(s.playerPts.begin(), s.playerPts.end(), 0), 33);
  // A sample at the set-up, one every half second of the count-in and the song.
  EXPECT_NEAR(static_cast<double>(s.playerPts.size()), 1 + (4 + 7) * 2, 1);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(s.playerPts[i], 0) << i;  // the count-in

  // OK on the victory screen, then 0.75 s to the fame box: 30 and round(5.1).
  s.victoryUiDone();
  settle(0.7f);
  EXPECT_EQ(player().FameLevel, before.FameLevel);
  settle(0.1f);
  EXPECT_TRUE(opened("uiWinFameMsgBox"));
  EXPECT_EQ(player().FameLevel, before.FameLevel + 35);
  EXPECT_TRUE(Game::sceneObjects->CurFX);
  // The fame box closed, then 0.75 s to the cash box: 100 and 20.
  s.msgFameUiDone();
  EXPECT_FALSE(Game::sceneObjects->CurFX);
  settle(0.8f);
  EXPECT_TRUE(opened("uiWinCashMsgBox"));
  EXPECT_EQ(player().Cash, before.Cash + 120);
}

// What the player holds at the moment the box it sits on comes up.
class HoldingsProbe : public Component {
 public:
  int fame = -1, cash = -1;
  void Awake() override {
    if (const PlayerData* p = GameAPI::player()) {
      fame = p->FameLevel;
      cash = p->Cash;
    }
  }
};

// Each box is filled first and the reward added after: the box comes up while the profile still holds what
// the player had, and the reward is there once it is up.
TEST_F(EndOfSong, EachRewardBoxIsFilledBeforeItsRewardIsAdded) {
  PlayerData before = player();
  playPerfect(threeNotes(), recorded(0));
  uiInGame& s = screen();
  // The boxes kept from an earlier song, closed; a probe wakes with each as it is filled.
  s.MsgWinFame = uiWinFameMsgBox::activate();
  s.MsgWinCash = uiWinCashMsgBox::activate();
  Ref<HoldingsProbe> probes[2];
  int i = 0;
  for (const auto& box : {s.MsgWinFame, s.MsgWinCash}) {
    ASSERT_TRUE(box);
    box->gameObject().setActive(false);
    probes[i++] = box->gameObject().addComponent<HoldingsProbe>();
  }
  s.activateFameMsgBox();
  EXPECT_EQ(probes[0]->fame, before.FameLevel);
  EXPECT_EQ(player().FameLevel, before.FameLevel + 30 + num::roundToInt(s.TotalFameBonus));
  s.activateCashMsgBox();
  EXPECT_EQ(probes[1]->cash, before.Cash);
  EXPECT_EQ(player().Cash, before.Cash + 100 + num::roundToInt(s.TotalCashBonus));
}

TEST_F(EndOfSong, ADefeatIsUploadedAndCountedButPaysNothingAndTheRecordedTotalDecides) {
  PlayerData before = player();
  auto quest = std::make_shared<QuestData>();
  quest->Type = 13;
  quest->SongId = 7;
  quest->Difficulty = 2;
  quest->NbPerfectNotes = 3;
  player().CurQuests = {quest};
  // The run's samples add up to 10, but its stored total is 34.
  auto played = threeNotes();
  playPerfect(played, recorded(34, "0|5|5"));
  uiInGame& s = screen();
  EXPECT_EQ(s.oppPoints, 34);
  EXPECT_TRUE(opened("uiDefeat"));
  EXPECT_FALSE(exists("uiVictory"));
  EXPECT_TRUE(Game::sceneObjects->FireEmbersFX_obj);
  EXPECT_EQ(player().FameLevel, before.FameLevel);
  EXPECT_EQ(player().Cash, before.Cash);
  EXPECT_EQ(player().TotalPoints, before.TotalPoints);
  EXPECT_EQ(player().NbWonBattles, before.NbWonBattles);
  EXPECT_EQ(player().ConsecutiveDefeats, before.ConsecutiveDefeats + 1);
  EXPECT_EQ(player().ConsecutiveVictorys, 0);
  ASSERT_FALSE(player().Pts_PerfectNotes_Pro.empty());
  EXPECT_EQ(player().Pts_PerfectNotes_Pro.back(), 3);
  EXPECT_EQ(s.TotalFameBonus, 0);
  EXPECT_TRUE(quest->ReadyToCollect);  // a lost song meets a quest as well
  ASSERT_TRUE(uploaded());
  auto run = recordedRunOf(*played);
  ASSERT_EQ(run.size(), 9u);
  EXPECT_EQ(run[8], "33");
}

TEST_F(EndOfSong, PracticeSendsOnlyThePlayedSongAndTouchesNeitherRecordNorQuests) {
  PlayerData before = player();
  auto quest = std::make_shared<QuestData>();
  quest->Type = 11;
  quest->SongId = -1;
  quest->Difficulty = 2;
  quest->Precision = 50;
  player().CurQuests = {quest};
  auto s = threeNotes();
  start(s, nullptr, true);
  for (const auto& n : s->chart) tapAt(n.lane, 4 + n.at);
  ASSERT_TRUE(playToEnd());
  EXPECT_TRUE(waitFor([] { return logged(" okBattlesPlayed ") == 1; }));
  EXPECT_EQ(logged(kUpload), uploads);
  EXPECT_EQ(player().NbBattlesNormal, before.NbBattlesNormal);
  EXPECT_EQ(player().TapPrecision_PERFECT, before.TapPrecision_PERFECT);
  EXPECT_FALSE(quest->ReadyToCollect);
  EXPECT_EQ(player().TotalPoints, before.TotalPoints);
  // The stage goes and the menu comes back.
  EXPECT_FALSE(Game::sceneObjects->Stage->activeSelf());
  EXPECT_TRUE(opened("uiMainMenu"));
}

TEST_F(EndOfSong, ThePrecisionRecordAveragesTheSongsAndASongWithoutJudgedNotesLeavesItAlone) {
  PlayerData& p = player();
  p.NbBattlesHard = 1;  // one song before, at another difficulty
  p.TapPrecision_PERFECT = 50;
  p.TapPrecision_great = 10;
  p.HitPrecision_Normal = p.TapPrecision_Normal = 0;
  p.NbBattlesNormal = 0;
  // Three PERFECT and one Great: shares 75 and 25, all hit, weighted (3 + 0.8) / 4.
  auto s = song(8, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}, 2);
  start(s, recorded(0));
  for (int i = 0; i < 3; ++i) tapAt(s->chart[static_cast<size_t>(i)].lane, 4 + s->chart[static_cast<size_t>(i)].at);
  tapAt(4, 4 + 4 + 0.1f);  // Great at Pro (half window 0.2 s)
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(p.TapPrecision_PERFECT, 62);  // (75 + 1 x 50) / 2, truncated
  EXPECT_EQ(p.TapPrecision_great, 17);
  EXPECT_EQ(p.NbBattlesNormal, 1);
  EXPECT_FLOAT_EQ(p.HitPrecision_Normal, 100);  // the first song at a difficulty sets it
  EXPECT_FLOAT_EQ(p.TapPrecision_Normal, 95);
  EXPECT_EQ(p.getPlayerPrecision(2), 95);

  // The second at that difficulty: half misses, so hit 50 and weighted 50.
  auto two = song(8, {{1, 1, 0}, {2, 2, 0}}, 2);
  start(two, recorded(0));
  tapAt(1, 4 + 1);
  ASSERT_TRUE(playToEnd());
  EXPECT_FLOAT_EQ(p.HitPrecision_Normal, 75);
  EXPECT_FLOAT_EQ(p.TapPrecision_Normal, 72.5f);
  EXPECT_EQ(p.NbBattlesNormal, 2);

  // A song whose chart has nothing to judge says nothing of the precision: no NaN is stored or sent.
  PlayerData kept = p;
  start(song(5, {}, 2), recorded(0));
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(p.NbBattlesNormal, kept.NbBattlesNormal);
  EXPECT_EQ(p.HitPrecision_Normal, kept.HitPrecision_Normal);
  EXPECT_EQ(p.TapPrecision_Normal, kept.TapPrecision_Normal);
  EXPECT_EQ(p.TapPrecision_PERFECT, kept.TapPrecision_PERFECT);
  EXPECT_FALSE(std::isnan(p.HitPrecision_Normal) || std::isnan(p.TapPrecision_Normal));
  EXPECT_EQ(logged("_playerPrecision --------------------- 72"), 2);
}

TEST_F(EndOfSong, QuestsOfTheSongsDifficultyAreMetByItsPrecisionScoreOrPerfectNotes) {
  struct Case {
    int type, songId, difficulty, wanted;
    bool met;
  } cases[] = {
      {11, -1, 2, 100, true},                                                // precision of any song
      {11, 7, 2, 100, true},  {11, 8, 2, 50, false},                         // another song
      {11, -1, 3, 50, false},                                                // another difficulty
      {12, 7, 2, 33, true},   {12, 7, 2, 34, false}, {12, -1, 2, 1, false},  // a score needs its song
      {13, 7, 2, 3, true},    {13, 7, 2, 4, false},
  };
  player().CurQuests.clear();
  for (const auto& c : cases) {
    auto q = std::make_shared<QuestData>();
    q->Type = c.type;
    q->SongId = c.songId;
    q->Difficulty = c.difficulty;
    q->Precision = c.wanted;
    q->Score = c.wanted;
    q->NbPerfectNotes = c.wanted;
    player().CurQuests.push_back(q);
  }
  playPerfect(threeNotes(), recorded(0));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(player().CurQuests[i]->ReadyToCollect, cases[i].met) << "quest " << i;
}

// A tournament over the stage's controller, with stand-ins for the screens between its songs but the versus
// (the hall of fame is the real one).
class TournamentEnd : public EndOfSong {
 protected:
  void SetUp() override {
    EndOfSong::SetUp();
    m->WearCharm = standIn("uiWearLuckyCharm");
    m->TourPos = standIn("uiTourPos");
    auto tour = GameTournaments::getTournament(0);
    tour->DifficultyLevel = 2;
    m->setTournament(tour, GameLocations::getLocation(0), 4);
    m->startTournament();
    ASSERT_TRUE(m->CurTournament);
    putVersusAway();
    membersWithShares();
  }
  // Each round's opponent search ends on the versus screen, whose countdown would start the round's own
  // song: it is put away, and the rounds are played on short songs.
  void putVersusAway() {
    ASSERT_TRUE(waitFor([&] { return m->BattleOpponent && shownPanel(m->Battle); }));
    hideScreen(m->Battle);
    m->BattleOpponent.reset();
  }
};

TEST_F(TournamentEnd, ARoundWonGoesToTheBracketAndTheFinalsRewardsCarryTheMembersShares) {
  // The round's song (played here on a short song of the test pack).
  playPerfect(threeNotes(), recorded(0));
  EXPECT_EQ(screen().TotalFameBonus, 0);  // not on a round's song
  screen().victoryUiDone();
  EXPECT_EQ(m->CurTournament->CurrentStep, 2);
  putVersusAway();
  settle(1);
  EXPECT_FALSE(exists("uiWinFameMsgBox"));
  playPerfect(threeNotes(), recorded(0));
  screen().victoryUiDone();
  ASSERT_GT(m->CurTournament->getPlayerPosition(), 0);
  EXPECT_TRUE(shownPanel(m->TourPos));

  // The final's rewards: the fame with the members' 17 %, then the cash with their 20 %.
  int fame = m->CurTournament->getFameReward(), cash = m->CurTournament->getCashReward();
  ASSERT_GE(fame, 1);
  PlayerData before = player();
  m->showTournamentReward();
  float f = static_cast<float>(fame);
  EXPECT_EQ(player().FameLevel, before.FameLevel + fame + num::roundToInt(0.07f * f + 0.10f * f));
  screen().msgFameUiDone();
  settle(0.8f);
  EXPECT_EQ(player().Cash, before.Cash + cash + num::roundToInt(0.2f * static_cast<float>(cash)));
  EXPECT_TRUE(m->OnTournament);  // until the offer after the cash box ends it
}

TEST_F(TournamentEnd, APlaceThatPaysOnlyCashStillPaysItAndOneThatPaysNothingEndsOnTheHallOfFame) {
  playPerfect(threeNotes(), recorded(1000));  // the first round lost
  m->tournamentRoundOver(false);
  ASSERT_GT(m->CurTournament->getPlayerPosition(), 0);
  PlayerData before = player();
  m->CurTournament->CurrentFameReward = 0;
  m->CurTournament->CurrentCashReward = 150;
  m->showTournamentReward();
  EXPECT_TRUE(opened("uiWinCashMsgBox"));
  EXPECT_EQ(player().Cash, before.Cash + 150 + 30);
  EXPECT_EQ(player().FameLevel, before.FameLevel);
  EXPECT_TRUE(m->OnTournament);

  m->CurTournament->CurrentCashReward = 0;
  m->showTournamentReward();
  EXPECT_FALSE(m->OnTournament);
  // The hall of fame waits under the loading overlay for its lists, then shows.
  EXPECT_TRUE(waitFor([&] { return shownPanel(m->HallOfFame); }));
  EXPECT_EQ(player().Cash, before.Cash + 180);
}

}  // namespace
