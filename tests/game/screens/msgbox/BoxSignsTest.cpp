/*
 * Opens message boxes one after another, fills each with sample content and compares the sign it
 * displays with the one its text calls for. The table keeps a function per row instead of a box,
 * so a box comes into being when its row runs and is destroyed before the next. Boxes that need a
 * screen to return to share one stub, made anew for each test. The hall of fame is checked apart,
 * since its sign sits in a panel that appears some time after it is filled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "gameplay/MusicData.h"
#include "screens/account/uiHallOfFame.h"
#include "screens/menus/uiNewVersion.h"
#include "screens/menus/uiOffline.h"
#include "screens/menus/uiOfflineFirstTime.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "screens/msgbox/uiMsgBoxLocationLocked.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgBoxTourLocked.h"
#include "screens/msgbox/uiMsgHireRent.h"
#include "screens/msgbox/uiMsgOnlineFailed.h"
#include "screens/msgbox/uiMsgPurchase.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "screens/msgbox/uiMsgSongNotLoaded.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/msgbox/uiMsgUpgrade.h"
#include "screens/msgbox/uiWarning.h"
#include "tests/game/screens/msgbox/MsgBoxFixture.h"
#include "tests/support/Signs.h"

using namespace eng;
using rdtest::Sign;

namespace {
class BoxSigns : public rdtest::MsgBoxTest {
 protected:
  void SetUp() override {
    MsgBoxTest::SetUp();
    caller = screen("caller");
  }
  // Opens a new box of the class and fills it as its screen does.
  template <class Box, class Init>
  static std::function<Ref<uiWidget>()> box(Init init) {
    // Nothing opens here: the returned function keeps its own copy of init and creates the box
    // when called. If activate gives null, init is skipped and the null is passed on for the
    // caller to assert. Returning the base type lets boxes of different classes share one table.
    return [init] {
      Ref<Box> b = Box::activate();
      if (b) init(*b);
      return Ref<uiWidget>(b);
    };
  }
  Ref<uiStubScreen> caller;
};
}  // namespace

// The sign above a box's text says what the text says: the tick only where something succeeded, the warning
// where the player is refused until they do something first, the error sign where something failed. A box
// about something else shows its subject and no sign.
TEST_F(BoxSigns, EachBoxShowsTheSignOfWhatItsTextSays) {
  // Finds the first song the profile has not unlocked, or -1 when there is none. The locked-song
  // row calls it again when it opens its box, so it reads the profile as it stands then.
  auto lockedSong = [] {
    for (const auto& s : GameSongs::getAllSongs())
      if (!GameSongs::isSongUnlocked(s->Id)) return s->Id;
    return -1;
  };
  // A report made by hand: it gives uiWarning the text for full storage without any storage having
  // to be filled.
  eng::PrefsReport full;
  full.unusable = eng::PrefsFault::Full;
  // The sign's path is part of the row because uiNewVersion has two images: init(true) must show a
  // warning at iconMandatory, init(false) no sign at iconOption.
  struct Case {
    const char* box;
    std::function<Ref<uiWidget>()> open;
    const char* sign;  // the image of the sign in the box
    Sign shows;
  } cases[] = {
      {"a contract missing before a duel",
       box<uiMsgHireRent>([&](auto& b) { b.init("You must hire a singer to continue.", caller); }), "icon",
       Sign::Warning},
      {"too little cash", box<uiMsgBoxNotEnoughMoney>([](auto& b) { b.init(2, "Classic heart"); }), "icon",
       Sign::Warning},
      {"a locked location", box<uiMsgBoxLocationLocked>([](auto& b) { b.init(GameLocations::getLocation(1), 1); }),
       "icon", Sign::Warning},
      {"a locked tournament", box<uiMsgBoxTourLocked>([](auto& b) { b.init(8, "London", {}); }), "icon", Sign::Warning},
      {"a locked song", box<uiMsgSongLocked>([&](auto& b) { b.init3(lockedSong(), caller); }), "icon", Sign::Warning},
      {"a version too old to play", box<uiNewVersion>([](auto& b) { b.init(true, "https://example.com/riffduel"); }),
       "iconMandatory", Sign::Warning},
      {"a band name refused", box<uiMsgBoxBandNameInvalid>([&](auto& b) {
         b.init(caller, "this band name is already in use", "choose another band name");
       }),
       "icon", Sign::Error},
      {"a purchase failed", box<uiMsgPurchaseFailed>([](auto& b) { b.initCash("The store declined the payment", {}); }),
       "icon", Sign::Error},
      {"a song that cannot start", box<uiMsgSongNotLoaded>([](auto& b) { b.init(false); }), "icon", Sign::Error},
      {"online play stopped", box<uiMsgOnlineFailed>([](auto& b) { b.init(uiMsgOnlineFailed::NoResults); }), "icon",
       Sign::Error},
      {"progress cannot be saved",
       box<uiWarning>([&](auto& b) { b.init(uiWarning::say(full, uiWarning::AtSave, true)); }), "icon", Sign::Error},
      {"the login failed", box<uiOffline>([](auto& b) { b.init(); }), "icon", Sign::Error},
      {"the first connection failed", box<uiOfflineFirstTime>([](auto& b) { b.init(); }), "icon", Sign::Error},
      {"something rented or hired", box<uiMsgSuccess>([](auto& b) { b.init(2); }), "icon", Sign::Success},
      {"a purchase made", box<uiMsgSuccessPurchase>([](auto& b) { b.initCash("Pile of cash", {}); }), "icon",
       Sign::Success},
      {"an upgrade offered", box<uiMsgUpgrade>([](auto& b) { b.init(2, 2, "+10% points on GOOD notes", 120); }), "icon",
       Sign::None},
      {"a newer version out", box<uiNewVersion>([](auto& b) { b.init(false, "https://example.com/riffduel"); }),
       "iconOption", Sign::None},
  };
  // Checked before the loop, so that -1 never reaches the locked-song box as an id.
  ASSERT_GE(lockedSong(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    Ref<uiWidget> opened = c.open();
    // A box that does not open ends the whole test here, the trace naming its row; a wrong sign
    // further down is reported and the loop goes on.
    ASSERT_TRUE(opened);
    settle();
    EXPECT_EQ(rdtest::shownSign(opened->gameObject(), c.sign), c.shows);
    // Removed directly instead of through its buttons, whose actions differ from box to box. The
    // settle that follows lets the removal finish before the next row opens its own.
    destroy(&opened->gameObject());
    settle();
  }
}

// The hall of fame says in its own panel that it could not be loaded, under the error sign.
TEST_F(BoxSigns, TheHallOfFameThatCouldNotLoadShowsTheErrorSign) {
  auto hall = GameGUI::loadAs<uiHallOfFame>("uiHallOfFame");
  ASSERT_TRUE(hall);
  hall->init(false);
  // The panel is polled because it is not expected to be up right after init; a panelError that is
  // still null counts as not yet. Without the assertion the sign could be read from a closed
  // panel.
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return hall->panelError && hall->panelError->activeInHierarchy(); }));
  settle();
  EXPECT_EQ(rdtest::shownSign(hall->gameObject(), "panelError/icon"), Sign::Error);
}
