/*
 * Drives the account service through its two entry points: call, which takes decoded form fields,
 * and handle, which takes a raw form body. Replies are fields joined by semicolons, starting with
 * ok, or with err and a code, and the tests check them by position. The fixture gives each test
 * its own folder and a clock that moves when the test says so, so rate limits and expiry need no
 * waiting. A typical test creates an account, changes it and reads the stored values back through
 * login.
 */
#include "server/AccountService.h"

#include "server/Sql.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

using rdserver::AccountRules;
using rdserver::AccountService;
using Fields = std::vector<std::string>;

namespace {

// Keeps empty fields: "a;;b" gives three, and an empty string gives one empty field, so the result
// has at least one element.
Fields split(const std::string& s) {
  Fields out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(';', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

using rdtest::lastCode;

// A service on a fresh folder with a clock the test moves.
class AccountServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  // Starts the service, or restarts it on the same folder when called again. The old service is
  // released first, so two never hold the folder's database at once. Rules passed in get the test
  // clock in place of their own.
  void open(AccountRules rules = {}) {
    svc.reset();
    // Captures the fixture and not the time, so a later change of clock is seen by the running
    // service.
    rules.now = [this] { return clock; };
    // The folder is made once and then reused, which is what lets data survive a second open. The
    // object's address is part of its name.
    if (dir.empty()) dir = rdtest::tempDir("accounts-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    svc = std::make_unique<AccountService>(dir, rules);
  }
  Fields call(const std::string& path, const AccountService::Form& f = {}) { return split(svc->call(path, f)); }
  void expectErr(const Fields& r, const std::string& code) {
    // An error reply has at least err, a code and a message. A failed ASSERT leaves only this
    // helper, before the indexing; the calling test goes on.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0], "err");
    EXPECT_EQ(r[1], code);
  }
  // Returns field 4 of the reply, the account id that the other calls take as unid.
  std::string create() {
    Fields r = call("create_account/", {{"gameversion", "122"}});
    EXPECT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], "ok");
    return r[4];
  }
  Fields login(const std::string& unid) { return call("login/", {{"unid", unid}, {"platform", "android"}}); }

  // In seconds, the unit of the TTL and window rules. It stands still unless a test adds to it.
  int64_t clock = 1'700'000'000;
  std::string dir;
  std::unique_ptr<AccountService> svc;
};

// Accepts lower-case digits only, and an empty string passes, so the length is checked separately.
bool isHex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

}  // namespace

TEST_F(AccountServiceTest, CreateAccountGivesALongRandomIdAndItsOwnTitle) {
  Fields a = call("create_account/", {{"gameversion", "122"}});
  Fields b = call("create_account/", {{"gameversion", "122"}});
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[4].size(), 32u);
  EXPECT_TRUE(isHex(a[4]));
  EXPECT_NE(a[4], b[4]);
  EXPECT_FALSE(a[5].empty());
  EXPECT_NE(a[5], b[5]);
  // A missing version and one that is not a number get the same code.
  expectErr(call("create_account/", {}), "e02");
  expectErr(call("create_account/", {{"gameversion", "1x"}}), "e02");
}

TEST_F(AccountServiceTest, LoginCarriesTheVersionRuleAndTheDefaultsOfANewAccount) {
  AccountRules rules;
  rules.latestVersion = "1.3";
  rules.requiredVersion = "1.0";
  rules.storeUrl = "market://details?id=test";
  // The rules are fixed when the service is built, so it is reopened before the account is
  // created.
  open(rules);
  std::string unid = call("create_account/", {{"gameversion", "121"}})[4];
  Fields r = login(unid);
  // The reply has 24 fields, so the positions checked here go up to 23.
  ASSERT_EQ(r.size(), 24u);
  EXPECT_EQ(r[0], "ok");
  EXPECT_EQ(r[2], "1.3");
  EXPECT_EQ(r[3], "1.0");
  EXPECT_EQ(r[7], "200");
  EXPECT_EQ(r[8], "0");
  EXPECT_EQ(r[15], "2018|9|24|0|0|0");
  EXPECT_EQ(r[19], "75|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0");
  EXPECT_EQ(r[21], "");
  EXPECT_EQ(r[22], "121");
  EXPECT_EQ(r[23], "market://details?id=test");
  EXPECT_EQ(call("set_game_version/", {{"unid", unid}, {"gameversion", "122"}})[0], "ok");
  EXPECT_EQ(login(unid)[22], "122");
  // The account id itself is never in the login reply.
  for (auto& f : login(unid)) EXPECT_NE(f, unid);
}

TEST_F(AccountServiceTest, AnEmptyUnknownOrMalformedAccountIdIsRefusedOnEveryPath) {
  // One account must exist, so that an id that wrongly matched any row would have something to
  // find.
  create();
  // The calls carry the other fields they need, so that the refusal is about the id.
  const std::vector<std::pair<std::string, AccountService::Form>> calls = {
      {"login/", {{"platform", "android"}}},
      {"set_game_version/", {{"gameversion", "122"}}},
      {"set_date_daily_gift/", {{"datelastgift", "2019|1|2|0|0|0"}}},
      {"set_cash/", {{"cash", "5"}}},
      {"set_fame/", {{"fame", "5"}}},
      {"set_total_points/", {{"totalpoints", "5"}}},
      {"set_equipment/", {{"guitars", "1,1,0"}, {"basses", "1,1,0"}, {"drums", "1,1,0"}}},
      {"set_band_member/", {{"bandmembers", "2?1?0"}}},
      {"set_lucky_charms/", {{"luckycharms", "1|0"}}},
      {"set_quests/", {{"quests", ""}}},
      {"set_won_battles/", {{"nbwonbattles", "1"}, {"nbwinsonmode", "1|0|0|0"}}},
      {"set_nb_won_tours/", {{"nbwontour", "1|0|0|0"}}},
      {"set_precision/", {{"precision", "75|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0"}}},
      {"set_band_name/", {{"bname", "Fresh"}}},
      {"set_email/", {{"email", "a@b.io"}}},
      {"verify_emailcode_saveEmail/", {{"email", "a@b.io"}, {"emailcode", "123456"}}},
      {"get_top_players/", {}},
      {"get_player_ranking/", {}},
      {"get_battle/",
       {{"fame", "0"},
        {"songid", "1"},
        {"difficulty", "1"},
        {"precision", "70"},
        {"tour", "0"},
        {"tourRound", "1"},
        {"battleIdsExclu", ""},
        {"playerIdsExclu", ""},
        {"version", "1"}}},
      {"increase_visits/", {}},
      {"set_rated_game/", {}},
      {"set_total_offers_refused/", {}},
      {"set_total_offers_accepted/", {}},
      {"set_total_adsuccess/", {}},
      {"set_total_adfailure/", {}},
  };
  // An empty id, one of the right length that belongs to nobody, one with SQL in it, and one that
  // is too short.
  for (const std::string& bad : {std::string(), std::string(32, 'a'), std::string("x' OR '1'='1"), std::string("1")}) {
    // The form is copied for each round, so adding and removing unid does not alter the table
    // above.
    for (auto [path, fields] : calls) {
      SCOPED_TRACE(path + " unid=" + bad);
      fields.insert(fields.begin(), {"unid", bad});
      expectErr(call(path, fields), "e01");
      fields.erase(fields.begin());
      expectErr(call(path, fields), "e01");  // no unid field at all
    }
  }
}

TEST_F(AccountServiceTest, EveryProfileMirrorPathIsHandedBackByTheNextLogin) {
  std::string unid = create();
  struct Case {
    std::string path;
    AccountService::Form fields;
    std::vector<std::pair<size_t, std::string>> login;  // login field and its value
  };
  // One path can fill several login fields: set_equipment is read back from 9, 10 and 11, and
  // set_won_battles from 16 and 18.
  const std::vector<Case> cases = {
      {"set_date_daily_gift/", {{"datelastgift", "2019|10|5|0|0|0"}}, {{15, "2019|10|5|0|0|0"}}},
      {"set_cash/", {{"cash", "1234"}}, {{7, "1234"}}},
      {"set_fame/", {{"fame", "321"}}, {{8, "321"}}},
      {"set_total_points/", {{"totalpoints", "98765"}}, {{20, "98765"}}},
      {"set_equipment/",
       {{"guitars", "1,2,2,3|0,1,0"}, {"basses", "1,1,1,2019,1,2,3,4,5"}, {"drums", "1,1,0"}},
       {{9, "1,2,2,3|0,1,0"}, {10, "1,1,1,2019,1,2,3,4,5"}, {11, "1,1,0"}}},
      {"set_band_member/", {{"bandmembers", "2?1?2?5|0?1?0"}}, {{12, "2?1?2?5|0?1?0"}}},
      {"set_lucky_charms/", {{"luckycharms", "0|2|0|1"}}, {{13, "0|2|0|1"}}},
      {"set_quests/",
       {{"quests", "1,Win 3 duels in Garage,150,3,0,0,-1,-1,0,-1,-1,-1,0,0,0,0"}},
       {{14, "1,Win 3 duels in Garage,150,3,0,0,-1,-1,0,-1,-1,-1,0,0,0,0"}}},
      {"set_won_battles/", {{"nbwonbattles", "7"}, {"nbwinsonmode", "1|2|3|1"}}, {{16, "7"}, {18, "1|2|3|1"}}},
      {"set_nb_won_tours/", {{"nbwontour", "1|0|2|0"}}, {{17, "1|0|2|0"}}},
      {"set_precision/",
       {{"precision", "72.5|75|3|70|70|0|70|70|0|60|60|0|1|2|3|4"}},
       {{19, "72.5|75|3|70|70|0|70|70|0|60|60|0|1|2|3|4"}}},
  };
  for (const Case& c : cases) {
    auto f = c.fields;
    f.insert(f.begin(), {"unid", unid});
    EXPECT_EQ(call(c.path, f), Fields{"ok"}) << c.path;
  }
  // A single login after all the calls also shows that no path overwrote what another had stored.
  Fields r = login(unid);
  ASSERT_EQ(r.size(), 24u);
  for (const Case& c : cases)
    for (auto& [field, value] : c.login) EXPECT_EQ(r[field], value) << c.path;
}

TEST_F(AccountServiceTest, AMalformedMirrorValueIsRefusedAndTheStoredValueKept) {
  std::string unid = create();
  call("set_cash/", {{"unid", unid}, {"cash", "500"}});
  call("set_equipment/", {{"unid", unid}, {"guitars", "1,1,0"}, {"basses", "1,1,0"}, {"drums", "1,1,0"}});
  // The cash values are, in turn, not a number, empty, too large for 32 bits and missing. The
  // equipment calls lack one list or have a malformed one, and the quest text is too long.
  const std::vector<std::pair<std::string, AccountService::Form>> bad = {
      {"set_cash/", {{"cash", "12x"}}},
      {"set_cash/", {{"cash", ""}}},
      {"set_cash/", {{"cash", "99999999999"}}},
      {"set_cash/", {}},
      {"set_equipment/", {{"guitars", "1,1,0"}, {"basses", "1,1,0"}}},
      {"set_equipment/", {{"guitars", "1,1,0"}, {"basses", "1,1,0"}, {"drums", "1:1"}}},
      {"set_quests/", {{"quests", std::string(20000, 'q')}}},
  };
  for (auto [path, fields] : bad) {
    fields.insert(fields.begin(), {"unid", unid});
    expectErr(call(path, fields), "e02");
  }
  // Values with the reply separator or control characters never get past the form decoding.
  for (const char* body : {"cash=1%3B2", "cash=%0A", "cash=%zz", "cash=1&cash=2"})
    EXPECT_EQ(svc->handle("set_cash/", "unid=" + unid + "&" + body).substr(0, 7), "err;e02") << body;
  // The values stored before the refused calls must still be there.
  Fields r = login(unid);
  EXPECT_EQ(r[7], "500");
  EXPECT_EQ(r[9], "1,1,0");
  EXPECT_EQ(r[11], "1,1,0");
  // A quote in a text is stored as given and does not reach the SQL text.
  EXPECT_EQ(call("set_quests/", {{"unid", unid}, {"quests", "x' OR '1'='1"}})[0], "ok");
  EXPECT_EQ(login(unid)[14], "x' OR '1'='1");
}

TEST_F(AccountServiceTest, RenameKeepsTitlesUniqueAndReturnsTheStoredTitle) {
  std::string a = create(), b = create();
  // Blanks at both ends are trimmed, and the reply gives the title as stored, so the caller can
  // show that one.
  EXPECT_EQ(call("set_band_name/", {{"unid", a}, {"bname", "  The{38}Rockers "}}), (Fields{"ok", "The{38}Rockers"}));
  EXPECT_EQ(login(a)[6], "The{38}Rockers");
  EXPECT_EQ(call("set_band_name/", {{"unid", a}, {"bname", "The{38}Rockers"}})[0], "ok");  // its own title again
  // Titles are compared without regard to case.
  expectErr(call("set_band_name/", {{"unid", b}, {"bname", "the{38}rockers"}}), "e03");
  // Commas are refused among others; the player list of get_top_players puts them between the
  // title and the scores.
  for (const std::string& bad :
       std::vector<std::string>{"", "   ", "Rock & Roll", "AC/DC", "a,b", "Guns_N", "it's", std::string(129, 'x')})
    expectErr(call("set_band_name/", {{"unid", b}, {"bname", bad}}), "e02");
  EXPECT_NE(login(b)[6], "the{38}rockers");
}

TEST_F(AccountServiceTest, AnEmailIsLinkedThroughTheCodeInTheOutbox) {
  std::string a = create(), b = create();
  EXPECT_EQ(call("set_email/", {{"unid", a}, {"email", "Ann@Example.com"}}), Fields{"ok"});
  std::string code = lastCode(*svc, "Ann@Example.com");
  ASSERT_EQ(code.size(), 6u);
  // The code is random and could itself be 000000, so the wrong one is chosen to differ from it.
  std::string wrong = code == "000000" ? "111111" : "000000";
  expectErr(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", "Ann@Example.com"}, {"emailcode", wrong}}),
            "e03");
  // Another account cannot use a code that was sent for this one.
  expectErr(call("verify_emailcode_saveEmail/", {{"unid", b}, {"email", "Ann@Example.com"}, {"emailcode", code}}),
            "e03");
  // Asking for a code links nothing; the address appears only after the right code is entered by
  // the account that asked. The two failed tries above do not use that code up.
  EXPECT_EQ(login(a)[21], "");
  EXPECT_EQ(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", "Ann@Example.com"}, {"emailcode", code}}),
            Fields{"ok"});
  EXPECT_EQ(login(a)[21], "Ann@Example.com");
  // The address is stored as typed but compared without regard to case, so this spelling counts as
  // taken.
  expectErr(call("set_email/", {{"unid", b}, {"email", "ann@example.com"}}), "e03");
  expectErr(call("set_email/", {{"unid", b}, {"email", "not-an-address"}}), "e02");
}

TEST_F(AccountServiceTest, AnAccountIsRecoveredByEmailCodeOnce) {
  std::string a = create();
  call("set_cash/", {{"unid", a}, {"cash", "4321"}});
  call("set_email/", {{"unid", a}, {"email", "rec@example.com"}});
  // Recovery works through a linked address, so the link has to be completed first.
  call("verify_emailcode_saveEmail/",
       {{"unid", a}, {"email", "rec@example.com"}, {"emailcode", lastCode(*svc, "rec@example.com")}});
  expectErr(call("sendcode/", {{"email", "nobody@example.com"}}), "e03");
  EXPECT_EQ(call("sendcode/", {{"email", "rec@example.com"}}), Fields{"ok"});
  std::string code = lastCode(*svc, "rec@example.com");
  Fields r = call("verify_emailcode/", {{"email", "rec@example.com"}, {"emailcode", code}});
  ASSERT_EQ(r.size(), 23u);
  EXPECT_EQ(r[0], "ok");
  // This reply carries the account id, which login leaves out. Title, cash and email therefore sit
  // one place further on than in login: 7, 8 and 22 instead of 6, 7 and 21.
  EXPECT_EQ(r[6], a);
  EXPECT_EQ(r[7], login(a)[6]);
  EXPECT_EQ(r[8], "4321");
  EXPECT_EQ(r[22], "rec@example.com");
  // A code is spent by its first successful use.
  expectErr(call("verify_emailcode/", {{"email", "rec@example.com"}, {"emailcode", code}}), "e03");
}

TEST_F(AccountServiceTest, CodesAreRateLimitedAndExpire) {
  AccountRules rules;
  // The code lives for half the rate window, so a test can let a code expire separately from the
  // limits.
  rules.codeTtlSeconds = 300;
  rules.codeSendsPerWindow = 3;
  rules.codeChecksPerWindow = 4;
  rules.rateWindowSeconds = 600;
  open(rules);
  std::string a = create();
  const std::string mail = "lim@example.com";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("set_email/", {{"unid", a}, {"email", mail}}), Fields{"ok"});
  expectErr(call("set_email/", {{"unid", a}, {"email", mail}}), "e05");
  // One second past the window of 600, so the three earlier sends no longer count.
  clock += 601;
  EXPECT_EQ(call("set_email/", {{"unid", a}, {"email", mail}}), Fields{"ok"});
  std::string code = lastCode(*svc, mail);
  // Expired: the right code no longer counts.
  clock += 301;
  // 301 s have passed since the code was sent and it lives for 300. The reply is the same as for a
  // wrong code.
  expectErr(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", mail}, {"emailcode", code}}), "e03");
  // Failed checks are limited per account, even with the right code afterwards.
  clock += 601;
  call("set_email/", {{"unid", a}, {"email", mail}});
  code = lastCode(*svc, mail);
  std::string wrong = code == "000000" ? "111111" : "000000";
  // Four failures use up the limit of four. The expired try above was 601 s earlier and no longer
  // counts.
  for (int i = 0; i < 4; ++i)
    expectErr(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", mail}, {"emailcode", wrong}}), "e03");
  // The limit is applied before the code can succeed, so the right code gets e05 here and not ok.
  expectErr(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", mail}, {"emailcode", code}}), "e05");
  // Probing unknown addresses for recovery is limited like sending.
  for (int i = 0; i < 3; ++i) expectErr(call("sendcode/", {{"email", "probe@example.com"}}), "e03");
  expectErr(call("sendcode/", {{"email", "probe@example.com"}}), "e05");
}

// Code sends (and probes of unknown addresses, which cost the same) counted per client and address, per
// address and per client: no one client uses up an address, and no client mails the world.
TEST_F(AccountServiceTest, CodeSendsAreLimitedPerClientAndAddress) {
  // Three different limits, so that each e05 in the table can be traced to one of them.
  AccountRules rules;
  rules.codeSendsPerWindow = 2;
  rules.codeSendsPerAddress = 3;
  rules.codeSendsPerClient = 4;
  open(rules);
  struct Step {
    std::string client, email, expect;
    const char* why;
  };
  // None of these addresses is linked, so e03 means that the request got past the limits. A
  // refused request uses nothing up: after the third step the address still stands at two, so the
  // second client is let in as its third. The first client then reaches four with n and o, and p
  // is refused.
  const std::vector<Step> steps = {
      {"192.0.2.1", "m@x.io", "e03", ""},
      {"192.0.2.1", "m@x.io", "e03", ""},
      {"192.0.2.1", "m@x.io", "e05", "two for one client and address"},
      {"192.0.2.2", "m@x.io", "e03", "another client still may"},
      {"192.0.2.3", "m@x.io", "e05", "three for the address"},
      {"192.0.2.1", "n@x.io", "e03", ""},
      {"192.0.2.1", "o@x.io", "e03", ""},
      {"192.0.2.1", "p@x.io", "e05", "four for the client"},
  };
  for (const Step& st : steps) {
    Fields r = split(svc->call("sendcode/", {{"email", st.email}}, st.client));
    EXPECT_EQ(r.size() > 1 ? r[1] : r[0], st.expect) << st.client << " asks for " << st.email << ": " << st.why;
  }
  clock += 601;
  // Once the window has passed, the same client and address may ask again.
  expectErr(split(svc->call("sendcode/", {{"email", "m@x.io"}}, "192.0.2.1")), "e03");
}

// Who asks for which address, what each gets, and what the other account's code then does.
TEST_F(AccountServiceTest, EmailLinksBelongToTheirAccountAndAreLimitedPerAccountAndAddress) {
  // One account per letter, so the steps below can name who acts.
  std::map<char, std::string> acc;
  for (char who : std::string("ABCDEFGH")) acc[who] = create();
  // Six addresses already linked, for the probes of H.
  for (int i = 0; i < 6; ++i) {
    // Each address gets an owner of its own, so that linking six of them does not run into the
    // limits per account.
    std::string owner = create(), mail = "y" + std::to_string(i) + "@mail.io";
    call("set_email/", {{"unid", owner}, {"email", mail}});
    ASSERT_EQ(
        call("verify_emailcode_saveEmail/", {{"unid", owner}, {"email", mail}, {"emailcode", lastCode(*svc, mail)}}),
        Fields{"ok"});
  }
  enum Call { Ask, Verify };
  struct Step {
    char who;
    Call call;
    std::string email;
    // Lets one account enter a code that was mailed for another.
    char codeOf;  // whose mailed code is entered; '-' for a wrong one
    std::string expect;
    const char* why;
  };
  const std::vector<Step> steps = {
      {'A', Ask, "x@mail.io", 0, "ok", "a free address: a code is mailed for A"},
      {'B', Ask, "x@mail.io", 0, "ok", "a second account asks too and gets its own code"},
      {'B', Verify, "x@mail.io", 'A', "e03", "A's code is not B's"},
      {'A', Verify, "x@mail.io", 'A', "ok", "A's code survived B's request and B's try"},
      {'B', Verify, "x@mail.io", 'B', "e03", "B's code cannot take a linked address"},
      {'C', Ask, "x@mail.io", 0, "e03", "a linked address is told as taken"},
      {'D', Ask, "x@mail.io", 0, "e03", ""},
      {'E', Ask, "x@mail.io", 0, "e03", ""},
      {'F', Ask, "x@mail.io", 0, "e05", "but not to more than five askers per address"},
      {'G', Ask, "g1@mail.io", 0, "ok", ""},
      {'G', Ask, "g2@mail.io", 0, "ok", ""},
      {'G', Ask, "g3@mail.io", 0, "ok", ""},
      {'G', Ask, "g4@mail.io", 0, "e05", "three codes sent for one account"},
      {'G', Verify, "g1@mail.io", '-', "e03", ""},
      {'G', Verify, "g1@mail.io", '-', "e03", ""},
      {'G', Verify, "g2@mail.io", '-', "e03", ""},
      {'G', Verify, "g2@mail.io", '-', "e03", ""},
      {'G', Verify, "g3@mail.io", '-', "e03", ""},
      {'G', Verify, "g3@mail.io", 'G', "e05", "five failed checks by one account, over three addresses"},
      {'H', Ask, "y0@mail.io", 0, "e03", ""},
      {'H', Ask, "y1@mail.io", 0, "e03", ""},
      {'H', Ask, "y2@mail.io", 0, "e03", ""},
      {'H', Ask, "y3@mail.io", 0, "e03", ""},
      {'H', Ask, "y4@mail.io", 0, "e03", ""},
      {'H', Ask, "y5@mail.io", 0, "e05", "one account probes five addresses, no more"},
  };
  std::map<std::string, std::string> codes;  // who + address -> the code mailed for that request
  for (const Step& st : steps) {
    const std::string& unid = acc[st.who];
    Fields r;
    if (st.call == Ask) {
      r = call("set_email/", {{"unid", unid}, {"email", st.email}});
      // A refused request mails nothing, so there is no new code to remember.
      if (r == Fields{"ok"}) codes[std::string(1, st.who) + st.email] = lastCode(*svc, st.email);
    } else {
      std::string code = codes[std::string(1, st.codeOf) + st.email];
      if (st.codeOf == '-') code = code == "000000" ? "111111" : "000000";
      r = call("verify_emailcode_saveEmail/", {{"unid", unid}, {"email", st.email}, {"emailcode", code}});
    }
    // Reduces a reply to ok or its error code, the form used in the table.
    std::string got = r.empty() ? "" : r[0] == "ok" ? "ok" : r.size() > 1 ? r[1] : r[0];
    EXPECT_EQ(got, st.expect) << st.who << " " << (st.call == Ask ? "asks for " : "verifies ") << st.email << ": "
                              << st.why;
  }
  EXPECT_EQ(login(acc['A'])[21], "x@mail.io");
  EXPECT_EQ(login(acc['B'])[21], "");
}

TEST_F(AccountServiceTest, TextFieldsMustBeUtf8AndRepeatedFieldsAreRefused) {
  std::string a = create();
  struct Case {
    std::string bname;
    bool ok;
  };
  // The two valid titles contain multi-byte characters, so the check cannot simply refuse
  // everything beyond ASCII.
  const std::vector<Case> cases = {
      {"Caf\xC3\xA9 Noir", true},
      {"\xF0\x9F\x8E\xB8 Riff", true},
      {"Bad\xFF", false},
      {"Over\xC0\xAFlong", false},
      {"Cut\xE2\x82", false},
      {"Surrogate\xED\xA0\x80", false},
      {"Beyond\xF4\x90\x80\x80", false},
      {"Lone\x80", false},
  };
  for (const Case& c : cases) {
    Fields r = call("set_band_name/", {{"unid", a}, {"bname", c.bname}});
    EXPECT_EQ(r[0], c.ok ? "ok" : "err") << c.bname;
    if (!c.ok) {
      EXPECT_EQ(r.size() > 1 ? r[1] : "", "e02") << c.bname;
    }
  }
  // The last valid title is still there after the six refused ones.
  EXPECT_EQ(login(a)[6], "\xF0\x9F\x8E\xB8 Riff");
  // Thousands of distinct fields within the body limit; one name twice anywhere refuses the body.
  std::string body = "unid=" + a;
  for (int i = 0; i < 6000; ++i) body += "&f" + std::to_string(i) + "=1";
  // The body is about 47,000 bytes here. The spare 100 leave room for the fields appended below,
  // so a refusal there cannot be due to size.
  ASSERT_LT(body.size(), AccountRules{}.maxBodyBytes - 100);
  EXPECT_EQ(svc->handle("set_cash/", body + "&cash=5"), "ok");
  // f5999 is already the last field added by the loop, so this is its second occurrence.
  expectErr(split(svc->handle("set_cash/", body + "&cash=5&f5999=2")), "e02");
}

TEST_F(AccountServiceTest, AWrongCodeFiveTimesBurnsTheCode) {
  AccountRules rules;
  // Raised well above five, so that the limit on the code itself is reached and not the one per
  // account. That is why the last reply is e03 and not e05.
  rules.codeChecksPerWindow = 100;
  open(rules);
  std::string a = create();
  call("set_email/", {{"unid", a}, {"email", "burn@example.com"}});
  std::string code = lastCode(*svc, "burn@example.com");
  std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i)
    call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", "burn@example.com"}, {"emailcode", wrong}});
  expectErr(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", "burn@example.com"}, {"emailcode", code}}),
            "e03");
}

TEST_F(AccountServiceTest, TopPlayersAndRankingOrderByFameThenPoints) {
  std::vector<std::string> ids;
  // The expected order is by index 1, 2, 0, 3: 300 fame comes first, then the two with 100 fame
  // are ordered by points, 9000 before 5000, and the one without a score is last.
  const std::vector<std::pair<int, int>> scores = {{100, 5000}, {300, 100}, {100, 9000}, {0, 0}};
  for (auto [fame, pts] : scores) {
    ids.push_back(create());
    call("set_fame/", {{"unid", ids.back()}, {"fame", std::to_string(fame)}});
    call("set_total_points/", {{"unid", ids.back()}, {"totalpoints", std::to_string(pts)}});
  }
  auto title = [&](int i) { return login(ids[i])[6]; };
  Fields top = call("get_top_players/", {{"unid", ids[3]}});
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[1], title(1) + ",300,100:" + title(2) + ",100,9000:" + title(0) + ",100,5000:" + title(3) + ",0,0");
  // The reply gives the place, counted from 1, and then the player's points.
  EXPECT_EQ(call("get_player_ranking/", {{"unid", ids[0]}}), (Fields{"ok", "3", "5000"}));
  EXPECT_EQ(call("get_player_ranking/", {{"unid", ids[1]}}), (Fields{"ok", "1", "100"}));
}

namespace {
// A well-formed upload that tests alter in single fields. The bandName sent here is not the name
// served to opponents; that is the account's stored title.
AccountService::Form battle(const std::string& unid, const std::string& song = "7", const std::string& version = "2") {
  return {{"unid", unid},         {"fame", "120"},           {"songid", song},         {"difficulty", "2"},
          {"precision", "80"},    {"bandName", "ignored"},   {"luckyCharmId", "3"},    {"bandMembers", "0|5|2|3"},
          {"equipment", "1|0|2"}, {"playerPts", "10|20|30"}, {"totalPoints", "60"},    {"win", "1"},
          {"tour", "0"},          {"tourRound", "0"},        {"battleIdOpponent", ""}, {"version", version}};
}
// Asks for the same song, difficulty and version as the default upload. Fame, precision and tour
// round differ from it (100 against 120, 75 against 80, 1 against 0), and it still matches. The
// two exclusion lists are separated by commas.
AccountService::Form ask(const std::string& unid, const std::string& battles = "", const std::string& players = "",
                         const std::string& version = "2") {
  return {{"unid", unid},
          {"fame", "100"},
          {"songid", "7"},
          {"difficulty", "2"},
          {"precision", "75"},
          {"tour", "0"},
          {"tourRound", "1"},
          {"battleIdsExclu", battles},
          {"playerIdsExclu", players},
          {"version", version}};
}
}  // namespace

TEST_F(AccountServiceTest, ADuelUploadedByOneAccountIsTheRecordedOpponentOfAnother) {
  std::string a = create(), b = create();
  // Gives the account a known title, which the record must show in place of the bandName in the
  // form.
  call("set_band_name/", {{"unid", a}, {"bname", "Uploaders"}});
  Fields up = call("register_battle/", battle(a));
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0], "ok");
  Fields r = call("get_battle/", ask(b));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "ok");
  Fields rec;
  // Splits the record at its commas; split cannot be used because it cuts at semicolons. The last
  // round takes the rest of the string and leaves the loop.
  for (size_t s = 0, p;; s = p + 1) {
    p = r[1].find(',', s);
    rec.push_back(r[1].substr(s, p == std::string::npos ? p : p - s));
    if (p == std::string::npos) break;
  }
  ASSERT_EQ(rec.size(), 9u);
  // The id given to the uploader is the one an opponent receives, and can be listed to exclude
  // this run later.
  EXPECT_EQ(rec[0], up[1]);
  EXPECT_EQ(rec[1].size(), 24u);               // the public player id ...
  EXPECT_EQ(r[1].find(a), std::string::npos);  // ... never the account id
  EXPECT_EQ(rec[2], "120");
  EXPECT_EQ(rec[3], "Uploaders");
  EXPECT_EQ(rec[4], "3");
  EXPECT_EQ(rec[5], "0|5|2|3");
  EXPECT_EQ(rec[6], "1|0|2");
  EXPECT_EQ(rec[7], "10|20|30");
  EXPECT_EQ(rec[8], "60");
  // No match is an err reply: own runs, excluded runs and players, another chart version.
  expectErr(call("get_battle/", ask(a)), "e06");
  expectErr(call("get_battle/", ask(b, rec[0])), "e06");
  // The player to exclude comes second in the list, so reading only the first entry would fail
  // here.
  expectErr(call("get_battle/", ask(b, "", "ffffffffffffffffffffffff," + rec[1])), "e06");
  expectErr(call("get_battle/", ask(b, "", "", "3")), "e06");
}

TEST_F(AccountServiceTest, AMalformedDuelUploadStoresNothing) {
  std::string a = create(), b = create();
  // Each entry spoils one field of an otherwise good upload: a list that is too short or too long,
  // a value that is not a number or is out of range, an empty version or a bad id.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"bandMembers", "0|5|2"}, {"equipment", "1|0|2|3"},  {"playerPts", "1|x"}, {"difficulty", "5"}, {"win", "2"},
      {"version", ""},          {"battleIdOpponent", "zz"}};
  for (auto& [name, value] : bad) {
    auto f = battle(a);
    for (auto& [k, v] : f)
      if (k == name) v = value;
    expectErr(call("register_battle/", f), "e02");
  }
  // The request would match the upload if any of the refused ones had been stored.
  expectErr(call("get_battle/", ask(b)), "e06");
}

TEST_F(AccountServiceTest, FirstInstallReportsAndUsageCounters) {
  // Gives an id of its own, which the first-install calls take as fiunid; no account is needed for
  // it.
  Fields l = call("set_first_install_launch/");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].size(), 32u);
  EXPECT_EQ(call("set_first_install_new/", {{"fiunid", l[1]}, {"bname", "Band1"}}), Fields{"ok"});
  EXPECT_EQ(call("set_first_install_screen_x/", {{"fiunid", l[1]}, {"screen", "2"}}), (Fields{"ok", "2"}));
  EXPECT_EQ(call("set_first_install_song_stage/", {{"fiunid", l[1]}, {"stage", "3"}}), (Fields{"ok", "3"}));
  EXPECT_EQ(call("set_first_install_battle_over/", {{"fiunid", l[1]}, {"win", "1"}}), Fields{"ok"});
  expectErr(call("set_first_install_screen_x/", {{"fiunid", ""}, {"screen", "2"}}), "e01");
  // The id has the right length but was never issued, and is refused with the same code as an
  // empty one.
  expectErr(call("set_first_install_battle_over/", {{"fiunid", std::string(32, 'b')}, {"win", "1"}}), "e01");
  std::string a = create();
  for (const char* p : {"increase_visits/", "set_rated_game/", "set_total_offers_refused/",
                        "set_total_offers_accepted/", "set_total_adsuccess/", "set_total_adfailure/"})
    EXPECT_EQ(call(p, {{"unid", a}}), Fields{"ok"}) << p;
  EXPECT_EQ(call("connect/"), Fields{"ok"});
}

TEST_F(AccountServiceTest, AccountsSurviveARestartOfTheService) {
  std::string a = create();
  call("set_cash/", {{"unid", a}, {"cash", "777"}});
  // Reopens on the same folder, so the value read next comes from the stored database.
  open();
  EXPECT_EQ(login(a)[7], "777");
  // The size of the body is checked before the fields, so the reply speaks of the request and not
  // of the cash value.
  EXPECT_EQ(svc->handle("set_cash/", "unid=" + a + "&cash=" + std::string(70000, '1')), "err;e02;request too large");
}

TEST_F(AccountServiceTest, APendingCodeOfAnEarlierDatabaseStillLinksAfterTheUpgrade) {
  std::string a = create(), b = create();
  call("set_email/", {{"unid", a}, {"email", "old@mail.io"}});
  std::string code = lastCode(*svc, "old@mail.io");
  // Closes the service's database before the test opens and rebuilds the same file.
  svc.reset();
  {
    // The table as it was: one pending code per address and purpose.
    rdserver::Db db(dir + "/accounts.sqlite");
    // Rebuilds the table with the key of address and purpose, keeping the pending row. SELECT *
    // copies by position, so the columns here must stay in the order of the current table.
    db.exec(
        "ALTER TABLE email_codes RENAME TO t; CREATE TABLE email_codes(email TEXT NOT NULL, purpose TEXT NOT NULL,"
        " account INTEGER NOT NULL, code_hash TEXT NOT NULL, expires INTEGER NOT NULL, attempts INTEGER NOT NULL"
        " DEFAULT 0, PRIMARY KEY(email, purpose)); INSERT INTO email_codes SELECT * FROM t; DROP TABLE t;");
  }
  open();
  // Under the older key there was room for one code per address and purpose. This second request
  // succeeds beside the first, and the code of the first account still links afterwards.
  EXPECT_EQ(call("set_email/", {{"unid", b}, {"email", "old@mail.io"}}), Fields{"ok"});
  EXPECT_EQ(call("verify_emailcode_saveEmail/", {{"unid", a}, {"email", "old@mail.io"}, {"emailcode", code}}),
            Fields{"ok"});
}

TEST_F(AccountServiceTest, ThereAreExactlyTheThirtyFivePaths) {
  EXPECT_EQ(AccountService::paths().size(), 35u);
  // The form is empty, so errors about ids or fields are fine here; what counts is that each
  // listed path is known to the service.
  for (auto& p : AccountService::paths()) EXPECT_NE(svc->call(p, {}), "err;e02;unknown call") << p;
  EXPECT_EQ(svc->call("drop_tables/", {}), "err;e02;unknown call");
}
