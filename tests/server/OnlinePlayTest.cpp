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

// The online services on a hand-driven clock, with a few accounts.
class Online : public ::testing::Test {
 protected:
  int64_t clock = 1'000'000;
  std::map<std::string, std::string> titles = {
      {"u-a", "Alpha"}, {"u-b", "Bravo"}, {"u-c", "Charlie"}, {"u-d", "Delta"}, {"u-bad", "Comma,Band"}};
  rdserver::OnlinePlay play{[this] {
    rdserver::OnlineRules r;
    r.startDelaySeconds = 5;
    r.waitSeconds = 60;
    r.quietSeconds = 30;
    r.nowMs = [this] { return clock; };
    r.bandTitle = [this](const std::string& unid) -> std::optional<std::string> {
      auto it = titles.find(unid);
      if (it == titles.end()) return std::nullopt;
      return it->second;
    };
    return r;
  }()};

  void SetUp() override { play.setBattleServer("127.0.0.1:48446"); }

  Reply call(const std::string& path, const rdserver::OnlinePlay::Form& f) {
    return wwwRequest::split(play.call(path, f));
  }
  Reply reg(const std::string& unid, int tsize = 2, int song = 7, const std::string& fame = "12") {
    return call("register/", {{"unid", unid},
                              {"bandname", "whatever"},
                              {"fame", fame},
                              {"song", std::to_string(song)},
                              {"tloc", "1"},
                              {"tsize", std::to_string(tsize)},
                              {"tdiff", "2"},
                              {"mscore", "80"},
                              {"items", kItems}});
  }
  Reply status(const std::string& unid, const Reply& r) {
    return call("status/", {{"unid", unid}, {"tix", r[1]}, {"tid", r[2]}});
  }
  Reply join(const std::string& unid, const std::string& tid, const std::string& tix, int hitp = 80) {
    return call("join-battle/", {{"unid", unid},
                                 {"tid", tid},
                                 {"tix", tix},
                                 {"hitp", std::to_string(hitp)},
                                 {"tap1", "90"},
                                 {"tap2", "80"},
                                 {"tap3", "70"},
                                 {"tap4", "60"}});
  }
  Reply notes(const std::string& unid, const std::string& tid, const std::string& tix, const std::string& idx,
              const std::string& text) {
    return call("bstatus/", {{"tix", tix}, {"tid", tid}, {"idx", idx}, {"unid", unid}, {"notes", text}});
  }
  Reply results(const std::string& tid, const std::string& tix, int round) {
    return call("tstatus/", {{"tix", tix}, {"tid", tid}, {"round", std::to_string(round)}});
  }

  // A started duel of u-a (index 0) and u-b (index 1); returns the tournament id.
  std::string duel() {
    Reply a = reg("u-a"), b = reg("u-b");
    EXPECT_EQ(status("u-a", a)[1], "3");
    EXPECT_EQ(join("u-a", a[2], "0", 81)[0], "ok");
    EXPECT_EQ(join("u-b", b[2], "1", 79)[0], "ok");
    return a[2];
  }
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
  clock += 59'000;
  EXPECT_EQ(status("u-a", a)[1], "1");
  clock += 1'000;
  EXPECT_EQ(status("u-a", a)[1], "0");
  // The next band starts a tournament of its own.
  EXPECT_NE(reg("u-b")[2], a[2]);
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
  EXPECT_EQ(call("drop/", {})[1], "e02");
  EXPECT_EQ(wwwRequest::split(play.matchmaking("register/", "unid=%zz"))[1], "e02");
  EXPECT_EQ(wwwRequest::split(play.battle("register/", ""))[1], "e02");  // each service answers its own paths only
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

TEST_F(Online, ABatchSentAgainCountsOnlyWhatIsNewAndABadBatchCountsNothing) {
  std::string tid = duel();
  EXPECT_EQ(notes("u-a", tid, "0", "0", "10000,1,1,0:")[1], "15");
  // The reply was lost: the same text comes again with the newer notes behind it.
  EXPECT_EQ(notes("u-a", tid, "0", "0", "10000,1,1,0:20000,2,2,0:")[1], "25");
  const std::vector<std::string> bad = {
      "1,2,3", "1,2,3,0", "1,2,3,0:x", "-1,2,1,0:", "1,9,1,0:", "1,2,7,0:", "1,2,2,40:", "1;2:", "1,2,1,0:1,2,1,0"};
  for (const std::string& text : bad) EXPECT_EQ(notes("u-a", tid, "0", "0", text)[1], "e02") << text;
  EXPECT_EQ(notes("u-a", tid, "0", "0", "")[1], "25");
  // Somebody else's battle, or another index, is refused.
  EXPECT_EQ(notes("u-b", tid, "0", "0", "")[1], "e01");
  EXPECT_EQ(notes("u-a", tid, "0", "1", "")[1], "e03");
  EXPECT_EQ(notes("u-a", "feed", "0", "0", "")[1], "e01");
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
