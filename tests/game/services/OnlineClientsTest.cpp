#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "engine/backend/headless/Headless.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"
#include "tests/game/catalogues/CatalogueFixture.h"
#include "tests/support/OnlineBand.h"
#include "tests/support/Services.h"

namespace {

using Band = rdtest::OnlineBand;

class Online : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    eng::Headless::boot();
    Clock::boot();
    withProfile();
  }
  void TearDown() override {
    bands.clear();
    svc.reset();
    CatalogueTest::TearDown();
  }
  void start() {
    svc.emplace();
    mmAPI::DefaultAppUrl = svc->matchmakingUrl();
  }
  // A player with an account of the local service under this band title. The first one is the game's own,
  // made by the facade and pulsed through it.
  Band& band(const std::string& title) {
    Band& b = bands.emplace_back();
    if (bands.size() == 1) {
      b.data = Game::API->Data;
      b.battle = Game::API->BATTLE_API;
      b.mm = Game::API->MM_API;
    } else {
      b.data = std::make_shared<PlayerData>();
      b.data->init();
      b.battle = battleAPI::create(b.data);
      b.mm = mmAPI::create(b.data, b.battle);
    }
    b.mm->AppUrl = svc->matchmakingUrl();
    std::string unid = wwwRequest::split(svc->accounts().call("create_account/", {{"gameversion", "122"}}))[4];
    EXPECT_EQ(svc->accounts().call("set_band_name/", {{"unid", unid}, {"bname", title}}), "ok;" + title);
    b.data->Unid = unid;
    b.data->BandTitle = title;
    b.data->FameLevel = static_cast<int>(bands.size());
    return b;
  }
  // Steps frames, firing the timers and pulsing every band as the stage controller does, until done.
  bool until(const std::function<bool()>& done, double seconds = 30) {
    return rdtest::stepUntilReal(
        [&] {
          Clock::pulse();  // the frame's timers and clients, in the stage controller's order
          Game::API->pulse();
          for (size_t i = 1; i < bands.size(); ++i) bands[i].battle->pulse();
          return done();
        },
        seconds);
  }
  // Everyone registers for the same tournament, in turn, and waits for its first battle.
  void registerAll(int tsize, int song) {
    for (Band& b : bands) {
      b.mm->RegistrationIdx.clear();
      b.mm->registerBand(song, 2, tsize, 2, 80, b.onStatus(), b.onStart(), b.onJoinError());
      ASSERT_TRUE(until([&] { return !b.mm->RegistrationIdx.empty(); }));
    }
    ASSERT_TRUE(until([&] {
      for (Band& b : bands)
        if (!b.opponent) return false;
      return true;
    })) <<
        [] {
          std::string s;
          for (auto& l : eng::Log::capturedCopy()) s += l + "\n";
          return s;
        }();
  }
  // One battle of each pair: each side reports its notes, sees both scores, and asks for the results.
  void play(std::vector<Band*> players, const std::vector<std::vector<int>>& grades) {
    for (Band* b : players) b->begin();
    for (size_t i = 0; i < players.size(); ++i)
      for (size_t k = 0; k < grades[i].size(); ++k) {
        float t = 5.0f + 0.5f * static_cast<float>(k) + 0.01f * static_cast<float>(i);  // offsets differ
        if (grades[i][k] == 0)
          players[i]->battle->noteMissed(t, 2);
        else
          players[i]->battle->notePlayed(t, 1 + static_cast<int>(k % 4), grades[i][k]);
      }
    // Both sides' batches have reached the service once each side has seen the other's points.
    ASSERT_TRUE(until([&] {
      for (size_t i = 0; i < players.size(); ++i) {
        Band* opp = players[i ^ 1];
        if (!players[i]->score || !opp->score || (*players[i]->score)[1] != (*opp->score)[0] ||
            (*players[i]->score)[0] == 0)
          return false;
      }
      return true;
    }));
    for (Band* b : players) {
      b->results.reset();
      b->end();
    }
    ASSERT_TRUE(until([&] {
      for (Band* b : players)
        if (!b->results) return false;
      return true;
    }));
  }

  std::atomic<int64_t> skippedMs{0};  // the services' clock ahead of the wall clock, where a test moves it
  std::optional<rdtest::LocalServices> svc;
  std::deque<Band> bands;
};

std::string winnerOf(const std::vector<BattleResult>& r, const std::string& a) {
  for (const auto& x : r)
    if (x.bandname1 == a || x.bandname2 == a) return x.winner;
  return "?";
}

}  // namespace

TEST_F(Online, TwoPlayersArePairedSeeEachOthersScoresAndGetTheSameResult) {
  start();
  Band& a = band("Alpha");
  Band& b = band("Bravo");
  registerAll(2, 7);
  EXPECT_EQ(a.statuses.back(), 3);
  EXPECT_EQ(a.names, (std::vector<std::string>{"Alpha", "Bravo"}));
  EXPECT_EQ(*a.opponent, "Bravo");
  EXPECT_EQ(*b.opponent, "Alpha");
  EXPECT_EQ(b.oppFame, 1);
  EXPECT_EQ(b.oppItems.size(), 15u);
  EXPECT_TRUE(battleAPI::validServer(a.battle->ServerUrl));
  EXPECT_EQ(a.battle->TournamentId, b.battle->TournamentId);
  // PERFECT, Great, miss for Alpha (20); Great, Great, Good for Bravo (27).
  play({&a, &b}, {{1, 2, 0}, {2, 2, 3}});
  EXPECT_EQ(*a.score, (std::array<int, 6>{20, 27, 0, 0, 0, 0}));
  EXPECT_EQ(*b.score, (std::array<int, 6>{27, 20, 0, 0, 0, 0}));
  ASSERT_EQ(a.results->size(), 1u);
  EXPECT_EQ((*a.results)[0].winner, "Bravo");
  EXPECT_EQ((*a.results)[0].score1, 20);
  EXPECT_EQ((*b.results)[0].winner, (*a.results)[0].winner);
  EXPECT_EQ((*b.results)[0].score2, (*a.results)[0].score2);
}

TEST_F(Online, AnOnlineTournamentOfFourRunsToItsEnd) {
  start();
  Band& a = band("Alpha");
  Band& b = band("Bravo");
  Band& c = band("Charlie");
  Band& d = band("Delta");
  registerAll(4, -1);
  EXPECT_EQ(*a.opponent, "Bravo");
  EXPECT_EQ(*d.opponent, "Charlie");
  play({&a, &b, &c, &d}, {{1, 1}, {4, 4}, {3}, {2, 2}});
  for (Band* x : {&a, &b, &c, &d}) {
    EXPECT_EQ(winnerOf(*x->results, "Alpha"), "Alpha");
    EXPECT_EQ(winnerOf(*x->results, "Delta"), "Delta");
  }
  // The winners join the final; the round's results name only it.
  for (Band* x : {&a, &d}) {
    x->opponent.reset();
    x->battle->joinNextBattle(x->onStart(), x->onJoinError());
  }
  ASSERT_TRUE(until([&] { return a.opponent && d.opponent; }));
  EXPECT_EQ(*a.opponent, "Delta");
  a.score.reset();
  d.score.reset();
  play({&a, &d}, {{3, 0, 0}, {1}});
  ASSERT_EQ(a.results->size(), 1u);
  EXPECT_EQ((*a.results)[0].winner, "Delta");
  EXPECT_EQ((*d.results)[0].winner, "Delta");
  EXPECT_EQ(a.battle->Round, 2);
  // The losers have no further battle.
  b.battle->joinNextBattle(b.onStart(), b.onJoinError());
  ASSERT_TRUE(until([&] { return b.joinError.has_value(); }));
}

// One run of the game: a duel, then a tournament, each asks for the results of its own rounds; and the log
// names none of the registration's keys.
TEST_F(Online, ADuelAndThenATournamentEachRunToTheirEnd) {
  start();
  Band& a = band("Alpha");
  Band& b = band("Bravo");
  eng::Log::clearCaptured();
  registerAll(2, 7);
  const std::vector<std::string> keys = {a.mm->TournamentID, a.mm->RegistrationIdx, a.mm->Token};
  ASSERT_NO_FATAL_FAILURE(play({&a, &b}, {{1}, {2}}));
  EXPECT_EQ((*a.results)[0].winner, "Alpha");
  Band& c = band("Charlie");
  Band& d = band("Delta");
  for (Band* x : {&a, &b}) x->opponent.reset();
  registerAll(4, -1);
  ASSERT_NE(a.battle->TournamentId, keys[0]);
  ASSERT_NO_FATAL_FAILURE(play({&a, &b, &c, &d}, {{1, 1}, {4, 4}, {3}, {2, 2}})) << "round 1 of the tournament";
  EXPECT_FALSE(a.resultError);
  EXPECT_EQ(winnerOf(*a.results, "Alpha"), "Alpha");
  for (Band* x : {&a, &d}) {
    x->opponent.reset();
    x->battle->joinNextBattle(x->onStart(), x->onJoinError());
  }
  ASSERT_TRUE(until([&] { return a.opponent && d.opponent; }));
  a.score.reset();
  d.score.reset();
  ASSERT_NO_FATAL_FAILURE(play({&a, &d}, {{1}, {4}}));
  ASSERT_EQ(a.results->size(), 1u);
  EXPECT_EQ((*a.results)[0].winner, "Alpha");
  EXPECT_EQ(a.battle->Round, 2);
  for (const std::string& line : eng::Log::capturedCopy())
    for (const std::string& key : keys) EXPECT_EQ(line.find(key), std::string::npos) << line;
  for (const std::string& key : {a.mm->TournamentID, a.mm->RegistrationIdx, a.mm->Token})
    for (const std::string& line : eng::Log::capturedCopy()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

// A game that stops asking while it waits (closed, or asleep) loses its registration 10 s on: the next band is
// not paired with it, and the game, should it ask again, hears the registration ended, which the screens show
// as online play stopped.
TEST_F(Online, AGameSilentWhileItWaitsIsNotPairedAndLearnsItsRegistrationEnded) {
  rdserver::OnlineRules online;
  online.nowMs = [this] {
    auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() + skippedMs.load();
  };
  svc.emplace(rdserver::AccountRules{}, rdserver::HttpLimits{}, online);
  Band& a = band("Alpha");
  Band& b = band("Bravo");
  a.registerFor(7, 2, 2, 2);
  ASSERT_TRUE(until([&] { return !a.statuses.empty(); }));
  EXPECT_EQ(a.statuses.back(), 1);
  skippedMs += 10'000;  // as if Alpha's game had not asked for that long
  b.registerFor(7, 2, 2, 2);
  ASSERT_TRUE(until([&] { return b.statuses.size() >= 2 && a.statuses.back() == 0; }));
  EXPECT_EQ(b.statuses, (std::vector<int>{1, 1}));
  EXPECT_EQ(b.names, (std::vector<std::string>{"Bravo"}));
  EXPECT_FALSE(a.opponent || b.opponent);
}

TEST_F(Online, AServiceStoppedMidBattleIsReportedAndTheProfileIsKept) {
  start();
  Band& a = band("Alpha");
  Band& b = band("Bravo");
  a.data->Cash = 1234;
  a.data->FameLevel = 7;
  a.data->TotalPoints = 555;
  const int cash = a.data->Cash, fame = a.data->FameLevel, points = a.data->TotalPoints;
  const std::string unid = a.data->Unid, title = a.data->BandTitle;
  registerAll(2, 7);
  play({&a, &b}, {{1}, {2}});  // a first round goes through
  for (Band* x : {&a, &b}) {
    x->opponent.reset();
    x->score.reset();
    x->results.reset();
  }
  // A new battle of the same two; the service goes away in its middle.
  a.begin();
  b.begin();
  a.battle->notePlayed(3.0f, 1, 1);
  svc->host().stop();
  // Failed batches go again after 1 s, then 2 s, then 4 s, and so on up to 30 s.
  std::vector<float> waits;
  ASSERT_TRUE(until(
      [&] {
        float w = a.battle->SendNotesIn;
        if (w < 50 && w > 0.9f && (waits.empty() || w > waits.back() + 0.5f)) waits.push_back(w);
        return waits.size() >= 6;
      },
      60));
  EXPECT_NEAR(waits[0], 1, 0.05);
  EXPECT_NEAR(waits[1], 2, 0.05);
  EXPECT_NEAR(waits[2], 4, 0.05);
  EXPECT_NEAR(waits[5], 30, 0.05);
  EXPECT_NE(a.battle->snotes.find("30000,1,1,0:"), std::string::npos);  // kept for the next try
  // At the end of the song both learn that there are no results.
  a.end();
  b.end();
  ASSERT_TRUE(until([&] { return a.resultError && b.resultError; }, 60));
  EXPECT_FALSE(a.results);
  EXPECT_EQ(a.data->Cash, cash);
  EXPECT_EQ(a.data->FameLevel, fame);
  EXPECT_EQ(a.data->TotalPoints, points);
  EXPECT_EQ(a.data->Unid, unid);
  EXPECT_EQ(a.data->BandTitle, title);
}

TEST(BattleServer, OnlyAHostAndAPortAreAccepted) {
  struct Case {
    std::string server;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:48446", true},
      {"battle-3.example.net:443", true},
      {"localhost", true},
      {"[::1]:48446", true},
      {"", false},
      {"127.0.0.1:", false},
      {"127.0.0.1:0", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:80/evil", false},
      {"evil.com/x?y=", false},
      {"user@host:1", false},
      {"host:1#frag", false},
      {"-bad.host:1", false},
      {"a..b:1", false},
      {"host:1:2", false},
      {"[::1", false},
      {"[zz]:1", false},
      {"host name:1", false},
      {"host\n:1", false},
      {"https://host:1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(battleAPI::validServer(c.server), c.ok) << c.server;
}

// ---------------------------------------------------------------- replies as a broken or hostile service sends them

class Replies : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    eng::Headless::boot();
    Clock::boot();
    data = &withProfile();
    data->Unid = "me";
    data->BandTitle = "Alpha";
    data->Cash = 900;
    mm = Game::API->MM_API;
    battle = Game::API->BATTLE_API;
    seen.battle = battle;
    seen.mm = mm;
  }
  void TearDown() override {
    mm.reset();
    battle.reset();
    server.reset();
    CatalogueTest::TearDown();
  }
  bool until(const std::function<bool()>& done, double seconds = 20) {
    return rdtest::stepUntilReal(
        [&] {
          Clock::pulse();  // the frame's timers and clients, in the stage controller's order
          Game::API->pulse();
          // Frames about as long as they are on a device, so that a reply takes a sliver of a frame.
          if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(16));
          return done();
        },
        seconds);
  }
  // Runs frames until no request of either client is open, then drops the armed timers.
  void quiet() {
    ASSERT_TRUE(until([&] {
      for (auto* list : {&mm->Pending, &mm->Requests, &battle->Pending, &battle->Requests})
        for (auto& r : *list)
          if (!r->Done) return false;
      return true;
    }));
    Clock::clear();
  }
  bool paced = false;
  PlayerData* data = nullptr;
  std::shared_ptr<mmAPI> mm;
  std::shared_ptr<battleAPI> battle;
  std::optional<rdtest::ScriptedServer> server;
  Band seen;
};

TEST_F(Replies, OddStatusRepliesAreRefusedAndPollingGoesOn) {
  server.emplace();
  mm->AppUrl = server->url("/");
  server->on("/register/", 200, "ok;r1;t1;k1");
  struct Case {
    std::string reply;
    bool heard;
    std::vector<std::string> names;  // as the status callback hears them
  };
  const std::vector<Case> cases = {
      {"ok;1;Alpha,Bravo;3,4;127.0.0.1:1;0", true, {"Alpha", "Bravo"}},
      {"ok;1;;;;", true, {""}},                                         // an empty field: one band without a title
      {"ok;1;Alpha,Bravo;3;127.0.0.1:1;0", true, {"Alpha", "Bravo"}},   // a name without a level
      {"ok;2;Alpha,,Bravo;1,2,3;h:1;0", true, {"Alpha", "", "Bravo"}},  // an empty name
      {"ok;1;Alpha;x;h:1;0", false, {}},                                // a level that is no number
      {"ok;1;Alpha,Bravo;1,2x;h:1;0", false, {}},
      {"ok;one;Alpha;1;h:1;0", false, {}},
      {"ok;1;Alpha;1;h:1", false, {}},  // too short
      {"ok", false, {}},
      {"ok;4;Alpha;1;h:1;0", false, {}},  // an unknown status ends the polling silently
  };
  for (const Case& c : cases) {
    server->on("/status/", 200, c.reply);
    seen.statuses.clear();
    mm->BattleServer = "kept";
    int hits = server->hits("/status/");
    mm->registerBand(7, 1, 2, 2, 80, seen.onStatus(), seen.onStart(), seen.onJoinError());
    ASSERT_TRUE(until([&] { return server->hits("/status/") > hits; })) << c.reply;
    until([] { return false; }, 0.4);  // several seconds of game time
    bool ends = c.reply.starts_with("ok;4");
    if (ends)
      EXPECT_EQ(server->hits("/status/"), hits + 1) << "polling ended";
    else
      EXPECT_GE(server->hits("/status/"), hits + 2) << c.reply << ": asked again";
    EXPECT_EQ(!seen.statuses.empty(), c.heard) << c.reply;
    if (c.heard) {
      EXPECT_EQ(seen.names, c.names) << c.reply;
    }
    if (!c.heard && !ends) {
      EXPECT_EQ(mm->BattleServer, "kept") << c.reply;
    }
    quiet();  // stops the polling chain before the next case
  }
  EXPECT_EQ(data->Cash, 900);
}

TEST_F(Replies, AStartNamingABadBattleServerIsAFailedJoinAndSendsNothing) {
  server.emplace();
  mm->AppUrl = server->url("/");
  server->on("/register/", 200, "ok;r1;t1;k1");
  server->on("/status/", 200, "ok;3;Alpha,Bravo;1,2;evil.example/steal?x=;0");
  mm->registerBand(7, 1, 2, 2, 80, seen.onStatus(), seen.onStart(), seen.onJoinError());
  ASSERT_TRUE(until([&] { return seen.joinError.has_value(); }));
  EXPECT_EQ(*seen.joinError, "");
  EXPECT_TRUE(battle->AppUrl.empty());
  EXPECT_EQ(seen.statuses, std::vector<int>{3});
}

// A band whose title is empty still takes its place: the full tournament starts and the battle is joined.
TEST_F(Replies, AFullTournamentStartsThoughABandHasNoTitle) {
  server.emplace();
  mm->AppUrl = server->url("/");
  std::string host = server->url("").substr(8);
  server->on("/register/", 200, "ok;r1;t1;k1");
  server->on("/status/", 200, "ok;3;Alpha,;1,;" + host + ";0");
  server->on("/join-battle/", 200, "ok;0;;0;-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1;2.5");
  mm->registerBand(-1, 1, 2, 2, 80, seen.onStatus(), seen.onStart(), seen.onJoinError());
  ASSERT_TRUE(until([&] { return seen.opponent.has_value(); }));
  EXPECT_EQ(seen.statuses, std::vector<int>{3});
  EXPECT_EQ(seen.names, (std::vector<std::string>{"Alpha", ""}));
  EXPECT_EQ(*seen.opponent, "");
  EXPECT_FALSE(seen.joinError);
}

TEST_F(Replies, BatchesLeaveASecondApartAndAFailedOneGoesAgainWithTheNewerNotes) {
  server.emplace();
  std::string host = server->url("").substr(8);  // "127.0.0.1:<port>"
  paced = true;
  server->on("/join-battle/", 200, "ok;0;Bravo;3;1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1;2.5");
  battle->Token = "k1";  // as matchmaking hands it over
  battle->joinBattle(host, "t1", "0", seen.onStart(), seen.onJoinError());
  ASSERT_TRUE(until([&] { return seen.opponent.has_value(); }));
  EXPECT_EQ(battle->BattleIdx, "0");
  server->on("/bstatus/", 200, "ok;15;10;1;2;3;4");
  seen.begin();
  battle->notePlayed(12.3456f, 2, 1);
  battle->noteMissed(12.5f, 3);
  battle->longNoteEnded(20.0f, 3, 0.25f);
  float began = eng::Time::time();
  ASSERT_TRUE(until([&] { return seen.score.has_value(); }));
  EXPECT_NEAR(battle->LastMessage - began, 1.0f, 0.05f);
  EXPECT_NE(
      server->lastBody("/bstatus/").find("notes=123456%2C2%2C1%2C0%3A125000%2C3%2C0%2C0%3A200000%2C3%2C1%2C2500%3A"),
      std::string::npos)
      << server->lastBody("/bstatus/");
  EXPECT_EQ(*seen.score, (std::array<int, 6>{15, 10, 1, 2, 3, 4}));
  // Each batch carries the registration's token and its number, the same on every retry.
  auto field = [this](const std::string& path, const std::string& name) {
    std::string body = "&" + server->lastBody(path) + "&";
    size_t at = body.find("&" + name + "=");
    if (at == std::string::npos) return std::string("(none)");
    at += name.size() + 2;
    return body.substr(at, body.find('&', at) - at);
  };
  EXPECT_EQ(field("/bstatus/", "token"), "k1");
  EXPECT_EQ(field("/bstatus/", "batch"), "1");
  // The next batch a second after the last one left; then the service refuses one.
  server->on("/bstatus/", 200, "err;e09;busy");
  battle->notePlayed(21.0f, 1, 2);
  float last = battle->LastMessage;
  int hits = server->hits("/bstatus/");
  ASSERT_TRUE(until([&] { return server->hits("/bstatus/") > hits && battle->SendNotesIn < 50; }));
  EXPECT_NEAR(battle->LastMessage - last, 1.0f, 0.05f);
  EXPECT_EQ(field("/bstatus/", "batch"), "2");
  battle->notePlayed(22.0f, 4, 3);
  server->on("/bstatus/", 200, "ok;25;17;0;0;0;0");
  ASSERT_TRUE(until([&] { return (*seen.score)[0] == 25; }));
  EXPECT_NE(server->lastBody("/bstatus/").find("210000%2C1%2C2%2C0%3A220000%2C4%2C3%2C0%3A"), std::string::npos)
      << server->lastBody("/bstatus/");
  EXPECT_EQ(field("/bstatus/", "batch"), "2");
  EXPECT_TRUE(battle->snotes.empty());
  // A note judged after the last batch stays unsent: the next battle's first batch carries only its own.
  battle->notePlayed(23.0f, 2, 1);
  server->on("/tstatus/", 200, "ok;Alpha,Bravo,25,17,Alpha");
  seen.end();
  ASSERT_TRUE(until([&] { return seen.results.has_value(); }));
  EXPECT_EQ(field("/tstatus/", "token"), "k1");
  EXPECT_EQ(field("/tstatus/", "round"), "1");
  seen.score.reset();
  seen.begin();
  battle->notePlayed(1.5f, 1, 2);
  ASSERT_TRUE(until([&] { return seen.score.has_value(); }));
  std::string body = server->lastBody("/bstatus/");
  EXPECT_EQ(body.substr(std::min(body.find("notes="), body.size())), "notes=15000%2C1%2C2%2C0%3A") << body;
  EXPECT_EQ(field("/bstatus/", "batch"), "1");
}

TEST_F(Replies, ResultsWaitForEveryWinnerAndBadRecordsAreSkipped) {
  server.emplace();
  battle->joinBattle(server->url("").substr(8), "t1", "0", seen.onStart(), seen.onJoinError());
  struct Case {
    std::string reply;
    std::vector<std::string> winners;  // of the records delivered
  };
  const std::vector<Case> cases = {
      {"ok;Alpha,Bravo,100,90,Alpha:Charlie,Delta,5,7,Delta", {"Alpha", "Delta"}},
      {"ok;", {}},
      {"ok;Alpha,Bravo,100,90,Alpha:Charlie,Delta,x,7,Delta:junk:,,,,,:A,B,1,2,B", {"Alpha", "B"}},
  };
  for (const Case& c : cases) {
    server->on("/tstatus/", 200, c.reply);
    seen.results.reset();
    seen.end();
    ASSERT_TRUE(until([&] { return seen.results.has_value(); })) << c.reply;
    std::vector<std::string> winners;
    for (auto& r : *seen.results) winners.push_back(r.winner);
    EXPECT_EQ(winners, c.winners) << c.reply;
  }
  // An undecided battle: asked again a second later, and nothing delivered meanwhile.
  server->on("/tstatus/", 200, "ok;Alpha,Bravo,100,90,:Charlie,Delta,5,7,Delta");
  seen.results.reset();
  int hits = server->hits("/tstatus/");
  seen.end();
  ASSERT_TRUE(until([&] { return server->hits("/tstatus/") >= hits + 3; }));
  EXPECT_FALSE(seen.results);
  server->on("/tstatus/", 200, "ok;Alpha,Bravo,100,90,Bravo");
  ASSERT_TRUE(until([&] { return seen.results.has_value(); }));
  // A refusal ends the wait with the service's code.
  server->on("/tstatus/", 200, "err;e01;unknown tournament");
  seen.end();
  ASSERT_TRUE(until([&] { return seen.resultError.has_value(); }));
  EXPECT_EQ(*seen.resultError, "e01");
}

TEST_F(Replies, FuzzedRepliesNeitherCrashNorTouchTheProfile) {
  const std::vector<std::string> tokens = {
      "ok",  "err", ";",     ";",  ",",          ",",           ":",           ":",
      "0",   "1",   "3",     "-1", "2147483648", "99999999999", "nan",         "inf",
      "1e9", "2.5", "Alpha", "",   "{59}",       "\xff\xfe",    "127.0.0.1:1", "[::1]:2"};
  std::mt19937 rng(20261218);
  auto reply = [&] {
    std::string s = rng() % 4 ? "ok;" : "";
    int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) s += tokens[rng() % tokens.size()];
    return wwwRequest::split(s);
  };
  const std::string profileBefore = data->getSerializedItems();
  // The joins, batches and results are read by the handlers the replies reach; none may throw or crash, and
  // whatever they hand on is what a well-formed reply could carry.
  battle->joinBattle("127.0.0.1:9", "t", "0", seen.onStart(), seen.onJoinError());
  mm->registerBand(1, 1, 2, 1, 50, seen.onStatus(), seen.onStart(), seen.onJoinError());
  seen.begin();
  battle->EndBattle([&](const std::vector<BattleResult>& r) { seen.results = r; });
  for (int i = 0; i < 3000; ++i) {
    auto r = reply();
    switch (i % 5) {
      case 0:
        mm->okRegister(r);
        break;
      case 1:
        mm->okStatus(r);
        break;
      case 2:
        battle->okJoinBattle(r);
        break;
      case 3:
        battle->InBattle = true;
        battle->okBattleStatus(r);
        break;
      case 4:
        battle->okTournamentStatus(r);
        break;
    }
    if (seen.opponent) {
      EXPECT_EQ(seen.oppItems.size(), 15u);
    }
    if (seen.results) {
      for (auto& res : *seen.results) EXPECT_FALSE(res.winner.empty());
    }
    Clock::clear();
  }
  until([] { return false; }, 0.3);  // joins the fuzz started end
  EXPECT_EQ(data->Cash, 900);
  EXPECT_EQ(data->BandTitle, "Alpha");
  EXPECT_EQ(data->Unid, "me");
  EXPECT_EQ(data->getSerializedItems(), profileBefore);
}

// Both clients send every call the same way: its fields in their order, its outcome routed to the client's
// own handler, and nothing routed once the client is gone.
TEST_F(Replies, EachCallSendsItsFieldsInOrderAndAnOutcomeAfterItsClientIsGoneReachesNothing) {
  server.emplace();
  std::string host = server->url("").substr(8);
  mm->AppUrl = server->url("/");
  server->on("/register/", 200, "ok;r1;t1;k1");
  server->on("/status/", 200, "ok;3;Alpha,Bravo;1,2;" + host + ";0");
  server->on("/join-battle/", 200, "ok;0;Bravo;3;1:1:2:1:3:1:4:1:5:1:6:1:7:1:-1;2.5");
  server->on("/bstatus/", 200, "ok;15;10;1;2;3;4");
  server->on("/tstatus/", 200, "ok;Alpha,Bravo,15,10,Alpha");
  auto names = [this](const std::string& path) {
    std::string body = server->lastBody(path), out;
    for (size_t at = 0; at < body.size();) {
      size_t eq = body.find('=', at), amp = body.find('&', at);
      out += body.substr(at, std::min(eq, amp) - at) + " ";
      at = amp == std::string::npos ? body.size() : amp + 1;
    }
    return out;
  };
  mm->registerBand(7, 1, 2, 2, 80, seen.onStatus(), seen.onStart(), seen.onJoinError());
  ASSERT_TRUE(until([&] { return seen.opponent.has_value(); }));
  seen.begin();
  battle->notePlayed(5, 1, 1);
  ASSERT_TRUE(until([&] { return seen.score.has_value(); }));
  seen.end();
  ASSERT_TRUE(until([&] { return seen.results.has_value(); }));
  EXPECT_EQ(names("/register/"), "unid bandname fame song tloc tsize tdiff mscore items ");
  const std::string registered =
      "unid=me&bandname=Alpha&fame=" + std::to_string(data->FameLevel) + "&song=7&tloc=1&tsize=2&tdiff=2&mscore=80&";
  EXPECT_EQ(server->lastBody("/register/").substr(0, registered.size()), registered);
  EXPECT_EQ(server->lastBody("/status/"), "unid=me&tix=r1&tid=t1");
  EXPECT_EQ(names("/join-battle/"), "unid tid tix hitp tap1 tap2 tap3 tap4 ");
  EXPECT_EQ(names("/bstatus/"), "tix tid idx unid token batch notes ");
  EXPECT_EQ(server->lastBody("/tstatus/"), "tix=0&tid=t1&round=1&token=k1");
  quiet();

  // A refused registration reaches the screen through the client; once the client is gone it reaches nothing.
  server->on("/register/", 200, "err;e05;busy", 200);
  for (bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "gone");
    auto client = mmAPI::create(Game::API->Data, nullptr);
    client->AppUrl = server->url("/");
    rdtest::OnlineBand heard;
    client->registerBand(7, 1, 2, 2, 80, heard.onStatus(), heard.onStart(), heard.onJoinError());
    ASSERT_EQ(client->Pending.size(), 1u);
    std::shared_ptr<wwwRequest> call = client->Pending.front();
    if (!kept) client.reset();
    ASSERT_TRUE(until([&] { return call->Done; }));
    EXPECT_EQ(heard.statuses, kept ? std::vector<int>{0} : std::vector<int>{});
  }
}
