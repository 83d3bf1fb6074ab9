/*
 * Checks the boxes that report a result or ask for a decision, and which screen each one answers.
 * A test fills a box, presses a button and collects the calls and cleared flags from the stubs
 * through calledBack, which also resets them for the next look. The success, upgrade and band name
 * boxes pop out and are used again, so one box runs through all the cases of its test. The hire or
 * rent box and the two store boxes are gone after closing and are activated anew.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "screens/msgbox/uiMsgHireRent.h"
#include "screens/msgbox/uiMsgPurchase.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/msgbox/uiMsgUpgrade.h"
#include "tests/game/screens/msgbox/MsgBoxFixture.h"

using namespace eng;

namespace {
// Uses the fixture's main screens as the possible receivers; a test passes any further stubs to
// calledBack itself.
class ReplyBoxes : public rdtest::MsgBoxTest {
 protected:
  void SetUp() override {
    MsgBoxTest::SetUp();
    placeMainScreens();
  }
  // Every call-back since the last look, by screen; a cleared flag shows as "<screen>.MessageActive".
  std::vector<std::string> calledBack(const std::vector<Ref<uiStubScreen>>& extra = {}) const {
    // Screens are listed in this fixed order, and for each screen its calls come before its flag.
    // A screen that is in neither this list nor extra is not looked at, so a call to it would go
    // unnoticed.
    std::vector<Ref<uiStubScreen>> all = {map, mapPanel, equipment, shop, wearCharm, bandMembers};
    all.insert(all.end(), extra.begin(), extra.end());
    std::vector<std::string> out;
    for (const auto& s : all) {
      for (const auto& c : s->calls) out.push_back(s->gameObject().name + "." + c);
      if (!s->MessageActive) out.push_back(s->gameObject().name + ".MessageActive");
      s->calls.clear();
      // Raising the flag again matters as much as clearing the calls, since a flag left down would
      // be reported once more in the next case.
      s->MessageActive = true;
    }
    return out;
  }
  // Turns the empty string of a case into an empty list, which means that nobody may be called.
  static std::vector<std::string> one(const std::string& s) { return s.empty() ? none() : std::vector{s}; }
};
}  // namespace

TEST_F(ReplyBoxes, TheSuccessBoxHandsBackByParentIdAndPopsOutForReuse) {
  struct Case {
    int parentId;
    const char* back;
  } cases[] = {{1, "mapLocationPanel.deactivateMsg"},
               {2, "uiEquipment.deactivateMsg"},
               {3, "uiShop.MessageActive"},
               {4, "uiWearLuckyCharm.deactivateMsg"},
               {5, "uiBandMembers.deactivateMsg"},
               {0, ""},
               {6, ""},
               {-3, ""}};
  // The result is dropped: this call just raises the flags and empties the lists, so that the
  // first case starts from a known state.
  calledBack();
  Ref<uiMsgSuccess> field;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parentId);
    // Activates in the first pass only, because a popped-out box still exists and its Ref stays
    // true.
    if (!field) field = uiMsgSuccess::activate();
    field->init(c.parentId);
    settle();
    EXPECT_TRUE(field->Active);
    ASSERT_TRUE(press(*field, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(calledBack(), one(c.back));
    // Gives the pop-out time to finish; the call-back above has already happened by then.
    settle();
    EXPECT_TRUE(poppedOut(field));
  }
  // Eight passes have left a single box under the canvas, so reuse did not create more.
  EXPECT_EQ(inCanvas("uiMsgSuccess"), 1);
  // Hidden with its screen: nobody is called.
  field->init(2);
  settle();
  // The box was opened for parent 2, yet hiding it directly must not answer the equipment screen
  // as its close button would.
  field->hide();
  EXPECT_FALSE(field->gameObject().activeSelf());
  EXPECT_TRUE(calledBack().empty());
}

TEST_F(ReplyBoxes, TheUpgradeBoxShowsTheNextLevelAndHandsBackOrUpgrades) {
  struct Case {
    // These ids are numbered differently from the success box: here 1 is the band members screen
    // and 2 the equipment screen. Other ids, such as 0 and 3, answer nobody whichever button is
    // pressed.
    int parentId;
    const char* button;
    const char* back;
  } cases[] = {{2, "btnClose", "uiEquipment.deactivateMsg"},
               {2, "btnTryToUpgrade", "uiEquipment.tryToUpgrade"},
               {1, "btnClose", "uiBandMembers.deactivateMsg"},
               {1, "btnTryToUpgrade", "uiBandMembers.tryToUpgrade"},
               {0, "btnClose", ""},
               {3, "btnTryToUpgrade", ""}};
  calledBack();
  Ref<uiMsgUpgrade> field;
  // Goes up with each case, so the labels have to change every time: the first pass expects level
  // 2 at 2500 and the sixth level 7 at 8750. Text left over in the reused box would fail.
  int level = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parentId) + c.button);
    if (!field) field = uiMsgUpgrade::activate();
    field->init(c.parentId, level, "+4% points on PERFECT notes", 1250 * level);
    EXPECT_EQ(text(*field, "txtNextLevel"), std::to_string(level));
    EXPECT_EQ(text(*field, "txtBonus"), "+4% points on PERFECT notes");
    EXPECT_EQ(text(*field, "txtCost"), std::to_string(1250 * level));
    ASSERT_TRUE(press(*field, c.button));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(calledBack(), one(c.back));
    settle();
    EXPECT_TRUE(poppedOut(field));
    ++level;
  }
  EXPECT_EQ(inCanvas("uiMsgUpgrade"), 1);
}

TEST_F(ReplyBoxes, TheBandNameBoxHandsBackToTheDialogOfItsLastVariant) {
  auto enter = screen("uiEnterBandName"), change = screen("uiChangeBandName"), email = screen("uiChangeEmail"),
       recovery = screen("uiLoadAccountByEmail");
  using Box = uiMsgBoxBandNameInvalid;
  // From the second case to the fourth, the box is filled by one variant and then by another
  // before it is closed. The texts x and y must be replaced, and just the dialog of the later call
  // may be answered. The last case passes an empty Ref to a box that has served the other dialogs,
  // and none of those may be called in its place.
  struct Case {
    const char* name;
    std::function<void(Box&)> open;
    const char* back;
  } cases[] = {
      {"enter", [&](Box& b) { b.init(enter, "this band name is already in use", "choose another band name"); },
       "uiEnterBandName.deactivateMsg"},
      {"change after enter",
       [&](Box& b) {
         b.init(enter, "x", "y");
         b.init2(change, "this band name is already in use", "choose another band name");
       },
       "uiChangeBandName.deactivateMsg"},
      {"e-mail after change",
       [&](Box& b) {
         b.init2(change, "x", "y");
         b.init3(email, "this band name is already in use", "choose another band name");
       },
       "uiChangeEmail.deactivateMsg"},
      {"recovery after e-mail",
       [&](Box& b) {
         b.init3(email, "x", "y");
         b.init4(recovery, "this band name is already in use", "choose another band name");
       },
       "uiLoadAccountByEmail.deactivateMsg"},
      {"dialog gone",
       [&](Box& b) { b.init(Ref<uiWidget>(), "this band name is already in use", "choose another band name"); }, ""},
  };
  // The four dialogs have to be passed here as well, or their flags would not be raised before the
  // first case.
  calledBack({enter, change, email, recovery});
  Ref<Box> field;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!field) field = Box::activate();
    c.open(*field);
    EXPECT_EQ(text(*field, "txtError"), "this band name is already in use");
    EXPECT_EQ(text(*field, "txtExp"), "choose another band name");
    ASSERT_TRUE(press(*field, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(calledBack({enter, change, email, recovery}), one(c.back));
    settle();
    EXPECT_TRUE(poppedOut(field));
  }
}

TEST_F(ReplyBoxes, TheHireOrRentBoxHandsBackSilentlyAndGoes) {
  auto lineUp = screen("uiBandEquipToPlay");
  auto box = uiMsgHireRent::activate();
  ASSERT_TRUE(box);
  box->init("You must rent a bass to play", lineUp);
  EXPECT_EQ(text(*box, "txtDescription"), "You must rent a bass to play");
  ASSERT_TRUE(press(*box, "btnOk"));
  // Unlike the other boxes tested here, this one plays no click sound when its button is pressed.
  EXPECT_FALSE(clicked());
  EXPECT_EQ(lineUp->calls, std::vector<std::string>{"doneMsgHireRent"});
  EXPECT_FALSE(box);
  // Without its line-up check it only goes.
  box = uiMsgHireRent::activate();
  box->init("x", {});
  ASSERT_TRUE(press(*box, "btnOk"));
  EXPECT_FALSE(box);
}

// Both store boxes: the cash store and the special pack are called back, the shop's flag is cleared.
TEST_F(ReplyBoxes, AStoreBoxHandsBackToTheStoreOfItsLastVariantAndGoes) {
  auto cash = screen("uiCash"), pack = screen("uiSpecialPack1");
  enum Store { Cash, Shop, Pack };
  // The two store boxes are handled through uiWidget, so one loop can serve both. Each init casts
  // back to the concrete class; a cast to the wrong one would throw, because it is made on a
  // reference.
  struct Kind {
    const char* name;
    std::function<Ref<uiWidget>()> activate;
    std::function<void(uiWidget&, Store, const std::string&, Ref<uiWidget>)> init;
    const char* label;
  } kinds[] = {
      {"failed", [] { return Ref<uiWidget>(uiMsgPurchaseFailed::activate()); },
       [](uiWidget& w, Store s, const std::string& t, Ref<uiWidget> scr) {
         auto& b = dynamic_cast<uiMsgPurchaseFailed&>(w);
         s == Cash ? b.initCash(t, scr) : s == Shop ? b.initShop(t, scr) : b.initSpecialPack1(t, scr);
       },
       "txtError"},
      {"success", [] { return Ref<uiWidget>(uiMsgSuccessPurchase::activate()); },
       [](uiWidget& w, Store s, const std::string& t, Ref<uiWidget> scr) {
         auto& b = dynamic_cast<uiMsgSuccessPurchase&>(w);
         s == Cash ? b.initCash(t, scr) : s == Shop ? b.initShop(t, scr) : b.initSpecialPack1(t, scr);
       },
       "txtProduct"},
  };
  struct Case {
    // The box is filled for the first store and then for the last one before it closes. With Pack
    // and then Shop, just the shop's flag may be cleared and the pack must hear nothing.
    Store first, last;
    const char* back;
  } cases[] = {{Cash, Cash, "uiCash.deactivateMsg"},
               {Pack, Shop, "uiShop.MessageActive"},
               {Shop, Pack, "uiSpecialPack1.deactivateMsg"},
               {Shop, Cash, "uiCash.deactivateMsg"}};
  auto storeScreen = [&](Store s) {
    return s == Cash ? Ref<uiWidget>(cash) : s == Shop ? Ref<uiWidget>(shop) : Ref<uiWidget>(pack);
  };
  calledBack({cash, pack});
  // Two kinds with four cases each make eight passes, each with a box of its own.
  for (const auto& k : kinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.name) + " " + c.back);
      Ref<uiWidget> box = k.activate();
      ASSERT_TRUE(box);
      // Leaves a text and a screen behind that the second init has to replace.
      k.init(*box, c.first, "earlier", storeScreen(c.first));
      k.init(*box, c.last, "Special Offer 10 battles", storeScreen(c.last));
      EXPECT_EQ(text(*box, k.label), "Special Offer 10 battles");
      ASSERT_TRUE(press(*box, "btnClose"));
      EXPECT_TRUE(clicked());
      EXPECT_EQ(calledBack({cash, pack}), one(c.back));
      EXPECT_FALSE(box);
    }
}
