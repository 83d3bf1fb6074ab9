/*
 * Keeps a fixed world width in view by working out the orthographic size from the aspect ratio on
 * each Update. The game and background cameras publish themselves through Game in Awake, then
 * setUp finds the camera and applies the first size at once.
 */
#include "gameplay/GameCam.h"

#include "core/Game.h"
#include "engine/scene/Registry.h"

namespace {
constexpr eng::Vec3 kMenuAngle{0, 0, 0};
constexpr eng::Vec3 kGameAngle{40.84f, 0, 0};
}  // namespace

void GameCamBase::setUp(float width) {
  Cam = gameObject().getComponent<eng::Camera>();
  Width = width;
  Update();
}

// The window may change shape at any time: the visible width stays.
void GameCamBase::Update() {
  if (!Cam) return;
  float aspect = Cam->aspect();
  Height = aspect > 0 ? Width / aspect : Width;
  // The orthographic size is half the visible height: width 17.9 at 16:9 gives a height of about
  // 10.07 and a size of about 5.03.
  Cam->orthographicSize = Height / 2;
}

eng::Vec3 GameCamBase::getScreenPosition(eng::Vec3 _worldpos) const {
  return Cam ? Cam->worldToScreenPoint(_worldpos) : eng::Vec3{};
}

void GameCamBase::setMenuAngle() { gameObject().transform.localEulerAngles = kMenuAngle; }
void GameCamBase::setGameAngle() { gameObject().transform.localEulerAngles = kGameAngle; }

void GameCam::Awake() {
  Game::Cam = self<GameCam>();
  setUp(kWidth);
}

void BackgroundCam::Awake() {
  Game::BackgroundCam = self<BackgroundCam>();
  setUp(kWidth);
}

namespace {
eng::Class<GameCam> regGame("GameCam");
eng::Class<BackgroundCam> regBg("BackgroundCam");
eng::Class<GuiFxCam> regFx("GuiFxCam");
}  // namespace
