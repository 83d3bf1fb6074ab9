/*
 * Walks the road from the main menu to a running song by pressing the buttons a player would,
 * checking on the way what each screen shows, what the profile pays and when the song engine takes
 * the song. The tests share song 10 in location 0 and differ in the opponent: a recorded run, a
 * roster band, or a recorded line-up with ids the catalogues lack. A run has to be recorded before
 * the walk begins, as the versus screen is where it shows up. From there no button is needed,
 * since the countdown starts the song by itself.
 */
#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Prefs.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiBattle.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class DuelRoad : public rdtest::RoadTest {
 protected:
  // From the duel list: song 10 at the difficulty it opens on, paid, past the popup when it shows, no charm,
  // until the versus screen is up.
  void toVersus(bool expectTutorial) {
    // The duel list must already be open. A failed ASSERT here leaves this helper only, so the
    // calling test still runs its next lines.
    ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
    ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
    settle();
    // Checked both ways, so a popup that comes back on a later duel fails just as a missing one
    // does.
    EXPECT_EQ(opened("uiTutorial"), expectTutorial);
    if (expectTutorial) {
      ASSERT_TRUE(press("uiTutorial/btnClose"));
    }
    ASSERT_TRUE(opened("uiWearLuckyCharm"));
    ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
    // Not-now goes on only after a delay and the versus screen comes later still, hence a wait on
    // the screen itself and not a fixed time.
    ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
    settle();
  }
  static std::string card(const char* which, const std::string& child) {
    return std::string("uiBattle/") + which + "/" + child;
  }
  // The song engine has taken the song: the screens are gone and the stage loads.
  bool songStarted(int id) const {
    // Each pointer is tested before the next is followed, so this is simply false while there is
    // no manager or no song data. True means the song was taken, not that it runs: Active comes
    // later.
    return Game::songManager && Game::songManager->Data && Game::songManager->Data->Id == id;
  }
};
}  // namespace

TEST_F(DuelRoad, TheMenuLeadsToASongAgainstTheRecordedRunOfTheService) {
  std::string rival = recordDuel(10, 1, "4|5|6|7", "1|2|3", 3, 0);
  auto song = GameSongs::getMusicData(10);
  // The catalogue row is shared and a difficulty choice writes into it. The run above is stored
  // for difficulty 1, so the song has to open on that level.
  ASSERT_EQ(song->DifficultyLevel, 1);

  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  ASSERT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_EQ(backdrop(), 3);
  EXPECT_EQ(shown("uiBandEquipToPlay/txtBandName"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown("uiBandEquipToPlay/uiBandMembers/member1/hired/txtName"), GameBandMembers::getMember(0)->Name);
  EXPECT_EQ(shown("uiBandEquipToPlay/uiBandMembers/member1/hired/txtTimeLeft"), "5x duels or tournaments");
  EXPECT_EQ(shown("uiBandEquipToPlay/uiEquipment/drums/rented/txtEquipmentName"),
            GameEquipment::getEquipment(3, 0)->Name);
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
  settle();
  EXPECT_FALSE(exists("uiBandEquipToPlay"));
  // Slots hold catalogue ids counted from 0, so a 0 is a real member or item, not an empty slot.
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{0, 0, 0}));
  ASSERT_TRUE(opened("uiWorldMap"));
  EXPECT_EQ(shown("uiWorldMap/playerStatus/txtTotalCash"), "200");
  EXPECT_EQ(shown("uiWorldMap/playerStatus/txtTotalFame"), "0");
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiWorldMap/pins/pin0"));
  settle();
  EXPECT_FALSE(opened("uiWorldMap"));
  ASSERT_TRUE(opened("uiLocationDuelTour"));
  EXPECT_EQ(shown("uiLocationDuelTour/txtTitle"), "New York");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiLocationDuelTour/chooseNbPlayers/btnDuel"));
  // Open songs first, each group in the location's order: 10 and 8 are open at fame 0.
  auto grid = findObject("Canvas GUI/" + row(10))->parent();
  // Children come in grid order, so comparing the whole list catches a wrong order or an extra row
  // as well as a missing one.
  std::vector<std::string> names;
  for (const auto& c : grid->children()) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"song10", "song8", "song4", "song12", "song5"}));
  EXPECT_EQ(shown(row(10) + "/txtSongTitle"), song->MusicTitle);
  EXPECT_TRUE(opened(row(4) + "/lockObjs"));
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
  settle();
  ASSERT_TRUE(opened("uiSongInfo"));
  EXPECT_FALSE(opened("uiLocationDuelTour"));
  EXPECT_EQ(shown("uiSongInfo/txtSongTitle"), song->MusicTitle);
  EXPECT_EQ(shown("uiSongInfo/txtDiffSelected"), "Easy");
  EXPECT_EQ(shown("uiSongInfo/cost/txtCost"), "50");
  EXPECT_EQ(shown("uiSongInfo/reward/txtRewardCash"), "150");
  EXPECT_EQ(shown("uiSongInfo/reward/txtRewardFame"), "5");
  // The level in force shows its mark in place of its button.
  EXPECT_TRUE(opened("uiSongInfo/easySelected"));
  EXPECT_FALSE(opened("uiSongInfo/btnEasy"));
  EXPECT_TRUE(tidy());

  // The first duel of the profile: paid, then the popup, its flag saved as it opens.
  ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
  settle();
  // 200 less the price of 50 leaves 150, taken at Play, before a charm or an opponent is settled.
  EXPECT_EQ(p->Cash, 150);
  ASSERT_TRUE(opened("uiTutorial"));
  EXPECT_EQ(p->ShowedTutorial, 1);
  EXPECT_EQ(Prefs::getString("api-showed-tutorial"), "1");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiTutorial/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiTutorial"));
  EXPECT_FALSE(exists("uiLocationDuelTour"));
  // The map stays, hidden, until the song is over.
  EXPECT_TRUE(m->Map && !m->Map->gameObject().activeSelf());
  ASSERT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_EQ(shown("uiWearLuckyCharm/playerStatus/txtTotalCash"), "150");
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  settle();
  EXPECT_FALSE(opened("uiWearLuckyCharm"));
  EXPECT_EQ(shown("uiBattle/txtTitle"), "Duel in New York");
  EXPECT_EQ(shown("uiBattle/txtSongTitle"), "song: " + song->MusicTitle);
  EXPECT_EQ(shown("uiBattle/txtDifficulty"), "ROOKIE");
  EXPECT_EQ(shown(card("playerCard", "txtBandTitle")), GameAPI::NameDecode(p->BandTitle));
  EXPECT_EQ(shown(card("opponentCard", "txtBandTitle")), rival);
  // Member 4 leads the recorded line-up while the player's first slot holds member 0, so a card
  // filled from the wrong side would show.
  EXPECT_EQ(shown(card("opponentCard", "uiBandMembersBattleCard/member1/txtMemberName")),
            GameBandMembers::getMember(4)->Name);
  // A recorded run carries no levels: the card shows none rather than the player's.
  EXPECT_FALSE(rdtest::seen("Canvas GUI/" + card("opponentCard", "uiBandMembersBattleCard/member1/txtMemberLvl")));
  EXPECT_FALSE(rdtest::seen("Canvas GUI/" + card("opponentCard", "uiEquipmentBattleCard/guitar/txtEquipmentLvl")));
  EXPECT_EQ(shown(card("opponentCard", "uiLuckyCharmBattleCard/txtLuckyCharmName")),
            GameLuckyCharms::getLuckyCharm(3)->Name);
  EXPECT_EQ(shown(card("playerCard", "uiLuckyCharmBattleCard/txtLuckyCharmNone")), "No lucky charm");
  EXPECT_TRUE(m->BattleOpponent && m->BattleOpponent->OppInfo->FromDB);
  EXPECT_EQ(backdrop(), 3);
  EXPECT_TRUE(tidy());
  // The duel spends one play of the line-up as the versus screen opens.
  EXPECT_EQ(playsLeft(), std::make_pair(4, 9));

  // The countdown reads whole seconds; the screen goes when it runs out and the song starts half a second
  // later.
  auto versus = uiBattle::Instance;
  ASSERT_TRUE(versus);
  // Read from the screen because the waiting above has already used part of the countdown.
  float left = versus->TimeLeft;
  EXPECT_GT(left, 4.0f);
  // Leaves 2.2 seconds, which must read 2; a count rounded up would read 3.
  settle(left - 2.2f);
  EXPECT_EQ(shown("uiBattle/txtTimer"), "2");
  // Now 0.2 seconds past zero: the screen is gone but the song is not yet taken. The next 0.4 make
  // it 0.6, beyond the half second.
  settle(2.4f);
  EXPECT_FALSE(opened("uiBattle"));
  EXPECT_FALSE(songStarted(10));
  settle(0.4f);
  EXPECT_TRUE(songStarted(10));
  EXPECT_EQ(Game::songManager->Opponent, m->BattleOpponent);
  EXPECT_FALSE(opened("uiWorldMap"));
  EXPECT_EQ(backdrop(), GameLocations::getLocation(0)->SceneBgId);
  // The stage loads behind the overlay, then the song runs.
  ASSERT_TRUE(waitFor([] { return Game::songManager->Active; }));
  EXPECT_TRUE(Game::songManager->Source);
}

// No run is recorded here, so the opponent is a roster band. Two duels share one test because the
// popup's flag must carry over from the first to the second.
TEST_F(DuelRoad, TheHowToPlayShowsOnceAndARosterBandStandsInWhenTheServiceHasNoRun) {
  toDuelList();
  toVersus(true);
  ASSERT_TRUE(m->BattleOpponent);
  EXPECT_FALSE(m->BattleOpponent->OppInfo->FromDB);
  // A roster title shows as it is stored, while the player's own goes through NameDecode.
  EXPECT_EQ(shown(card("opponentCard", "txtBandTitle")), m->BattleOpponent->OppInfo->BandTitle);
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(waitFor([this] { return songStarted(10); }));

  // Back home as a song's end brings the player; the second duel goes straight to the charm choice.
  m->quitGame();
  settle();
  ASSERT_TRUE(opened("uiMainMenu"));
  toDuelList();
  toVersus(false);
  // Two duels at 50 each take 200 down to 100; the first was left early and brought no reward.
  EXPECT_EQ(p->Cash, 100);
  ASSERT_TRUE(waitFor([this] { return songStarted(10); }));
}

// An id with no catalogue entry must empty its own slot only: the rest of the line-up still shows
// and the duel goes on.
TEST_F(DuelRoad, ARecordedLineUpOutsideTheCataloguesShowsEmptySlots) {
  p->ShowedTutorial = 1;
  recordDuel(10, 1, "99|-1|2|3", "-1|77|2", 55, 0);
  toDuelList();
  toVersus(false);
  // Still the recorded run: unknown ids do not make the game swap in a roster band.
  ASSERT_TRUE(m->BattleOpponent && m->BattleOpponent->OppInfo->FromDB);
  // Slots follow the recorded lists: "99|-1|2|3" gives members 1 to 4 and "-1|77|2" gives guitar,
  // bass and drums. An empty name means neither icon nor name may show.
  struct Slot {
    std::string path, name;
  } slots[] = {{"uiBandMembersBattleCard/member1", ""},
               {"uiBandMembersBattleCard/member2", ""},
               {"uiBandMembersBattleCard/member3", GameBandMembers::getMember(2)->Name},
               {"uiBandMembersBattleCard/member4", GameBandMembers::getMember(3)->Name},
               {"uiEquipmentBattleCard/guitar", ""},
               {"uiEquipmentBattleCard/bass", ""},
               {"uiEquipmentBattleCard/drums", GameEquipment::getEquipment(3, 2)->Name}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.path);
    std::string base = "Canvas GUI/" + card("opponentCard", s.path);
    // The search is case-sensitive: "member1" matches, while the equipment paths have no such
    // part.
    bool member = s.path.find("member") != std::string::npos;
    std::string name = base + (member ? "/txtMemberName" : "/txtEquipmentName");
    if (s.name.empty()) {
      EXPECT_FALSE(rdtest::seen(base + "/icon"));
      EXPECT_FALSE(rdtest::seen(name));
    } else {
      EXPECT_TRUE(rdtest::seen(base + "/icon"));
      EXPECT_EQ(rdtest::read(name), s.name);
    }
  }
  // Charm 55 reads the same as wearing none.
  EXPECT_EQ(shown(card("opponentCard", "uiLuckyCharmBattleCard/txtLuckyCharmNone")), "No lucky charm");
  EXPECT_FALSE(rdtest::seen("Canvas GUI/" + card("opponentCard", "uiLuckyCharmBattleCard/icon")));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(waitFor([this] { return songStarted(10); }));
}
