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

TEST_F(Versus, LevelsReadAsMembersAndInstrumentsWriteThem) {
  GameBandMembers::getMember(4)->setMemberLevel(3);
  GameEquipment::getEquipment(1, 2)->setEquipmentLevel(3);
  auto info = std::make_shared<GameOpponentInfo>(0, "Level Three", 120, std::array<int, 3>{2, 0, 0},
                                                 std::array<int, 4>{4, 5, 6, 7}, -1);
  auto opp = std::make_shared<OpponentAi>(*rosterBand());
  opp->OppInfo = info;
  meet(GameSongs::getMusicData(10), opp);
  EXPECT_EQ(shown("uiBattle/opponentCard/txtBandTitle"), "Level Three");
  EXPECT_EQ(shown("uiBattle/opponentCard/txtTotalFame"), "120");
  EXPECT_EQ(shown("uiBattle/opponentCard/uiBandMembersBattleCard/member1/txtMemberLvl"), "Level 3");
  EXPECT_EQ(shown("uiBattle/opponentCard/uiEquipmentBattleCard/guitar/txtEquipmentLvl"), "Level: 3");
  EXPECT_EQ(shown("uiBattle/opponentCard/uiLuckyCharmBattleCard/txtLuckyCharmNone"), "No lucky charm");
  EXPECT_TRUE(tidy());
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
