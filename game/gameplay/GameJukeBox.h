#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

// Holders of clips and materials set on the stage scene; nothing reads them but their own accessors.
class GameJukeBox : public eng::Component {
 public:
  std::vector<std::shared_ptr<eng::AudioClip>> audioClips;
  void Start() override;
  // The clip at `_ind`, or nothing outside the list.
  std::shared_ptr<eng::AudioClip> getSong(int _ind) const;
};

class GameMaterials : public eng::Component {
 public:
  std::shared_ptr<eng::Material> Blue, Red, Green;
  void Start() override;
};
