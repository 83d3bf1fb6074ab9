#include <gtest/gtest.h>

#include <filesystem>

#include "screens/account/uiConfig.h"
#include "tests/game/screens/account/AccountFixture.h"

using namespace eng;

namespace {

constexpr const char* kAddress = "drummer@example.com";

class Email : public rdtest::AccountTest {
 protected:
  // Failed checks are not cut short by the service's rate limit before a code burns.
  rdserver::AccountRules rules() const override {
    rdserver::AccountRules r;
    r.codeChecksPerWindow = 20;
    return r;
  }
  void SetUp() override {
    AccountTest::SetUp();
    storeAccount();
    toMenu();
  }
  // Links kAddress to this device's account the way a player does, from the main menu back to it.
  void linkAddress() {
    toProfile();
    ASSERT_TRUE(press("uiConfig/accountRegister/notRegistered/btnSaveAccount"));
    ASSERT_TRUE(typeInto("uiChangeEmail/enterEmail/inputFieldEmail", kAddress));
    ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
    ASSERT_TRUE(waitFor([] { return opened("uiChangeEmail/enterCode"); }));
    ASSERT_TRUE(typeInto("uiChangeEmail/enterCode/inputFieldCode", svc->lastCode(kAddress)));
    ASSERT_TRUE(press("uiChangeEmail/enterCode/btnOk"));
    ASSERT_TRUE(waitFor([] { return !exists("uiChangeEmail"); }));
    settle();
    ASSERT_EQ(shown("uiConfig/accountRegister/registered/txtEmail"), kAddress);
    ASSERT_TRUE(press("uiConfig/btnClose"));
    settle();
  }
  // From the first-run question of a fresh install: the recovery dialog's first step.
  void toRecoveryFromFirstRun() {
    restart(true);
    ASSERT_TRUE(waitFor([] { return opened("uiWelcomeNewPlayer"); }));
    ASSERT_TRUE(press("uiWelcomeNewPlayer/btnTryLoadAccount"));
    settle();
    ASSERT_TRUE(opened("uiLoadAccountByEmail/enterEmail"));
    EXPECT_FALSE(opened("uiWelcomeNewPlayer"));
  }
  // A code of six characters that is not the one mailed.
  static std::string wrong(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
};

// The address is checked, a code mailed and asked for; the right code links the address and the profile shows
// it. Neither the address nor the code is written to the log.
TEST_F(Email, LinkingAnAddressTakesTheMailedCode) {
  toProfile();
  ASSERT_TRUE(press("uiConfig/accountRegister/notRegistered/btnSaveAccount"));
  settle();
  EXPECT_FALSE(opened("uiConfig"));
  ASSERT_TRUE(opened("uiChangeEmail/enterEmail"));
  EXPECT_FALSE(opened("uiChangeEmail/enterCode"));
  EXPECT_TRUE(tidy());

  // No "@": refused before anything is sent. Separators do not get into the field.
  ASSERT_TRUE(typeInto("uiChangeEmail/enterEmail/inputFieldEmail", "drummer.example;com"));
  EXPECT_EQ(inField("uiChangeEmail/enterEmail/inputFieldEmail"), "drummer.examplecom");
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
  EXPECT_EQ(errorBox(), std::make_pair(std::string("this email is invalid"), std::string("choose a valid one")));
  EXPECT_EQ(svc->lastCode("drummer.examplecom"), "");

  ASSERT_TRUE(typeInto("uiChangeEmail/enterEmail/inputFieldEmail", kAddress));
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiChangeEmail/enterCode"); }));
  EXPECT_FALSE(opened("uiChangeEmail/enterEmail"));
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeEmail/enterCode/btnResend"));
  EXPECT_TRUE(tidy());
  std::string code = svc->lastCode(kAddress);
  ASSERT_EQ(code.size(), 6u);

  // Codes of any other length are refused here; a wrong one by the service.
  struct Case {
    std::string typed;
    const char* error;
  } cases[] = {
      {code.substr(0, 5), "this code is invalid"},
      {code + "1", "this code is invalid"},
      {wrong(code), "Code not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(typeInto("uiChangeEmail/enterCode/inputFieldCode", c.typed));
    ASSERT_TRUE(press("uiChangeEmail/enterCode/btnOk"));
    ASSERT_TRUE(answered("uiChangeEmail/enterCode/txtValidating"));
    EXPECT_EQ(errorBox().first, c.error);
    EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeEmail/enterCode/btnOk"));
  }
  EXPECT_EQ(p->Email, "");

  // A new code replaces the old one.
  ASSERT_TRUE(press("uiChangeEmail/enterCode/btnResend"));
  ASSERT_TRUE(answered("uiChangeEmail/enterCode/txtValidating"));
  settle();
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeEmail/enterCode/btnResend"));
  code = svc->lastCode(kAddress);
  ASSERT_TRUE(typeInto("uiChangeEmail/enterCode/inputFieldCode", code));
  ASSERT_TRUE(press("uiChangeEmail/enterCode/btnOk"));
  ASSERT_TRUE(waitFor([] { return !exists("uiChangeEmail"); }));
  settle();
  EXPECT_EQ(p->Email, kAddress);
  EXPECT_EQ(shown("uiConfig/accountRegister/registered/txtEmail"), kAddress);
  EXPECT_FALSE(opened("uiConfig/accountRegister/notRegistered"));
  EXPECT_TRUE(tidy());
  EXPECT_TRUE(notLogged(kAddress));
  EXPECT_TRUE(notLogged(code));

  // The linked address again: nothing is sent, the profile comes back.
  ASSERT_TRUE(press("uiConfig/accountRegister/registered/btnChangeEmail"));
  EXPECT_EQ(inField("uiChangeEmail/enterEmail/inputFieldEmail"), kAddress);
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
  settle();
  EXPECT_FALSE(exists("uiChangeEmail"));
  EXPECT_TRUE(opened("uiConfig"));
}

// An address another account holds is refused by the service; Back returns with the profile untouched.
TEST_F(Email, AnAddressInUseIsRefusedAndBackChangesNothing) {
  std::string other = otherPlayer("Other Band");
  ASSERT_EQ(svc->accounts().call("set_email/", {{"unid", other}, {"email", kAddress}}), "ok");
  std::string code = svc->lastCode(kAddress);
  ASSERT_EQ(
      svc->accounts().call("verify_emailcode_saveEmail/", {{"unid", other}, {"email", kAddress}, {"emailcode", code}}),
      "ok");
  toProfile();
  ASSERT_TRUE(press("uiConfig/accountRegister/notRegistered/btnSaveAccount"));
  ASSERT_TRUE(typeInto("uiChangeEmail/enterEmail/inputFieldEmail", kAddress));
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
  ASSERT_TRUE(answered("uiChangeEmail/enterEmail/txtValidating"));
  EXPECT_EQ(errorBox(),
            std::make_pair(std::string("This email is already in use"), std::string("please enter another one")));
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiChangeEmail/enterEmail/btnOk"));
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnBack"));
  settle();
  EXPECT_FALSE(exists("uiChangeEmail"));
  EXPECT_TRUE(opened("uiConfig/accountRegister/notRegistered"));
  EXPECT_EQ(p->Email, "");
}

// The band recovered on another device: its profile comes whole from the service, the welcome is skipped and
// the welcome-back screen greets the band; the next start there goes straight on with it.
TEST_F(Email, AFreshInstallRecoversTheBandByItsAddress) {
  linkAddress();
  std::string unid = p->Unid, title = p->BandTitle;
  p->Cash = 4321;
  p->FameLevel = 7;
  hireStartingBand();
  Game::API->saveProfile();
  ASSERT_EQ(svc->accounts().call("set_cash/", {{"unid", unid}, {"cash", "4321"}}), "ok");
  ASSERT_EQ(svc->accounts().call("set_fame/", {{"unid", unid}, {"fame", "7"}}), "ok");
  quiet();

  toRecoveryFromFirstRun();
  ASSERT_NE(GameAPI::player()->Unid, unid);
  // Back from the code step: the first-run question again.
  askRecoveryCode(kAddress);
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterCode/btnBack"));
  settle();
  EXPECT_FALSE(exists("uiLoadAccountByEmail"));
  EXPECT_TRUE(opened("uiWelcomeNewPlayer"));
  // An address without an account: the service says so.
  ASSERT_TRUE(press("uiWelcomeNewPlayer/btnTryLoadAccount"));
  ASSERT_TRUE(typeInto("uiLoadAccountByEmail/enterEmail/inputFieldEmail", "nobody@example.com"));
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterEmail/btnOk"));
  ASSERT_TRUE(answered("uiLoadAccountByEmail/enterEmail/txtValidating"));
  EXPECT_EQ(errorBox(), std::make_pair(std::string("Email was not found"), std::string("try another one")));

  askRecoveryCode(kAddress);
  checkRecoveryCode(svc->lastCode(kAddress));
  settle();
  EXPECT_FALSE(exists("uiLoadAccountByEmail"));
  EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
  PlayerData* q = GameAPI::player();
  EXPECT_EQ(q->Unid, unid);
  EXPECT_EQ(q->BandTitle, title);
  EXPECT_EQ(q->Cash, 4321);
  EXPECT_EQ(q->FameLevel, 7);
  EXPECT_EQ(q->Email, kAddress);
  EXPECT_EQ(shown("uiWelcomeBack/txtWelcome"), GameAPI::NameDecode(title));
  EXPECT_TRUE(tidy());
  EXPECT_TRUE(notLogged(kAddress));
  // The second device's store holds the band's progress too.
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), "4321");
  EXPECT_EQ(eng::Prefs::getString("api-band-members"), q->outputBandMembers());

  // The next start on the second device: the same band, no first-run question.
  restart(false);
  ASSERT_TRUE(waitFor([] { return opened("uiWelcomeBack"); }));
  EXPECT_FALSE(exists("uiWelcomeNewPlayer"));
  EXPECT_EQ(GameAPI::player()->Unid, unid);
}

// Five wrong codes burn the mailed code: the right one is refused after, and the install keeps its own band.
TEST_F(Email, FiveWrongCodesBurnTheCode) {
  linkAddress();
  std::string unid = p->Unid;
  toRecoveryFromFirstRun();
  std::string own = GameAPI::player()->Unid;
  askRecoveryCode(kAddress);
  std::string code = svc->lastCode(kAddress);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    checkRecoveryCode(wrong(code));
    EXPECT_EQ(errorBox(), std::make_pair(std::string("Code not valid"), std::string("try again")));
  }
  checkRecoveryCode(code);
  EXPECT_EQ(errorBox().first, "Code not valid");
  EXPECT_EQ(GameAPI::player()->Unid, own);
  EXPECT_NE(own, unid);
  // A new code does it.
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterCode/btnResend"));
  ASSERT_TRUE(answered("uiLoadAccountByEmail/enterCode/txtValidating"));
  ASSERT_NE(svc->lastCode(kAddress), "");
  checkRecoveryCode(svc->lastCode(kAddress));
  EXPECT_EQ(GameAPI::player()->Unid, unid);
}

// Loading another band from the profile ends on the profile, filled with that band; the main menu takes it
// over once the profile closes.
TEST_F(Email, LoadingAnotherBandFromTheProfileShowsIt) {
  std::string other = otherPlayer("The Second Band", 3);
  ASSERT_EQ(svc->accounts().call("set_email/", {{"unid", other}, {"email", kAddress}}), "ok");
  ASSERT_EQ(svc->accounts().call("verify_emailcode_saveEmail/",
                                 {{"unid", other}, {"email", kAddress}, {"emailcode", svc->lastCode(kAddress)}}),
            "ok");
  std::string menuTitle = shown("uiMainMenu/playerStatus1/txtBandName");
  toProfile();
  ASSERT_TRUE(press("uiConfig/btnLoadAnotherAccount"));
  settle();
  EXPECT_FALSE(opened("uiConfig"));
  // Back: the profile again, as it was.
  ASSERT_TRUE(press("uiLoadAccountByEmail/enterEmail/btnBack"));
  settle();
  EXPECT_EQ(shown("uiConfig/txtBandName"), menuTitle);

  ASSERT_TRUE(press("uiConfig/btnLoadAnotherAccount"));
  askRecoveryCode(kAddress);
  checkRecoveryCode(svc->lastCode(kAddress));
  settle();
  EXPECT_FALSE(exists("uiLoadAccountByEmail"));
  EXPECT_EQ(shown("uiConfig/txtBandName"), "The Second Band");
  EXPECT_EQ(shown("uiConfig/accountRegister/registered/txtEmail"), kAddress);
  EXPECT_EQ(GameAPI::player()->Unid, other);
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();
  EXPECT_EQ(shown("uiMainMenu/playerStatus1/txtBandName"), "The Second Band");
}

}  // namespace

// A code the service cannot mail (a folder stands in its outbox's place): each dialog shows its error box and
// stays at the address, asking for no code. Once the outbox takes codes again, the same steps go on.
TEST_F(Email, ACodeTheServiceCannotMailShowsTheErrorBoxAndAsksForNoCode) {
  AccountTest::linkAddress(otherPlayer("The Second Band"), "second@example.com");
  const std::string outbox = svc->accounts().outboxPath();
  std::filesystem::remove(outbox);
  std::filesystem::create_directory(outbox);
  struct Case {
    const char* what;
    std::string opener, dialog, address;
    std::pair<std::string, std::string> box;
  };
  const Case cases[] = {
      {"linking an address",
       "uiConfig/accountRegister/notRegistered/btnSaveAccount",
       "uiChangeEmail",
       kAddress,
       {"could not update your account", "try again"}},
      {"loading another band",
       "uiConfig/btnLoadAnotherAccount",
       "uiLoadAccountByEmail",
       "second@example.com",
       {"Network error", "try again"}},
  };
  toProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(press(c.opener));
    ASSERT_TRUE(typeInto(c.dialog + "/enterEmail/inputFieldEmail", c.address));
    ASSERT_TRUE(press(c.dialog + "/enterEmail/btnOk"));
    ASSERT_TRUE(answered(c.dialog + "/enterEmail/txtValidating"));
    EXPECT_EQ(errorBox(), c.box);
    EXPECT_TRUE(rdtest::seen("Canvas GUI/" + c.dialog + "/enterEmail/btnOk"));
    EXPECT_FALSE(opened(c.dialog + "/enterCode"));
    ASSERT_TRUE(press(c.dialog + "/enterEmail/btnBack"));
    settle();
    EXPECT_TRUE(opened("uiConfig"));
  }
  EXPECT_EQ(p->Email, "");

  std::filesystem::remove(outbox);
  ASSERT_TRUE(press("uiConfig/accountRegister/notRegistered/btnSaveAccount"));
  ASSERT_TRUE(typeInto("uiChangeEmail/enterEmail/inputFieldEmail", kAddress));
  ASSERT_TRUE(press("uiChangeEmail/enterEmail/btnOk"));
  ASSERT_TRUE(waitFor([] { return opened("uiChangeEmail/enterCode"); }));
  EXPECT_EQ(svc->lastCode(kAddress).size(), 6u);
}
