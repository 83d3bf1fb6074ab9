#include "gameplay/SongManager.h"

#include "core/Game.h"

std::shared_ptr<SongManager> SongManager::create() {
  auto s = std::make_shared<SongManager>();
  Game::songManager = s;
  return s;
}

void SongManager::pulse() {
  if (!SongRunning) return;
}
