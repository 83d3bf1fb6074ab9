/*
 * Runs one light from a frame countdown: showSuccess starts it, Update hides the light when it
 * reaches 0, and showHold leaves no countdown, so the light stays until hide is called.
 */
#include "gameplay/GameStageBeatBand.h"

#include "engine/scene/Registry.h"

namespace {
constexpr int kSuccessFrames = 10;
}  // namespace

void GameStageBeatBand::Start() { hideSuccessFrames = 0; }

void GameStageBeatBand::Update() {
  if (hideSuccessFrames == 0) return;
  if (--hideSuccessFrames == 0) hide();
}

void GameStageBeatBand::showSuccess() {
  if (successBand) successBand->setActive(true);
  hideSuccessFrames = kSuccessFrames;
}

void GameStageBeatBand::showHold() {
  if (successBand) successBand->setActive(true);
  // Cancels the countdown of an earlier hit, which would otherwise put the light out during the
  // hold.
  hideSuccessFrames = 0;
}

void GameStageBeatBand::hide() {
  if (successBand) successBand->setActive(false);
}

namespace {
eng::Class<GameStageBeatBand> reg("GameStageBeatBand", [](eng::Class<GameStageBeatBand>& c) {
  c.field("successBand", &GameStageBeatBand::successBand);
});
}  // namespace
