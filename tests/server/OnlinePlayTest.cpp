#include "server/online/OnlinePlay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "services/wwwRequest.h"
#include "tests/server/GamePost.h"
#include "tests/support/Fixtures.h"

namespace {

using Reply = std::vector<std::string>;
const std::string kItems = "3:2:5:1:7:4:10:2:11:1:12:3:13:1:-1";

// What the test songs hold at difficulty 2: songs 7 to 11 (7 is the duels' song, location 1 plays them in its
// tournament), each a minute long with 100 notes, 5 of them held for 5 s in all.
rdserver::SongBook testSongs() {
  rdserver::SongBook book;
  for (int id = 7; id <= 11; ++id) book.addSong(id, 2, {60, 100, 5, 50000});
  book.addTour(1, {7, 8, 9, 10, 11});
  return book;
}

// The online services on a hand-driven clock, with a few accounts.
class Online : public ::testing::Test {
 protected:
  int64_t clock = 1'000'000;
  std::map<std::string, std::string> titles = {
      {"u-a", "Alpha"}, {"u-b", "Bravo"}, {"u-c", "Charlie"}, {"u-d", "Delta"}, {"u-bad", "Comma,Band"}};
  std::map<std::string, std::string> tokens;   // by account, from its latest registration
  std::map<std::string, std::string> tokenOf;  // by "tid/tix", from the joins
  std::map<std::string, int> batches;          // by account: the number of its last batch
  rdserver::SongBook book = testSongs();
  // Duels and tournaments start alike here but where a test says otherwise (`withBracketLead`).
  rdserver::OnlineRules rules(double bracket = 0, double nextRound = 0) {
    rdserver::OnlineRules r;
    r.startDelaySeconds = 5;
    r.bracketSeconds = bracket;
    r.nextRoundSeconds = nextRound;
    r.waitSeconds = 60;
    r.quietSeconds = 30;
    r.lateSeconds = 30;
    r.keepSeconds = 600;
    r.songs = &book;
    r.nowMs = [this] { return clock; };
    r.bandTitle = [this](const std::string& unid) -> std::optional<std::string> {
      auto it = titles.find(unid);
      if (it == titles.end()) return std::nullopt;
      return it->second;
    };
    return r;
  }
  std::unique_ptr<rdserver::OnlinePlay> served = std::make_unique<rdserver::OnlinePlay>(rules());
  rdserver::OnlinePlay& play() { return *served; }
  // A fresh service, nothing registered.
  void restart(double bracket = 0, double nextRound = 0) {
    served = std::make_unique<rdserver::OnlinePlay>(rules(bracket, nextRound));
    SetUp();
  }
  void withBracketLead(double bracket, double nextRound) { restart(bracket, nextRound); }

  void SetUp() override { play().setBattleServer("127.0.0.1:48446"); }

  Reply call(const std::string& path, const rdserver::OnlinePlay::Form& f) {
    return wwwRequest::split(play().call(path, f));
  }
  Reply reg(const std::string& unid, int tsize = 2, int song = 7, const std::string& fame = "12") {
    Reply r = call("register/", {{"unid", unid},
                                 {"bandname", "whatever"},
                                 {"fame", fame},
                                 {"song", std::to_string(song)},
                                 {"tloc", "1"},
                                 {"tsize", std::to_string(tsize)},
                                 {"tdiff", "2"},
                                 {"mscore", "80"},
                                 {"items", kItems}});
    if (r.size() == 4) tokens[unid] = r[3];
    return r;
  }
  Reply status(const std::string& unid, const Reply& r) {
    return call("status/", {{"unid", unid}, {"tix", r[1]}, {"tid", r[2]}});
  }
  Reply join(const std::string& unid, const std::string& tid, const std::string& tix, int hitp = 80) {
    tokenOf[tid + "/" + tix] = tokens[unid];
    return call("join-battle/", {{"unid", unid},
                                 {"tid", tid},
                                 {"tix", tix},
                                 {"hitp", std::to_string(hitp)},
                                 {"tap1", "90"},
                                 {"tap2", "80"},
                                 {"tap3", "70"},
                                 {"tap4", "60"}});
  }
  // A batch under the account's next number, or under the number given.
  Reply notes(const std::string& unid, const std::string& tid, const std::string& tix, const std::string& idx,
              const std::string& text, int batch = 0) {
    if (batch == 0) batch = ++batches[unid];
    return call("bstatus/", {{"tix", tix},
                             {"tid", tid},
                             {"idx", idx},
                             {"unid", unid},
                             {"token", tokens[unid]},
                             {"batch", std::to_string(batch)},
                             {"notes", text}});
  }
  Reply results(const std::string& tid, const std::string& tix, int round) {
    return call("tstatus/",
                {{"tix", tix}, {"tid", tid}, {"round", std::to_string(round)}, {"token", tokenOf[tid + "/" + tix]}});
  }

  // A started duel of u-a (index 0) and u-b (index 1); returns the tournament id.
  std::string duel() {
    batches.clear();
    Reply a = reg("u-a"), b = reg("u-b");
    EXPECT_EQ(status("u-a", a)[1], "3");
    EXPECT_EQ(join("u-a", a[2], "0", 81)[0], "ok");
    EXPECT_EQ(join("u-b", b[2], "1", 79)[0], "ok");
    return a[2];
  }
  // A started tournament of four, u-a to u-d at indexes 0 to 3, each joined to its first battle.
  std::string tournamentOfFour() {
    batches.clear();
    std::string tid;
    for (const char* u : {"u-a", "u-b", "u-c", "u-d"}) tid = reg(u, 4, -1)[2];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(join(kBands[i], tid, std::to_string(i))[0], "ok");
    return tid;
  }
  static constexpr const char* kBands[4] = {"u-a", "u-b", "u-c", "u-d"};
};

}  // namespace

TEST_F(Online, BandsWaitUntilTheirTournamentIsFullAndThenLearnTheBattleServerAndTheirIndex) {
  Reply a = reg("u-a", 4, -1, "3");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0], "ok");
  EXPECT_EQ(status("u-a", a), (Reply{"ok", "1", "Alpha", "3", "127.0.0.1:48446", "0"}));
  // Another song, size or difficulty waits apart.
  Reply other = reg("u-d", 2, -1);
  EXPECT_NE(other[2], a[2]);
  Reply b = reg("u-b", 4, -1, "5");
  EXPECT_EQ(b[2], a[2]);
  EXPECT_EQ(status("u-b", b)[1], "1");
  // A band that registers again waits once, in the tournament of its newest registration.
  Reply again = reg("u-b", 4, -1, "5");
  EXPECT_EQ(status("u-b", b)[0], "err");
  EXPECT_EQ(status("u-b", again), (Reply{"ok", "1", "Alpha,Bravo", "3,5", "127.0.0.1:48446", "1"}));
  reg("u-c", 4, -1, "0");
  Reply d = reg("u-d", 4, -1, "9");
  EXPECT_EQ(status("u-d", other)[0], "err");  // its duel registration was replaced
  EXPECT_EQ(status("u-a", a), (Reply{"ok", "3", "Alpha,Bravo,Charlie,Delta", "3,5,0,9", "127.0.0.1:48446", "0"}));
  EXPECT_EQ(status("u-d", d)[5], "3");
  // Somebody else's registration index is not a way in.
  EXPECT_EQ(status("u-c", a)[1], "e01");
}

TEST_F(Online, ARegistrationNobodyJoinsEndsWithStatusZero) {
  Reply a = reg("u-a");
  for (int second = 1; second < 60; ++second) {  // its game asks every second
    clock += 1'000;
    ASSERT_EQ(status("u-a", a)[1], "1") << second;
  }
  clock += 1'000;
  EXPECT_EQ(status("u-a", a)[1], "0");
  // The next band starts a tournament of its own.
  EXPECT_NE(reg("u-b")[2], a[2]);
}

// A game closed while it waits asks no more: 10 s after its last ask (or its registration) the registration is
// dropped, and a band that comes later waits for somebody else instead of playing against nobody.
TEST_F(Online, ARegistrationWhoseGameStoppedAskingIsNeverPaired) {
  struct Case {
    const char* name;
    int asks;          // once a second from the registration
    int64_t silentMs;  // from the last ask to the next band's registration
    bool paired;
  };
  const std::vector<Case> cases = {
      {"asks every second for half a minute", 30, 1'000, true},
      {"silent from its registration, just under the limit", 0, 9'999, true},
      {"silent from its registration", 0, 10'000, false},
      {"asked for a while, then silent", 5, 10'000, false},
  };
  for (const Case& c : cases) {
    restart();
    Reply a = reg("u-a");
    for (int i = 0; i < c.asks; ++i) {
      clock += 1'000;
      ASSERT_EQ(status("u-a", a)[1], "1") << c.name;
    }
    clock += c.silentMs;
    Reply b = reg("u-b");
    EXPECT_EQ(b[2] == a[2], c.paired) << c.name;
    Reply st = status("u-b", b);
    ASSERT_EQ(st.size(), 6u) << c.name;
    EXPECT_EQ(st[1] + " " + st[2], c.paired ? "3 Alpha,Bravo" : "1 Bravo") << c.name;
    // A game that comes back after all is refused, which its client shows as online play stopped.
    EXPECT_EQ(status("u-a", a)[c.paired ? 1 : 0], c.paired ? "3" : "err") << c.name;
  }
}

// Nor is such a registration placed in a tournament's bracket: the bands still asking wait on for another.
TEST_F(Online, ATournamentFillsOnlyWithBandsWhoseGamesStillAsk) {
  titles["u-e"] = "Echo";
  Reply a = reg("u-a", 4, -1), b = reg("u-b", 4, -1), c = reg("u-c", 4, -1);
  for (int second = 1; second <= 10; ++second) {  // Bravo's game was closed
    clock += 1'000;
    status("u-a", a);
    status("u-c", c);
  }
  reg("u-d", 4, -1);
  EXPECT_EQ(status("u-a", a), (Reply{"ok", "1", "Alpha,Charlie,Delta", "12,12,12", "127.0.0.1:48446", "0"}));
  EXPECT_EQ(status("u-b", b)[0], "err");
  reg("u-e", 4, -1);
  EXPECT_EQ(status("u-c", c), (Reply{"ok", "3", "Alpha,Charlie,Delta,Echo", "12,12,12,12", "127.0.0.1:48446", "1"}));
}

TEST_F(Online, RegistrationsAndCallsWithBadFieldsAreRefused) {
  struct Case {
    std::string field, value, code;
  };
  const std::vector<Case> cases = {
      {"unid", "nobody", "e01"},      {"unid", "u-bad", "e02"},  // a title that cannot be listed
      {"tsize", "3", "e02"},          {"tsize", "16", "e02"},
      {"fame", "x", "e02"},           {"song", "", "e02"},
      {"items", "1:2:3", "e02"},      {"items", kItems + ":4", "e02"},
      {"items", "a" + kItems, "e02"}, {"tdiff", "2.5", "e02"},
      {"song", "3", "e02"},   // a song the service does not know
      {"tdiff", "3", "e02"},  // nor at that difficulty
  };
  for (const Case& c : cases) {
    rdserver::OnlinePlay::Form f = {{"unid", "u-a"}, {"bandname", "x"}, {"fame", "1"},
                                    {"song", "7"},   {"tloc", "1"},     {"tsize", "2"},
                                    {"tdiff", "2"},  {"mscore", "80"},  {"items", kItems}};
    for (auto& [k, v] : f)
      if (k == c.field) v = c.value;
    Reply r = call("register/", f);
    ASSERT_GE(r.size(), 2u) << c.field << "=" << c.value;
    EXPECT_EQ(r[0] + r[1], "err" + c.code) << c.field << "=" << c.value;
  }
  // A tournament of a location without songs.
  EXPECT_EQ(call("register/", {{"unid", "u-a"},
                               {"bandname", "x"},
                               {"fame", "1"},
                               {"song", "-1"},
                               {"tloc", "2"},
                               {"tsize", "4"},
                               {"tdiff", "2"},
                               {"mscore", "80"},
                               {"items", kItems}})[1],
            "e02");
  EXPECT_EQ(call("drop/", {})[1], "e02");
  EXPECT_EQ(wwwRequest::split(play().matchmaking("register/", "unid=%zz"))[1], "e02");
  EXPECT_EQ(wwwRequest::split(play().battle("register/", ""))[1], "e02");  // each service answers its own paths only
}

TEST_F(Online, TheJoinNamesTheOpponentAndTheTimeToTheStart) {
  Reply a = reg("u-a"), b = reg("u-b", 2, 7, "44");
  clock += 1'500;
  EXPECT_EQ(join("u-a", a[2], "0"), (Reply{"ok", "0", "Bravo", "44", kItems, "3.500"}));
  clock += 4'000;
  EXPECT_EQ(join("u-b", b[2], "1")[5], "0.000");
  // Only the band at that index may join as it, and only into a tournament that exists.
  EXPECT_EQ(join("u-a", a[2], "1")[1], "e01");
  EXPECT_EQ(join("u-a", a[2], "2")[1], "e01");
  EXPECT_EQ(join("u-a", "0123", "0")[1], "e01");
}

// A tournament's bands count down on the bracket before the versus screen, and before a later round they see
// their victory: its rounds start later than a duel.
TEST_F(Online, ATournamentsRoundsStartLaterThanADuel) {
  withBracketLead(4, 6);
  Reply a = reg("u-a"), b = reg("u-b");
  EXPECT_EQ(join("u-a", a[2], "0")[5], "5.000");
  std::string tid = tournamentOfFour();
  EXPECT_EQ(join("u-a", tid, "0")[5], "9.000");
  for (int i : {0, 2}) notes(kBands[i], tid, std::to_string(i), std::to_string(i / 2), "1,1,1,0:");
  for (int i = 0; i < 4; ++i) results(tid, std::to_string(i), 1);
  EXPECT_EQ(join("u-a", tid, "0")[5], "15.000");
}

TEST_F(Online, NotesAreScoredAndEachSideSeesBoth) {
  std::string tid = duel();
  struct Case {
    std::string text;
    int added;
  };
  // PERFECT 15, Great 10, Good 7, Fair 5, a miss -5, 2 a tenth of a second of a released hold.
  const std::vector<Case> cases = {
      {"", 0},
      {"123456,2,1,0:125000,3,0,0:", 10},
      {"130000,1,2,0:131000,1,3,0:132000,4,4,0:", 22},
      {"200000,3,1,2500:", 4},
  };
  int total = 0;
  for (const Case& c : cases) {
    total += c.added;
    EXPECT_EQ(notes("u-a", tid, "0", "0", c.text), (Reply{"ok", std::to_string(total), "0", "0", "0", "0", "0"}))
        << c.text;
  }
  EXPECT_EQ(notes("u-b", tid, "1", "0", "10000,1,1,0:"),
            (Reply{"ok", "15", std::to_string(total), "0", "0", "0", "0"}));
}

TEST_F(Online, ABadBatchCountsNothingAndABandReportsOnlyInItsOwnBattle) {
  std::string tid = duel();
  EXPECT_EQ(notes("u-a", tid, "0", "0", "10000,1,1,0:")[1], "15");
  const std::vector<std::string> bad = {
      "1,2,3", "1,2,3,0", "1,2,3,0:x", "-1,2,1,0:", "1,9,1,0:", "1,2,7,0:", "1,2,2,40:", "1;2:", "1,2,1,0:1,2,1,0"};
  for (const std::string& text : bad) EXPECT_EQ(notes("u-a", tid, "0", "0", text)[1], "e02") << text;
  EXPECT_EQ(notes("u-a", tid, "0", "0", "")[1], "15");
  // Somebody else's battle, or another index, is refused.
  EXPECT_EQ(notes("u-b", tid, "0", "0", "")[1], "e01");
  EXPECT_EQ(notes("u-a", tid, "0", "1", "")[1], "e03");
  EXPECT_EQ(notes("u-a", "feed", "0", "0", "")[1], "e01");
  // A batch without its number is refused.
  EXPECT_EQ(call("bstatus/", {{"tix", "0"},
                              {"tid", tid},
                              {"idx", "0"},
                              {"unid", "u-a"},
                              {"token", tokens["u-a"]},
                              {"notes", "1,1,1,0:"}})[1],
            "e02");
}

// A batch whose reply was lost goes again under its number with the newer notes behind it; a delayed or repeated
// request may come at any time after.
TEST_F(Online, EveryNoteCountsOnceWhateverTheOrderOfTheRetries) {
  const std::string X = "10000,1,1,0:", Y = "20000,2,2,0:", Z = "30000,3,3,0:";  // 15, 10 and 7 points
  const std::string Xother = "10000,1,4,0:", Yother = "20000,2,0,0:";            // as long as X and Y
  struct Send {
    int batch;
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Send> sends;
    int score;
  };
  const std::vector<Case> cases = {
      {"in order", {{1, X}, {2, Y}, {3, Z}}, 32},
      {"X, Y, X again", {{1, X}, {2, Y}, {1, X}}, 25},
      {"a retry with the newer notes behind", {{1, X}, {1, X + Y}, {2, Z}}, 32},
      {"the retry first, its first attempt late", {{1, X + Y}, {1, X}, {2, Z}}, 32},
      {"the retry twice", {{1, X}, {1, X + Y}, {1, X + Y}}, 25},
      {"old batches after newer ones", {{1, X}, {2, Y}, {3, Z}, {2, Y}, {1, X}, {3, Z}}, 32},
      {"an old number with a longer text", {{1, X}, {2, Y}, {1, X + Z}}, 25},
      {"another text under a counted number", {{1, X}, {1, Y}}, 15},
      {"the same batch again", {{1, X + Y}, {1, X + Y}}, 25},
      {"a retry of a retry", {{1, X}, {1, X + Y}, {1, X + Y + Z}}, 32},
      // As long as the counted text but not the same: the notes behind it are not taken for newer ones.
      {"another text of the counted length before newer notes", {{1, X}, {1, Xother + Y}}, 15},
      {"a retry that changes its middle", {{1, X + Y}, {1, X + Yother + Z}}, 25},
  };
  for (const Case& c : cases) {
    std::string tid = duel();
    Reply last;
    for (const Send& send : c.sends) last = notes("u-a", tid, "0", "0", send.text, send.batch);
    ASSERT_EQ(last.size(), 7u) << c.name;
    EXPECT_EQ(last[1], std::to_string(c.score)) << c.name;
    EXPECT_EQ(notes("u-b", tid, "1", "0", "")[2], std::to_string(c.score)) << c.name << ": as the opponent sees it";
  }
}

// The test song holds 100 notes, 5 of them held for 5 s in all, over a minute: 100 hits, 5 released holds
// worth at most 7.5 s (5 s and half a second each), 100 + 600 misses.
TEST_F(Online, ABandCountsNoMoreThanItsSongCanHold) {
  auto many = [](const std::string& record, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += record;
    return s;
  };
  struct Case {
    const char* name;
    std::vector<std::string> batches;
    int64_t score;
  };
  const std::vector<Case> cases = {
      {"one batch of 8,000 PERFECTs", {many("1,1,1,0:", 8000)}, 100 * 15},
      {"thirteen such batches", std::vector<std::string>(13, many("1,1,1,0:", 8000)), 100 * 15},
      {"a hold of an hour", {"1,1,1,36000000:"}, 2 * 75},
      {"six holds of two seconds", {many("1,1,1,20000:", 6)}, 2 * 75},
      {"a thousand misses", {many("1,1,0,0:", 1000)}, -5 * 700},
      {"hits, holds and misses together", {many("1,1,2,0:", 150) + many("1,2,1,5000:", 9) + "1,3,0,0:"}, 1000 + 50 - 5},
  };
  for (const Case& c : cases) {
    std::string tid = duel();
    Reply last;
    for (const std::string& b : c.batches) last = notes("u-a", tid, "0", "0", b);
    ASSERT_EQ(last.size(), 7u) << c.name;
    EXPECT_EQ(last[1], std::to_string(c.score)) << c.name;
    notes("u-b", tid, "1", "0", "1,1,4,0:");
    results(tid, "1", 1);
    Reply r = results(tid, "0", 1);
    ASSERT_EQ(r.size(), 2u) << c.name;
    EXPECT_EQ(r[1], "Alpha,Bravo," + std::to_string(c.score) + ",5," + (c.score > 5 ? "Alpha" : "Bravo")) << c.name;
  }
}

// Only the band at an index, holding its registration's token, reports or ends that index's battle.
TEST_F(Online, NoBandReportsOrEndsTheBattleOfAnother) {
  std::string tid = duel();
  struct Case {
    const char* name;
    std::string path, unid, token;
  };
  const std::vector<Case> cases = {
      {"notes as index 0 with Bravo's token", "bstatus/", "u-a", tokens["u-b"]},
      {"notes as index 0 with Bravo's account", "bstatus/", "u-b", tokens["u-a"]},
      {"notes as index 0 without a token", "bstatus/", "u-a", ""},
      {"the end of index 0 with Bravo's token", "tstatus/", "", tokens["u-b"]},
      {"the end of index 0 without a token", "tstatus/", "", ""},
  };
  for (const Case& c : cases) {
    rdserver::OnlinePlay::Form f = {{"tix", "0"},   {"tid", tid},          {"idx", "0"},
                                    {"batch", "9"}, {"notes", "1,1,1,0:"}, {"round", "1"}};
    if (!c.unid.empty()) f.emplace_back("unid", c.unid);
    if (!c.token.empty()) f.emplace_back("token", c.token);
    Reply r = call(c.path, f);
    ASSERT_GE(r.size(), 2u) << c.name;
    EXPECT_EQ(r[0], "err") << c.name;
    EXPECT_NE(r[1], "") << c.name;
  }
  // Alpha's battle runs on: its notes count, and it is decided only when Alpha ends it.
  EXPECT_EQ(notes("u-b", tid, "1", "0", "1,1,4,0:")[2], "0");
  EXPECT_EQ(notes("u-a", tid, "0", "0", "1,1,1,0:")[1], "15");
  EXPECT_EQ(results(tid, "1", 1), (Reply{"ok", "Alpha,Bravo,15,5,"}));
  EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,15,5,Alpha"}));
}

TEST_F(Online, ABattleIsDecidedOnceBothSidesHaveFinished) {
  struct Case {
    const char* name;
    std::string notesA, notesB;
    std::string winner;
  };
  const std::vector<Case> cases = {
      {"higher score", "1,1,1,0:", "1,1,2,0:", "Alpha"},
      {"lower score", "1,1,0,0:", "1,1,4,0:", "Bravo"},
      {"tie to the more precise", "1,1,1,0:", "1,1,1,0:", "Alpha"},
  };
  for (const Case& c : cases) {
    std::string tid = duel();
    notes("u-a", tid, "0", "0", c.notesA);
    notes("u-b", tid, "1", "0", c.notesB);
    Reply first = results(tid, "0", 1);
    ASSERT_EQ(first.size(), 2u) << c.name;
    EXPECT_EQ(first[1].substr(first[1].size() - 1), ",") << c.name << ": undecided while Bravo plays";
    Reply both = results(tid, "1", 1);
    ASSERT_EQ(both.size(), 2u) << c.name;
    EXPECT_EQ(both[1].substr(both[1].rfind(',') + 1), c.winner) << c.name;
    EXPECT_EQ(results(tid, "0", 1), both) << c.name;
    // Notes after the end change nothing.
    std::string before = notes("u-a", tid, "0", "0", "")[1];
    EXPECT_EQ(notes("u-a", tid, "0", "0", "9,1,1,0:")[1], before) << c.name;
  }
}

TEST_F(Online, AnOpponentSilentAfterTheOtherHasFinishedLosesTheBattle) {
  std::string tid = duel();
  clock += 5'000;  // the start
  notes("u-a", tid, "0", "0", "1,1,0,0:");
  notes("u-b", tid, "1", "0", "1,1,1,0:");
  EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,-5,15,"}));
  clock += 29'000;
  EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,-5,15,"}));
  clock += 1'000;
  EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,-5,15,Alpha"}));
}

TEST_F(Online, ATournamentOfFourRunsItsRoundsToTheEnd) {
  std::vector<std::string> unids = {"u-a", "u-b", "u-c", "u-d"};
  std::string tid;
  for (const auto& u : unids) tid = reg(u, 4, -1)[2];
  // Round 1: 0 against 1, 2 against 3; Alpha and Delta win.
  const std::vector<std::string> round1 = {"1,1,1,0:", "1,1,4,0:", "1,1,4,0:", "1,1,2,0:"};
  for (int i = 0; i < 4; ++i) {
    Reply j = join(unids[i], tid, std::to_string(i));
    ASSERT_EQ(j[0], "ok");
    EXPECT_EQ(j[1], std::to_string(i / 2));
    notes(unids[i], tid, std::to_string(i), j[1], round1[i]);
  }
  for (int i = 0; i < 3; ++i) results(tid, std::to_string(i), 1);
  // A winner asks for its next battle before the round is decided.
  EXPECT_EQ(join("u-a", tid, "0")[1], "e06");
  EXPECT_EQ(results(tid, "3", 1), (Reply{"ok", "Alpha,Bravo,15,5,Alpha:Charlie,Delta,5,10,Delta"}));
  // The loser has no next battle; the winners meet in battle 0 of round 2.
  EXPECT_EQ(join("u-b", tid, "1")[1], "e03");
  Reply j = join("u-d", tid, "3");
  EXPECT_EQ(j[1], "0");
  EXPECT_EQ(j[2], "Alpha");
  EXPECT_EQ(results(tid, "0", 3)[1], "e02");
  notes("u-a", tid, "0", "0", "1,1,2,0:");
  notes("u-d", tid, "3", "0", "1,1,1,0:");
  results(tid, "0", 2);
  EXPECT_EQ(results(tid, "3", 2), (Reply{"ok", "Alpha,Delta,10,15,Delta"}));
  // The tournament is over: nobody has another battle.
  EXPECT_EQ(join("u-d", tid, "3")[1], "e03");
  EXPECT_EQ(results(tid, "1", 1)[1], "Alpha,Bravo,15,5,Alpha:Charlie,Delta,5,10,Delta");
}

// A duel's song ends 5 s (the start) + 4 s (the count-in) + 60 s after the pairing; a side not finished 30 s
// after that has lost.
TEST_F(Online, EveryBattleEndsThoughItsBandsFallSilent) {
  struct Case {
    const char* name;
    bool alphaFinishes, alphaKeepsSending, bravoKeepsSending;
    std::string winner;
  };
  const std::vector<Case> cases = {
      {"neither finishes nor sends", false, false, false, "_"},
      {"both send empty batches and never finish", false, true, true, "_"},
      {"Bravo sends empty batches and never finishes", true, false, true, "Alpha"},
  };
  for (const Case& c : cases) {
    std::string tid = duel();
    notes("u-b", tid, "1", "0", "1,1,1,0:");
    if (c.alphaFinishes) {
      EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,0,15,"})) << c.name;
    }
    for (int second = 1; second < 99; ++second) {
      clock += 1000;
      if (c.alphaKeepsSending) notes("u-a", tid, "0", "0", "");
      if (c.bravoKeepsSending) notes("u-b", tid, "1", "0", "");
      if (c.alphaFinishes && second % 10 == 0) {
        EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,0,15,"})) << c.name << " at " << second;
      }
    }
    clock += 1000;
    // Whoever asks after the end, even one of the silent bands, learns how it ended.
    Reply r = results(tid, c.alphaFinishes ? "0" : "1", 1);
    EXPECT_EQ(r, (Reply{"ok", "Alpha,Bravo,0,15," + c.winner})) << c.name;
    EXPECT_EQ(results(tid, "0", 1), r) << c.name;
    EXPECT_EQ(notes("u-b", tid, "1", "0", "1,1,1,0:")[1], "15") << c.name << ": nothing counts after the end";
  }
}

// In a tournament of four, Alpha and Bravo fall silent in round 1: their battle closes with no winner, and
// Delta, who beat Charlie, plays the final alone and wins the tournament by finishing its song.
TEST_F(Online, ARoundWithASilentBattleClosesAndTheBracketGoesOn) {
  std::string tid = tournamentOfFour();
  notes("u-c", tid, "2", "1", "1,1,4,0:");
  notes("u-d", tid, "3", "1", "1,1,1,0:");
  results(tid, "2", 1);
  EXPECT_EQ(results(tid, "3", 1), (Reply{"ok", "Alpha,Bravo,0,0,:Charlie,Delta,5,15,Delta"}));
  EXPECT_EQ(join("u-d", tid, "3")[1], "e06");
  clock += 99'000;
  EXPECT_EQ(results(tid, "3", 1), (Reply{"ok", "Alpha,Bravo,0,0,_:Charlie,Delta,5,15,Delta"}));
  for (const char* u : {"u-a", "u-b", "u-c"})
    EXPECT_EQ(join(u, tid, std::to_string(u[2] - 'a'))[1], "e03") << u << " is out";
  Reply j = join("u-d", tid, "3");
  EXPECT_EQ(j, (Reply{"ok", "0", "", "0", "-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1", "5.000"}));
  EXPECT_EQ(notes("u-d", tid, "3", "0", "1,1,2,0:"), (Reply{"ok", "10", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(results(tid, "3", 2), (Reply{"ok", "Delta,,10,0,Delta"}));
  EXPECT_EQ(join("u-d", tid, "3")[1], "e03");  // the tournament is over
}

// A round where every band fell silent leaves nobody, and the tournament ends; so does a final that the band
// left alone never plays.
TEST_F(Online, ATournamentEndsWhenNobodyIsLeftInIt) {
  std::string tid = tournamentOfFour();
  clock += 99'000;
  EXPECT_EQ(results(tid, "0", 1), (Reply{"ok", "Alpha,Bravo,0,0,_:Charlie,Delta,0,0,_"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(join(kBands[i], tid, std::to_string(i))[1], "e03");
  EXPECT_EQ(results(tid, "0", 2)[1], "e02");

  tid = tournamentOfFour();
  notes("u-d", tid, "3", "1", "1,1,1,0:");
  results(tid, "3", 1);
  clock += 99'000;
  EXPECT_EQ(results(tid, "3", 1), (Reply{"ok", "Alpha,Bravo,0,0,_:Charlie,Delta,0,15,Delta"}));
  EXPECT_EQ(join("u-d", tid, "3")[2], "");  // the final against nobody, which Delta never plays
  // Charlie, out, looks on.
  clock += 60'000;
  EXPECT_EQ(results(tid, "2", 2), (Reply{"ok", "Delta,,0,0,"})) << "not over before its song";
  clock += 39'000;
  EXPECT_EQ(results(tid, "2", 2), (Reply{"ok", "Delta,,0,0,_"}));
  EXPECT_EQ(join("u-d", tid, "3")[1], "e03");
}

// What is over, or what nobody asks about any more, is forgotten after a while.
TEST_F(Online, TournamentsOverOrLeftAloneAreForgotten) {
  std::string over = duel();
  notes("u-a", over, "0", "0", "1,1,1,0:");
  results(over, "0", 1);
  results(over, "1", 1);
  Reply waiting = reg("u-c", 4, -1);  // never filled: status 0 after a minute
  std::string abandoned = duel();     // started, and then nobody calls
  EXPECT_EQ(play().tournamentsHeld(), 3u);
  clock += 60'000;
  EXPECT_EQ(status("u-c", waiting)[1], "0");
  clock += 600'000;
  EXPECT_EQ(results(over, "0", 1)[1], "e01");
  EXPECT_EQ(status("u-c", waiting)[1], "e01");
  EXPECT_EQ(play().tournamentsHeld(), 1u);  // the abandoned duel's song has not ended a keep's time ago yet
  clock += 99'000;
  EXPECT_EQ(results(abandoned, "0", 1)[1], "e01");
  EXPECT_EQ(play().tournamentsHeld(), 0u);
}
