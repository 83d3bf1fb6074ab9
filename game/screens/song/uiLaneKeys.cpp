/*
 * Places each lane's key every frame by taking the lane's stage position through the camera to the
 * screen, then to the canvas.
 */
#include "screens/song/uiLaneKeys.h"

#include <cctype>
#include <string>

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "gameplay/GameCam.h"
#include "gameplay/SongManager.h"

void uiLaneKeys::Update() {
  SongManager* song = Game::songManager.get();
  bool running = song && song->Active && Game::Cam;
  // Zero lanes when no song runs: each key found is then past the last lane and hidden before the
  // loop reaches the song or camera, either of which may be null.
  int lanes = running ? song->laneCount() : 0;
  for (int lane = 1; lane <= 4; ++lane) {
    eng::Ref<eng::Object> key = gameObject().find("key" + std::to_string(lane));
    if (!key) continue;
    key->setActive(lane <= lanes);
    if (lane > lanes) continue;
    eng::Vec3 ring = Game::Cam->getScreenPosition({song->NotePosX[static_cast<size_t>(lane)], 0, 0});
    eng::Vec2 at = eng::Canvas::screenToCanvas({ring.x, ring.y});
    key->transform.anchoredPosition = {at.x, at.y - Below};
    if (auto label = key->getComponent<eng::Text>()) {
      // toupper is undefined for a negative char, hence the unsigned cast first.
      std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(SongManager::laneKey(lane)))));
      if (label->text != letter) label->text = letter;
    }
  }
}

namespace {
eng::Class<uiLaneKeys> reg("uiLaneKeys", [](eng::Class<uiLaneKeys>& c) { c.field("Below", &uiLaneKeys::Below); });
}  // namespace
