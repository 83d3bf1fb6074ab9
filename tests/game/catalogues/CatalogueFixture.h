#pragma once
#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameTournaments.h"
#include "core/Game.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "engine/sys/Random.h"
#include "services/GameAPI.h"

namespace rdtest {

// Every catalogue filled in the start-up order, a fixed UTC clock and an empty preferences store; with
// withProfile() a facade with a fresh profile, as the game has once it has started.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::reset();
    eng::Prefs::deleteAll();
    eng::Prefs::flush();
    eng::UtcClock::setFixed(eng::DateTime::fromCivil(2026, 3, 5, 10, 0, 0));
    eng::Random::clearScript();
    eng::Random::seed(7);
    eng::Log::clearCaptured();
    GameBonus::init();
    GameLocations::init();
    GameEquipment::init();
    GameBandMembers::init();
    GameLuckyCharms::init();
    GameCash::init();
    GameSpecialPacks::init();
    GameTournaments::init();
  }
  void TearDown() override {
    Game::reset();
    GameCash::isStoreInitialized = nullptr;
    eng::Random::clearScript();
    eng::UtcClock::useSystem();
  }
  PlayerData& withProfile() {
    GameAPI::create();
    return *Game::API->Data;
  }
  static void at(int y, int mo, int d, int h, int mi, int s) {
    eng::UtcClock::setFixed(eng::DateTime::fromCivil(y, mo, d, h, mi, s));
  }
};

}  // namespace rdtest
