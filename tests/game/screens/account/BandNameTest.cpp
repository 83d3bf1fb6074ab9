#include <gtest/gtest.h>

#include "catalogues/Opponents.h"
#include "gameplay/OpponentAi.h"
#include "screens/account/uiConfig.h"
#include "screens/account/uiEnterBandName.h"
#include "tests/game/screens/account/AccountFixture.h"

using namespace eng;

namespace {

class BandName : public rdtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    storeAccount();
    toMenu();
    toProfile();
    before = p->BandTitle;
  }
  void toRename() {
    ASSERT_TRUE(press("uiConfig/btnBandTitle"));
    settle();
    ASSERT_TRUE(opened("uiChangeBandName"));
    EXPECT_FALSE(opened("uiConfig"));
  }
  static std::string computerBand() {
    EXPECT_FALSE(Opponents::AllOpponents.empty());
    return Opponents::AllOpponents.front()->OppInfo->BandTitle;
  }
  std::string before;
};

// The title is sent trimmed and encoded; the profile shows what the service stored, decoded, and the main
// menu takes it over once the profile closes. The field holds the current title to start with.
TEST_F(BandName, ARenameIsStoredByTheServiceAndShownOnTheProfile) {
  toRename();
  EXPECT_EQ(inField("uiChangeBandName/inputFieldBandName"), GameAPI::NameDecode(before));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "  AC/DC: Live & Loud  "));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(waitFor([] { return !exists("uiChangeBandName"); }));
  settle();
  EXPECT_EQ(p->BandTitle, GameAPI::NameEncode("AC/DC: Live & Loud"));
  EXPECT_EQ(shown("uiConfig/txtBandName"), "AC/DC: Live & Loud");
  EXPECT_TRUE(tidy());
  // The service has it: a login elsewhere would read the same.
  std::string login = svc->accounts().call("login/", {{"unid", p->Unid}, {"platform", "test"}});
  EXPECT_NE(login.find(";" + GameAPI::NameEncode("AC/DC: Live & Loud") + ";"), std::string::npos) << login;

  // Markup in a title is text like any other, wherever the title shows.
  toRename();
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "<b>Loud</b> & Proud"));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(waitFor([] { return !exists("uiChangeBandName"); }));
  settle();
  EXPECT_EQ(shown("uiConfig/txtBandName"), "<b>Loud</b> & Proud");
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();
  EXPECT_EQ(shown("uiMainMenu/playerStatus1/txtBandName"), "<b>Loud</b> & Proud");
}

// Refusals before anything is sent: each shows its two lines, the box's close brings OK back with the typed
// text in place, and the title stays as it was.
TEST_F(BandName, RefusedTitlesSayWhyAndSendNothing) {
  std::string taken = computerBand();
  std::string upper = taken;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string typed;
    const char* error;
  } cases[] = {
      {"", "your band name must be longer than 2 characters"},
      {"ab", "your band name must be longer than 2 characters"},
      {"   a    ", "your band name must be longer than 2 characters"},
      {upper, "this band name is already in use"},
      {"  " + taken + " ", "this band name is already in use"},
      // Letters the game's fonts have no glyph for would be drawn as boxes.
      {"The Riffs \U0001F3B8", "invalid band name"},
      {"\U0001F3B8\U0001F941\U0001F3A4", "invalid band name"},
  };
  toRename();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", c.typed));
    ASSERT_TRUE(press("uiChangeBandName/btnOk"));
    auto [error, exp] = errorBox();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(exp, "choose another band name");
    EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeBandName/btnOk"));
    EXPECT_EQ(inField("uiChangeBandName/inputFieldBandName"), c.typed);
  }
  EXPECT_EQ(p->BandTitle, before);
  EXPECT_EQ(logged("okSetBandName ----------------------------"), 0);
}

// The field drops the characters of the service's separators and takes no more than 24 characters, counted
// as characters, not bytes.
TEST_F(BandName, TheFieldKeepsOutSeparatorsAndOverlongTitles) {
  toRename();
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"Ro,ck{e}rs;", "Rockers"},
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
      {"Motörhead Motörhead Motörhead", "Motörhead Motörhead Motö"},
      {"Ünterwelt Ünterwelt Ünterwelt", "Ünterwelt Ünterwelt Ünte"},
      {"🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸", "🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸🎸"},
      {"Motörhead Motörhead Motö\xC3\xBC", "Motörhead Motörhead Motö"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", c.typed));
    EXPECT_EQ(inField("uiChangeBandName/inputFieldBandName"), c.kept);
  }
  // Backspace takes a whole character.
  field("uiChangeBandName/inputFieldBandName")->backspace();
  EXPECT_EQ(inField("uiChangeBandName/inputFieldBandName"), "Motörhead Motörhead Mot");
  // The longest title of the widest characters once encoded ("{124}" each) is one the service takes.
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", std::string(24, '|')));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(waitFor([] { return !exists("uiChangeBandName"); }));
  EXPECT_EQ(GameAPI::NameDecode(p->BandTitle), std::string(24, '|'));
}

// A title another player holds comes back from the service as taken; the box says so and the dialog stays
// with the typed text. Back returns to the profile as it was; the unchanged title leaves without a request.
TEST_F(BandName, ATakenTitleIsReportedAndBackLeavesTheTitleAlone) {
  otherPlayer("The Taken Ones");
  toRename();
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "the taken ones"));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(answered("uiChangeBandName/txtValidating"));
  EXPECT_FALSE(opened("uiChangeBandName/btnOk"));
  auto [error, exp] = errorBox();
  EXPECT_EQ(error, "this band name is already in use");
  EXPECT_EQ(exp, "choose another band name");
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeBandName/btnOk"));
  EXPECT_EQ(inField("uiChangeBandName/inputFieldBandName"), "the taken ones");
  EXPECT_EQ(p->BandTitle, before);

  ASSERT_TRUE(press("uiChangeBandName/btnBack"));
  settle();
  EXPECT_FALSE(exists("uiChangeBandName"));
  EXPECT_EQ(shown("uiConfig/txtBandName"), GameAPI::NameDecode(before));

  int sent = logged("okSetBandName ----------------------------");
  toRename();
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  settle();
  EXPECT_FALSE(exists("uiChangeBandName"));
  EXPECT_TRUE(opened("uiConfig"));
  quiet();
  EXPECT_EQ(logged("okSetBandName ----------------------------"), sent);
}

// Without the service the rename fails as a transport failure would, and nothing changes.
TEST_F(BandName, ALostServiceIsAnInvalidNameAndChangesNothing) {
  toRename();
  Game::API->Remote->AppUrl = kNoService;
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "Offline Heroes"));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(answered("uiChangeBandName/txtValidating"));
  auto [error, exp] = errorBox();
  EXPECT_EQ(error, "invalid band name");
  EXPECT_EQ(exp, "choose another band name");
  EXPECT_EQ(p->BandTitle, before);
}

// A reply that comes after its dialog has gone is not taken for the answer of the next dialog's request.
TEST_F(BandName, AReplyAfterItsDialogIsGoneIsDropped) {
  rdtest::ScriptedServer server;
  server.on("/set_band_name/", 200, "ok;Late Arrivals", 1500);
  Game::API->Remote->AppUrl = server.url("/");
  toRename();
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "Late Arrivals"));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(waitFor([&] { return server.hits("/set_band_name/") == 1; }));
  // The dialog goes while its request is out (as when the game's screens are put away).
  eng::destroy(eng::findObject("Canvas GUI/uiChangeBandName").get());
  m->Config.as<uiConfig>()->show();
  settle();

  server.on("/set_band_name/", 200, "err;e03;band name already in use");
  toRename();
  ASSERT_TRUE(typeInto("uiChangeBandName/inputFieldBandName", "Second Try"));
  ASSERT_TRUE(press("uiChangeBandName/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiMsgBoxBandNameInvalid"); }));
  quiet();
  settle();
  // The late success did not close the new dialog; its own answer stands.
  EXPECT_TRUE(opened("uiChangeBandName"));
  EXPECT_EQ(shown("uiMsgBoxBandNameInvalid/txtError"), "this band name is already in use");
  EXPECT_EQ(field("uiChangeBandName/inputFieldBandName")->text, "Second Try");
}

// The welcome's band-name dialog: empty is its own refusal, its length test comes before the in-use test, and
// its OK has the service store the title and goes on with the welcome.
TEST_F(BandName, TheFirstBandNameDialogChecksInItsOwnOrderAndSends) {
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();
  m->showEnterBandName();
  settle();
  ASSERT_TRUE(opened("uiEnterBandName"));
  EXPECT_EQ(inField("uiEnterBandName/inputFieldBandName"), "");
  struct Case {
    std::string typed;
    const char* error;
    const char* exp;
  } cases[] = {
      {"", "band name is invalid", "enter a band name"},
      {"   ", "band name is invalid", "enter a band name"},
      {"ab", "your band name must be longer than 2 characters", "choose another band name"},
      {computerBand(), "this band name is already in use", "choose another band name"},
      {"Drum \U0001F941 Circle", "invalid band name", "choose another band name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(typeInto("uiEnterBandName/inputFieldBandName", c.typed));
    ASSERT_TRUE(press("uiEnterBandName/btnOk"));
    auto [error, exp] = errorBox();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(exp, c.exp);
  }
  // Letters beyond ASCII that the fonts have are a title like any other.
  ASSERT_TRUE(typeInto("uiEnterBandName/inputFieldBandName", " F\u00F6rst Light "));
  ASSERT_TRUE(press("uiEnterBandName/btnOk"));
  ASSERT_TRUE(waitFor([] { return !exists("uiEnterBandName"); }));
  EXPECT_EQ(p->BandTitle, GameAPI::NameEncode("F\u00F6rst Light"));
}

}  // namespace
