#pragma once
#include <gtest/gtest.h>

#include <string>

#include "catalogues/GameSongs.h"
#include "gameplay/MusicData.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

namespace rdtest {

// The duel road from the main menu of a fresh install: the account made on the local service as the
// welcome makes it, the starting band hired, the how-to-play popup never shown.
class RoadTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    m = bootFresh();
    ASSERT_TRUE(m);
    p = GameAPI::player();
    Game::API->registerAccount();
    ASSERT_TRUE(waitFor([this] { return !p->Unid.empty(); }));
    hireStartingBand();
    if (auto q = eng::findObject("Canvas GUI/uiWelcomeNewPlayer")) eng::destroy(q.get());
    m->showMainMenu(true);
    settle();
  }

  // Another player's recorded duel on the local service, as "register_battle/" stores it; returns its band.
  std::string recordDuel(int songId, int difficulty, const std::string& members, const std::string& equipment,
                         int charm, int fame = 0) {
    std::string reply = svc->accounts().call("create_account/", {{"gameversion", "122"}});
    std::string rest = reply.substr(6);
    std::string unid = rest.substr(0, rest.find(';'));
    std::string band = rest.substr(rest.find(';') + 1);
    // A run is offered for the chart version it was played on.
    auto song = GameSongs::getMusicData(songId);
    int version = difficulty == 1   ? song->version_easy
                  : difficulty == 2 ? song->version_normal
                  : difficulty == 3 ? song->version_hard
                                    : song->version_expert;
    rdserver::AccountService::Form f = {{"unid", unid},
                                        {"fame", std::to_string(fame)},
                                        {"songid", std::to_string(songId)},
                                        {"difficulty", std::to_string(difficulty)},
                                        {"precision", "0"},
                                        {"bandName", band},
                                        {"luckyCharmId", std::to_string(charm)},
                                        {"bandMembers", members},
                                        {"equipment", equipment},
                                        {"playerPts", "10|20|30"},
                                        {"totalPoints", "60"},
                                        {"win", "1"},
                                        {"tour", "0"},
                                        {"tourRound", "1"},
                                        {"battleIdOpponent", ""},
                                        {"version", std::to_string(version)}};
    std::string r = svc->accounts().call("register_battle/", f);
    EXPECT_EQ(r.rfind("ok;", 0), 0u) << r;
    return band;
  }

  // Main menu -> line-up check -> world map -> a location's duel list, each tapped where it shows.
  void toDuelList(int pin = 0) {
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(opened("uiBandEquipToPlay"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(opened("uiWorldMap"));
    ASSERT_TRUE(press("uiWorldMap/pins/pin" + std::to_string(pin)));
    ASSERT_TRUE(opened("uiLocationDuelTour"));
    ASSERT_TRUE(press("uiLocationDuelTour/chooseNbPlayers/btnDuel"));
    ASSERT_TRUE(opened("uiLocationDuelTour/songsForDuel"));
  }
  static std::string row(int songId) {
    return "uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song" + std::to_string(songId);
  }

  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
