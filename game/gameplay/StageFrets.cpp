/*
 * Places the beat lines afresh each frame from the song clock, so they keep to the audio and no
 * error builds up.
 */
#include "gameplay/StageFrets.h"

#include <cmath>

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"

void StageFrets::Update() {
  auto& sm = Game::songManager;
  if (!sm || !sm->Active || !sm->Data || sm->TimeToDistance <= 0 || sm->Data->TimePerBeat <= 0) return;
  float t = sm->songTime();
  float beat = sm->Data->TimePerBeat;
  float first = sm->IntroTime + sm->Data->Offset;  // beat 0 on the song clock
  // The first beat not yet past the hit line.
  float k = std::ceil((t - first) / beat);
  for (size_t i = 0; i < Lines.size(); ++i) {
    eng::Object* line = Lines[i].get();
    if (!line) continue;
    float z = (first + (k + static_cast<float>(i)) * beat - t) * sm->TimeToDistance;
    line->transform.localPosition.z = z;
    line->setActive(z <= FarZ);
  }
}

namespace {
eng::Class<StageFrets> reg("StageFrets", [](eng::Class<StageFrets>& c) {
  c.field("Lines", &StageFrets::Lines);
  c.field("FarZ", &StageFrets::FarZ);
});
}  // namespace
