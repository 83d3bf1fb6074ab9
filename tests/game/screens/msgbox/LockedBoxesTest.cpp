/*
 * Opens the boxes for a locked location, tournament or song over stub screens and checks what they
 * say and whom they call back when closed. Each box is activated, filled by an init variant or
 * setFields, read through its labels and then closed with btnClose. The stubs record the answer as
 * a noted call or a cleared flag, so they have to be reset before the press that is being checked.
 * A closed box is gone rather than popped out, so its Ref tests false and the next case activates
 * a new one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "gameplay/MusicData.h"
#include "screens/msgbox/uiMsgBoxLocationLocked.h"
#include "screens/msgbox/uiMsgBoxTourLocked.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "tests/game/screens/msgbox/MsgBoxFixture.h"

using namespace eng;

namespace {
// Adds the tournament screen and its location panel to the fixture. The location box answers to
// the map or the tournament screen itself, while the tournament box reaches the panel behind the
// tournament screen.
class LockedBoxes : public rdtest::MsgBoxTest {
 protected:
  void SetUp() override {
    // The base has to run first: it loads the scene that holds the canvas the stubs are created
    // under, and it sets m, whose fields are filled below.
    MsgBoxTest::SetUp();
    map = screen("uiWorldMap");
    tour = screen("uiTournament");
    tourPanel = screen("uiTournamentLocation");
    // The stub's locationPanel() returns SubPanel, so this link is the way from m->Tournament to
    // tourPanel.
    tour->SubPanel = tourPanel;
    m->Map = map;
    m->Tournament = tour;
  }
  Ref<uiStubScreen> tour, tourPanel;
};
}  // namespace

TEST_F(LockedBoxes, ALockedLocationNamesItsFameAndHandsBackByType) {
  LocationRow loc = GameLocations::getLocation(4);
  ASSERT_TRUE(loc);
  // A location that needs no fame would make the check of the fame label below meaningless.
  ASSERT_GT(loc->FameLvlNeeded, 0);
  struct Case {
    // Type 1 stands for the map and every other value tried here falls to the tournament screen,
    // including 0, 5 and -1.
    int type;
    Ref<uiStubScreen> screen;
  } cases[] = {{1, map}, {2, tour}, {0, tour}, {5, tour}, {-1, tour}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto box = uiMsgBoxLocationLocked::activate();
    ASSERT_TRUE(box);
    EXPECT_TRUE(uiMsgBoxLocationLocked::Instance == box);
    box->init(loc, c.type);
    EXPECT_EQ(text(*box, "txtLocationLocked"), loc->LocName + " is locked");
    EXPECT_EQ(text(*box, "txtFameNeeded"), std::to_string(loc->FameLvlNeeded));
    map->calls.clear();
    tour->calls.clear();
    ASSERT_TRUE(press(*box, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(c.screen->calls, std::vector<std::string>{"deactivateMsg"});
    // The check above covers only the expected screen; a total of one also rules out a call to the
    // other one.
    EXPECT_EQ(map->calls.size() + tour->calls.size(), 1u);
    EXPECT_FALSE(box);
  }
  // Without the screen, closing only goes.
  m->Map = {};
  auto box = uiMsgBoxLocationLocked::activate();
  box->init(loc, 1);
  ASSERT_TRUE(press(*box, "btnClose"));
  EXPECT_FALSE(box);
}

TEST_F(LockedBoxes, ALockedTournamentCountsTheSongsItsSizeAsksFor) {
  struct Case {
    // The song count is the number of rounds that halve the field to one band: 8 bands go to 4, 2
    // and 1, which gives 3 songs. Only the sizes 4, 8, 16 and 32 are expected to count this way;
    // 12 and 0 give 0.
    int bands;
    const char* text;
  } cases[] = {{4, "2 unlocked songs in Garage"},  {8, "3 unlocked songs in Garage"},
               {16, "4 unlocked songs in Garage"}, {32, "5 unlocked songs in Garage"},
               {12, "0 unlocked songs in Garage"}, {0, "0 unlocked songs in Garage"}};
  for (const auto& c : cases) {
    auto box = uiMsgBoxTourLocked::activate();
    box->init(c.bands, "Garage", {});
    EXPECT_EQ(text(*box, "txtSongsToUnlock"), c.text) << c.bands;
    // This box is never closed by its button, so the test removes it before the next case opens
    // another.
    destroy(&box->gameObject());
  }
}

TEST_F(LockedBoxes, ALockedTournamentHandsBackToTheDuelLocationOrTheTournamentLocation) {
  auto duel = screen("uiLocationDuelTour");
  struct Case {
    const char* name;
    bool fromDuel;
    // The first case leaves the tournament screen set as well, which shows that a duel screen
    // given to init takes precedence over it.
    bool tournamentThere;
    std::vector<std::string> duelCalls, tourPanelCalls;
  } cases[] = {{"duel location", true, true, {"deactivateMsg"}, {}},
               {"tournament location", false, true, {}, {"deactivateMsg"}},
               {"no tournament screen", false, false, {}, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each case, because the case without a tournament screen empties the field.
    m->Tournament = c.tournamentThere ? Ref<uiWidget>(tour) : Ref<uiWidget>();
    duel->calls.clear();
    tourPanel->calls.clear();
    auto box = uiMsgBoxTourLocked::activate();
    box->init(8, "Garage", c.fromDuel ? Ref<uiWidget>(duel) : Ref<uiWidget>());
    ASSERT_TRUE(press(*box, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(duel->calls, c.duelCalls);
    EXPECT_EQ(tourPanel->calls, c.tourPanelCalls);
    EXPECT_FALSE(box);
  }
}

namespace {
// The song-locked box over a real catalogue song whose requirements each case sets (the catalogue's songs
// ask for fame alone).
class SongLocked : public rdtest::MsgBoxTest {
 protected:
  void SetUp() override {
    MsgBoxTest::SetUp();
    // The tests write requirements into this object, and the box sees them because it looks up the
    // same song by its id in setFields.
    song = GameSongs::getMusicData(kSong);
    ASSERT_TRUE(song);
    box = uiMsgSongLocked::activate();
    ASSERT_TRUE(box);
  }
  void holdNothing() const {
    // Assigning zeros over the current size keeps each list's length, so the cases can still index
    // it by id afterwards.
    for (auto* l : {&p->HasGuitars, &p->HasBasses, &p->HasDrums, &p->HasBandMember}) l->assign(l->size(), 0);
  }
  bool shown(const std::string& path) const {
    auto o = box->gameObject().find(path);
    // Looks at the object's own flag, not at its parents, so a child of a hidden group can still
    // count as shown. The cases below rely on that for requirements that are already met.
    return o && o->activeSelf();
  }
  static constexpr int kSong = 12;
  std::shared_ptr<MusicData> song;
  Ref<uiMsgSongLocked> box;
};

const std::string kAct = "lockObjects/actionNeededObjs/";
}  // namespace

TEST_F(SongLocked, SetFieldsShowsTheInstrumentOrMemberToGetAndTicksWhatIsMet) {
  EquipmentRow rank2Drums;
  // Keeps the first rank 2 set in the catalogue; once it is found, the condition skips the rest.
  for (const auto& d : GameEquipment::Drums)
    if (!rank2Drums && d->Rank == 2) rank2Drums = d;
  ASSERT_TRUE(rank2Drums);
  const std::string drums5 = GameEquipment::getEquipment(3, 5)->Name;
  const std::string guitar2 = GameEquipment::getEquipment(1, 2)->Name;
  const std::string bass4 = GameEquipment::getEquipment(2, 4)->Name;
  const std::string member5 = GameBandMembers::getMember(5)->Name;

  struct Case {
    const char* name;
    // Zero means not asked. Equipment types are 1 guitar, 2 bass and 3 drums; a rank fills the
    // action text, while an id fills the name label and picks an image. With type 1 and id 2 the
    // sprite is Sprites/Instruments/1_2. Roles are 1 singer, 2 guitarist, 3 bassist and 4 drummer,
    // where a level fills the action text and a member id the name and image.
    int eqType, eqRank, eqId, role, level, memberId;
    std::function<void()> hold;
    bool actionGroup;
    const char* title;   // "" hidden
    std::string action;  // "" hidden
    std::string label;   // "" hidden
    const char* image;   // the one image shown, "" none
    std::string sprite;
    bool tick;
  } cases[] = {
      {"fame only", 0, 0, 0, 0, 0, 0, [] {}, false, "", "", "", "", "", false},
      {"drums of rank 2", 3, 2, 0, 0, 0, 0, [] {}, true, "Rent", "Rank 2 drums set", "", "", "", false},
      {"drums of rank 2 held", 3, 2, 0, 0, 0, 0, [&] { p->HasDrums[rank2Drums->Id] = 1; }, false, "Rent",
       "Rank 2 drums set", "", "", "", true},
      {"one drum set", 3, 0, 5, 0, 0, 0, [] {}, true, "Rent", "", drums5 + " drum set", "drumNeededImg",
       "Sprites/Instruments/3_5", false},
      {"one guitar held", 1, 0, 2, 0, 0, 0, [&] { p->HasGuitars[2] = 1; }, false, "Rent", "", guitar2 + " guitar",
       "guitarNeededImg", "Sprites/Instruments/1_2", true},
      {"one bass", 2, 0, 4, 0, 0, 0, [] {}, true, "Rent", "", bass4 + " bass", "bassNeededImg",
       "Sprites/Instruments/2_4", false},
      {"bassist at level 3", 0, 0, 0, 3, 3, 0, [] {}, true, "Upgrade", "bassist Level 3", "", "", "", false},
      {"guitarist at level 2", 0, 0, 0, 2, 2, 0, [] {}, true, "Upgrade", "guitarrist Level 2", "", "", "", false},
      {"drummer at level 4", 0, 0, 0, 4, 4, 0, [] {}, true, "Upgrade", "drummer Level 4", "", "", "", false},
      {"singer at level 2 reached", 0, 0, 0, 1, 2, 0,
       [&] {
         p->HasBandMember[0] = 1;
         // Being hired is not the whole requirement here, the level has to match too. holdNothing
         // takes the member back but does not touch this level.
         GameBandMembers::getMember(0)->Level = 2;
       },
       false, "Upgrade", "Singer level 2", "", "", "", true},
      {"one member", 0, 0, 0, 2, 0, 5, [] {}, true, "Hire", "", member5, "bandMemberNeededImg", "Sprites/Members/5",
       false},
      {"one member hired", 0, 0, 0, 2, 0, 5, [&] { p->HasBandMember[5] = 1; }, false, "Hire", "", member5,
       "bandMemberNeededImg", "Sprites/Members/5", true},
      // Both asked: the member's title, text and tick over the instrument's; the instrument is met here.
      {"rank guitar and drummer level", 1, 3, 0, 4, 2, 0,
       [&] {
         // Every rank 3 guitar is held, so the instrument is met whichever one is looked at, and
         // the missing drummer level alone keeps the group open and the tick off.
         for (const auto& g : GameEquipment::Guitars)
           if (g->Rank == 3) p->HasGuitars[g->Id] = 1;
       },
       true, "Upgrade", "drummer Level 2", "", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case gave the player; it has to come before hold, which adds what
    // this case needs.
    holdNothing();
    c.hold();
    song->EquipmentTypeNeeded = c.eqType;
    song->EquipmentRankNeeded = c.eqRank;
    song->EquipementIdNeeded = c.eqId;
    song->BandMemberTypeNeeded = c.role;
    song->BandMemberLvlNeeded = c.level;
    song->BandMemberIdNeeded = c.memberId;
    box->setFields(kSong);  // the same box, filled anew by each case
    // Proves that the box works on the very object whose requirements were just written.
    EXPECT_TRUE(box->Song == song);
    EXPECT_EQ(text(*box, "txtSongTitle"), song->MusicTitle);
    EXPECT_EQ(shown("lockObjects/actionNeededObjs"), c.actionGroup);
    // The fame group moves left to -250 to make room for the action group and returns to the
    // middle at 0 when it stands alone. Its height stays the same.
    const Vec3 at = box->fameNeededObjs->transform.localPosition;
    EXPECT_EQ(at.x, c.actionGroup ? -250 : 0);
    EXPECT_EQ(at.y, -145);
    // What the hidden group holds is read as it stands; what shows, as a player reads it.
    auto label = [&](const std::string& path) { return c.actionGroup ? text(*box, path) : box->getText(path)->text; };
    // The title keeps its own state when the group is hidden: for the held guitar the group is
    // off, yet the title Rent and the tick inside it are on.
    EXPECT_EQ(shown(kAct + "txtActionTitle"), *c.title != 0);
    if (*c.title) {
      EXPECT_EQ(label(kAct + "txtActionTitle"), c.title);
    }
    EXPECT_EQ(shown(kAct + "txtAction"), !c.action.empty());
    if (!c.action.empty()) {
      EXPECT_EQ(label(kAct + "txtAction"), c.action);
    }
    EXPECT_EQ(shown(kAct + "txtBandMemberName"), !c.label.empty());
    if (!c.label.empty()) {
      EXPECT_EQ(label(kAct + "txtBandMemberName"), c.label);
    }
    // All four images are checked in each case, so one left on by an earlier case is noticed. An
    // empty image name matches none of them.
    for (const char* img : {"bandMemberNeededImg", "guitarNeededImg", "bassNeededImg", "drumNeededImg"}) {
      bool on = std::string(img) == c.image;
      EXPECT_EQ(shown(kAct + img), on) << img;
      if (on) {
        EXPECT_EQ(box->getImage(kAct + img)->sprite, c.sprite);
      }
    }
    EXPECT_EQ(shown(kAct + "checkAction"), c.tick);
  }
}

TEST_F(SongLocked, TheFameTickShowsOnceTheFameIsReached) {
  song->FameLvlNeeded = 100;
  // The order matters because one box is refilled each time: 100 turns the tick on, 99 must turn
  // it off again, and 250 followed by 0 repeats that. Exactly 100 already counts as reached.
  for (int fame : {100, 99, 250, 0}) {
    p->FameLevel = fame;
    box->setFields(kSong);
    EXPECT_EQ(text(*box, "lockObjects/fameNeededObjs/txtFameNeeded"), "100");
    EXPECT_EQ(shown("lockObjects/fameNeededObjs/checkFame"), fame >= 100) << fame;
  }
}

TEST_F(SongLocked, ClosingHandsBackToTheFirstScreenThatIsSet) {
  auto allSongs = screen("uiLocationAllSongs"), practice = screen("uiPractice"), duel = screen("uiLocationDuelTour"),
       tourLoc = screen("uiTournamentLocation");
  struct Case {
    const char* name;
    std::function<void(uiMsgSongLocked&)> open;
    const char* who;  // "" nobody
  } cases[] = {
      {"every screen",
       [&](uiMsgSongLocked& b) {
         // The three calls fill one box, so that all four screens have been handed to it before it
         // closes, and just the all-songs list may answer.
         b.init(kSong, practice, tourLoc);
         b.init3(kSong, duel);
         b.init2(kSong, allSongs);
       },
       "uiLocationAllSongs.doneLockedMsg"},
      {"practice over duel and tournament location",
       [&](uiMsgSongLocked& b) {
         b.init3(kSong, duel);
         b.init(kSong, practice, tourLoc);
       },
       "uiPractice.MsgActive"},
      // The practice screen sets its fields itself.
      {"practice alone",
       [&](uiMsgSongLocked& b) {
         b.UIPractice = practice;
         b.UITourLoc = {};
         b.setFields(kSong);
         b.popIn();
       },
       "uiPractice.MsgActive"},
      {"duel over tournament location",
       [&](uiMsgSongLocked& b) {
         b.init(kSong, {}, tourLoc);
         b.init3(kSong, duel);
       },
       "uiLocationDuelTour.doneLockedMsg"},
      {"tournament location", [&](uiMsgSongLocked& b) { b.init(kSong, {}, tourLoc); },
       "uiTournamentLocation.doneLockedMsg"},
      {"none", [&](uiMsgSongLocked& b) { b.init(kSong, {}, {}); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& s : {allSongs, practice, duel, tourLoc}) {
      s->calls.clear();
      // Raised before each case so that a flag the box clears stands out. The practice screen is
      // answered in this way, the other three by a doneLockedMsg call.
      s->MsgActive = true;
    }
    // Drops earlier log lines, so that the tryClose found below cannot come from a previous case.
    Log::clearCaptured();
    auto b = uiMsgSongLocked::activate();
    c.open(*b);
    ASSERT_TRUE(press(*b, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(Log::contains("tryClose"));
    std::vector<std::string> got;
    for (const auto& s : {allSongs, practice, duel, tourLoc}) {
      for (const auto& call : s->calls) got.push_back(s->gameObject().name + "." + call);
      if (!s->MsgActive) got.push_back(s->gameObject().name + ".MsgActive");
    }
    // The whole list is compared, so a second screen being answered fails the case just as a
    // missing answer does.
    EXPECT_EQ(got, *c.who ? std::vector<std::string>{c.who} : std::vector<std::string>{});
    EXPECT_FALSE(b);
  }
  // A screen gone before the box closes counts as not set.
  auto b = uiMsgSongLocked::activate();
  b->init2(kSong, allSongs);
  b->init3(kSong, duel);
  // Destroying the object makes the Ref kept by the box test false, and the answer passes on to
  // the duel screen.
  destroy(&allSongs->gameObject());
  duel->calls.clear();
  ASSERT_TRUE(press(*b, "btnClose"));
  EXPECT_EQ(duel->calls, std::vector<std::string>{"doneLockedMsg"});
}
