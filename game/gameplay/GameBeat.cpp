/*
 * Places a beat and its hit effect at height 0.15 and depth 0, keeping only the beat's x. Init
 * comes first: it loads the effect template that Success instantiates, and without it Success only
 * sets its flag.
 */
#include "gameplay/GameBeat.h"

#include "engine/render/Space.h"
#include "engine/scene/Registry.h"

void GameBeat::Init(eng::Color, float, int _index, int _beatType) {
  index_ = _index;
  beatType = _beatType;
  if (beatType >= 1 && beatType <= 5) tag = "beat" + std::to_string(beatType);
  specialEffectAsset = eng::Resources::load("FX/HitNote2");
}

void GameBeat::OnBeat() {
  waitingFrames = 5;
  eng::Vec3 p = eng::worldPosition(gameObject());
  eng::setWorldPosition(gameObject(), {p.x, 0.15f, 0});
}

void GameBeat::Success() {
  success = true;
  if (!specialEffectAsset) return;
  eng::Ref<eng::Object> fx = eng::Resources::instantiate(*specialEffectAsset);
  if (fx) eng::setWorldPosition(*fx, {eng::worldPosition(gameObject()).x, 0.15f, 0});
}

void GameBeat::destroy() { eng::destroy(&gameObject()); }

void GameBeat::onTriggerEnter(const std::string& otherName) {
  // The length test comes first, so the fifth character exists when it is read: "note3" gives 3,
  // while "note6" leaves the earlier index in place.
  if (otherName.size() == 5 && otherName.rfind("note", 0) == 0 && otherName[4] >= '1' && otherName[4] <= '5')
    noteIndex = otherName[4] - '0';
}

namespace {
eng::Class<GameBeat> reg("GameBeat");
}  // namespace
