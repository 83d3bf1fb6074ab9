/*
 * Resets the global registry and maps music pack numbers to their fields. The getter and the
 * setter both go through packSlot, so they share one range check.
 */
#include "core/Game.h"

#include "engine/scene/World.h"

namespace {
// A fresh engine (the next test) starts with empty registries.
const bool kHooked = (eng::Engine::onReset([] { Game::reset(); }, "game.registries"), true);
}  // namespace

namespace {
// The nine music packs by number.
std::shared_ptr<eng::AssetBundle>* packSlot(int id) {
  std::shared_ptr<eng::AssetBundle>* slots[] = {&Game::MusicBundle1, &Game::MusicBundle2, &Game::MusicBundle3,
                                                &Game::MusicBundle4, &Game::MusicBundle5, &Game::MusicBundle6,
                                                &Game::MusicBundle7, &Game::MusicBundle8, &Game::MusicBundle9};
  // Number 1 maps to slots[0] and 9 to slots[8]; 0 or 10 gives null, which both callers test
  // before use.
  return id >= 1 && id <= 9 ? slots[id - 1] : nullptr;
}
}  // namespace

std::shared_ptr<eng::AssetBundle> Game::getMusicBundle(int id) {
  auto* slot = packSlot(id);
  // The caller gets its own share, so a pack in use outlives a later reset().
  return slot ? *slot : nullptr;
}

void Game::setMusicBundle(int id, std::shared_ptr<eng::AssetBundle> bundle) {
  if (auto* slot = packSlot(id)) *slot = std::move(bundle);
}

// Shared pointers only give up the registry's share here; an object held elsewhere lives on. The
// ui holder is emptied too.
void Game::reset() {
  Cam = {};
  BackgroundCam = {};
  songManager.reset();
  Jukebox = {};
  API.reset();
  Materials = {};
  sceneObjects = {};
  sceneBgs = {};
  GamePurchaser.reset();
  for (auto* b : {&MusicBundle1, &MusicBundle2, &MusicBundle3, &MusicBundle4, &MusicBundle5, &MusicBundle6,
                  &MusicBundle7, &MusicBundle8, &MusicBundle9})
    b->reset();
  LayerFx = {};
  LayerMusic = {};
  OnUI = false;
  ui::LoadCanvas = {};
  ui::Main = {};
}
