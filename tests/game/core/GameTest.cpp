/*
 * Checks that music bundle lookups give null when nothing has been downloaded, and that booting
 * the engine resets state kept in Game.
 */
#include "core/Game.h"

#include <gtest/gtest.h>

#include "tests/support/Fixtures.h"

namespace {

using GameTest = rdtest::EngineTest;

TEST_F(GameTest, MusicPackIsEmptyBeforeItHasDownloadedAndForAnyOtherNumber) {
  for (int id : {-1, 0, 1, 5, 9, 10}) EXPECT_EQ(Game::getMusicBundle(id), nullptr) << id;
}

TEST_F(GameTest, AFreshEngineStartsWithEmptyRegistries) {
  Game::OnUI = true;
  eng::Headless::boot();
  EXPECT_FALSE(Game::OnUI);
}

}  // namespace
