#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameTournaments.h"
#include "catalogues/Opponents.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiBattle.h"
#include "services/mmAPI.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class Versus : public rdtest::RoadTest {
 protected:
  // The versus screen as the controller opens it once an opponent is known.
  void meet(std::shared_ptr<MusicData> song, std::shared_ptr<OpponentAi> opp) {
    m->hideMainMenu();
    m->battleCurSong = std::move(song);
    m->opponentSet(std::move(opp));
    settle();
  }
  static std::shared_ptr<OpponentAi> rosterBand() { return Opponents::AllOpponents.at(0); }
};
}  // namespace

TEST_F(Versus, TheTitleNamesTheDuelOrTheRoundAndTheWordTheDifficulty) {
  auto song = GameSongs::getMusicData(10);
  const char* words[] = {"ROOKIE", "PRO", "ROCKSTAR", "LEGEND"};
  for (int level = 1; level <= 4; ++level) {
    song->DifficultyLevel = level;
    meet(song, rosterBand());
    EXPECT_EQ(shown("uiBattle/txtTitle"), "Duel in New York");
    EXPECT_EQ(shown("uiBattle/txtDifficulty"), words[level - 1]);
  }
  song->DifficultyLevel = 1;
  struct Case {
    int bands;
    std::vector<std::string> rounds;
  } cases[] = {{4, {"First round", "Final round"}},
               {8, {"First round", "Second round", "Final round"}},
               {32, {"First round", "Second round", "Third round", "Fourth round", "Final round"}}};
  m->OnTournament = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bands);
    m->CurTournament =
        std::make_shared<Tournament>(GameTournaments::getTournament(0), GameLocations::getLocation(0), c.bands);
    for (size_t step = 0; step < c.rounds.size(); ++step) {
      m->CurTournament->CurrentStep = static_cast<int>(step) + 1;
      meet(song, rosterBand());
      EXPECT_EQ(shown("uiBattle/txtTitle"), c.rounds[step]) << step + 1;
    }
  }
  m->OnTournament = false;
  m->CurTournament.reset();
}

// Each card shows its own band's levels, members as "Level " and instruments as "Level: ". The player's come
// from the rows the player upgrades; an online band's are what the battle service sends; a band whose
// levels nobody sent (the roster's, a recorded run) shows none, never the player's.
TEST_F(Versus, EachCardShowsTheLevelsOfItsOwnBand) {
  GameBandMembers::getMember(0)->setMemberLevel(3);
  GameEquipment::getEquipment(1, 0)->setEquipmentLevel(3);
  const std::string member = "uiBandMembersBattleCard/member1/txtMemberLvl";
  const std::string guitar = "uiEquipmentBattleCard/guitar/txtEquipmentLvl";
  // The same singer and guitar as the player's, in each kind of band.
  auto roster = std::make_shared<OpponentAi>(*rosterBand());
  roster->OppInfo = std::make_shared<GameOpponentInfo>(0, "Level Three", 120, std::array<int, 3>{0, 0, 0},
                                                       std::array<int, 4>{0, 5, 6, 7}, -1);
  auto recorded = std::make_shared<OpponentAi>("b1", "u1", "Recorded", 40, "0|0|0", "0|1|2|3", -1, "10|20", 30);
  struct Case {
    const char* what;
    std::shared_ptr<OpponentAi> opp;
    std::vector<int> items;  // a battle's start from the battle service, when not empty
    const char *title, *fame;
    const char* memberLvl;  // "" when none shows
    const char* guitarLvl;
  } cases[] = {
      {"roster band", roster, {}, "Level Three", "120", "", ""},
      {"recorded run", recorded, {}, "Recorded", "40", "", ""},
      {"online band",
       rosterBand(),
       {0, 4, 0, 1, 0, 1, 0, 2, 1, 1, 2, 1, 3, 1, -1},
       "Far Away",
       "80",
       "Level 2",
       "Level: 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    meet(GameSongs::getMusicData(10), c.opp);
    if (!c.items.empty()) {
      uiBattle::Instance->onBattleStart("Far Away", 80, c.items, 10);
      settle();
    }
    EXPECT_EQ(shown("uiBattle/playerCard/" + member), "Level 3");
    EXPECT_EQ(shown("uiBattle/playerCard/" + guitar), "Level: 3");
    EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), c.title);
    EXPECT_EQ(shown("uiBattle/opponentCard/txtTotalFame"), c.fame);
    EXPECT_EQ(shown("uiBattle/opponentCard/uiLuckyCharmBattleCard/txtLuckyCharmNone"), "No lucky charm");
    EXPECT_EQ(shown("uiBattle/opponentCard/uiBandMembersBattleCard/member1/txtMemberName"),
              GameBandMembers::getMember(0)->Name);
    for (const auto& [path, want] : {std::pair{member, c.memberLvl}, std::pair{guitar, c.guitarLvl}}) {
      if (*want)
        EXPECT_EQ(shown("uiBattle/opponentCard/" + path), want);
      else
        EXPECT_FALSE(rdtest::seen("Canvas GUI/uiBattle/opponentCard/" + path));
    }
    EXPECT_TRUE(tidy());
  }
}

// Opened without an opponent (online play only): the waiting dots cycle every 91 frames until the battle
// service starts the battle, whose countdown is its start delay less the song's lead-in.
TEST_F(Versus, WithoutAnOpponentTheScreenWaitsAndTheBattleStartSetsTheCountdown) {
  // A matchmaking service that takes the registration and then says nothing more: the screen waits.
  rdtest::ScriptedServer quietMatchmaking;
  quietMatchmaking.on("/register/", 200, "ok;r1;t1;k1");
  quietMatchmaking.on("/status/", 200, "ok;4;;;;");
  Game::API->MM_API->AppUrl = quietMatchmaking.url("/");
  auto song = GameSongs::getMusicData(10);
  song->DifficultyLevel = 2;
  auto versus = uiBattle::activate();
  ASSERT_TRUE(versus);
  versus->init(song, nullptr, nullptr, 0);
  EXPECT_EQ(logged("try to registerOnMMServer"), 1);
  std::string dots;
  for (int frame = 0; frame < 92; ++frame) {
    Headless::step(1.0f / 60);
    char count = static_cast<char>('0' + Headless::label("Canvas GUI/uiBattle/lookingForOpponent/comasTxt").size());
    if (dots.empty() || dots.back() != count) dots += count;
  }
  EXPECT_EQ(dots, "1231");
  EXPECT_TRUE(opened("uiBattle/lookingForOpponent"));
  EXPECT_FALSE(opened("uiBattle/txtTimer"));
  versus->onBattleStart("Far Away", 80, {3, 1, 4, 2, 5, 1, 8, 1, 9, 1, 10, 1, 11, 1, 6}, 10);
  EXPECT_FLOAT_EQ(versus->TimeLeft, 2.5f);
  settle();
  EXPECT_FALSE(opened("uiBattle/lookingForOpponent"));
  EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), "Far Away");
  EXPECT_EQ(shown("uiBattle/opponentCard/uiBandMembersBattleCard/member1/txtMemberName"),
            GameBandMembers::getMember(8)->Name);
  EXPECT_EQ(shown("uiBattle/opponentCard/uiEquipmentBattleCard/drums/txtEquipmentName"),
            GameEquipment::getEquipment(3, 5)->Name);
  EXPECT_EQ(shown("uiBattle/opponentCard/uiLuckyCharmBattleCard/txtLuckyCharmName"),
            GameLuckyCharms::getLuckyCharm(6)->Name);
  song->DifficultyLevel = 1;
}
