#include "core/Game.h"

#include "engine/scene/World.h"

namespace {
// A fresh engine (the next test) starts with empty registries.
const bool kHooked = (eng::Engine::onReset([] { Game::reset(); }, "game.registries"), true);
}  // namespace

std::shared_ptr<eng::AssetBundle> Game::getMusicBundle(int id) {
  switch (id) {
    case 1:
      return MusicBundle1;
    case 2:
      return MusicBundle2;
    case 3:
      return MusicBundle3;
    case 4:
      return MusicBundle4;
    case 5:
      return MusicBundle5;
    case 6:
      return MusicBundle6;
    case 7:
      return MusicBundle7;
    case 8:
      return MusicBundle8;
    case 9:
      return MusicBundle9;
    default:
      return nullptr;
  }
}

void Game::setMusicBundle(int id, std::shared_ptr<eng::AssetBundle> bundle) {
  std::shared_ptr<eng::AssetBundle>* slots[] = {&MusicBundle1, &MusicBundle2, &MusicBundle3,
                                                &MusicBundle4, &MusicBundle5, &MusicBundle6,
                                                &MusicBundle7, &MusicBundle8, &MusicBundle9};
  if (id >= 1 && id <= 9) *slots[id - 1] = std::move(bundle);
}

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
