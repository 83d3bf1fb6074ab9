/*
 * Publishes the holders of clips and materials through Game when they start; the fields registered
 * at the end let a scene fill them by name.
 */
#include "gameplay/GameJukeBox.h"

#include "core/Game.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Registry.h"

void GameJukeBox::Start() { Game::Jukebox = self<GameJukeBox>(); }

std::shared_ptr<eng::AudioClip> GameJukeBox::getSong(int _ind) const {
  // A negative index must be turned away before the cast to size_t, where it would become a huge
  // one.
  if (_ind < 0 || _ind >= static_cast<int>(audioClips.size())) return nullptr;
  return audioClips[static_cast<size_t>(_ind)];
}

void GameMaterials::Start() { Game::Materials = self<GameMaterials>(); }

namespace {
eng::Class<GameJukeBox> regJuke("GameJukeBox",
                                [](eng::Class<GameJukeBox>& c) { c.field("audioClips", &GameJukeBox::audioClips); });
eng::Class<GameMaterials> regMat("GameMaterials", [](eng::Class<GameMaterials>& c) {
  c.field("Blue", &GameMaterials::Blue);
  c.field("Red", &GameMaterials::Red);
  c.field("Green", &GameMaterials::Green);
});
}  // namespace
