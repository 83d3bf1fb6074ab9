#pragma once
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Vec.h"

// A note behaviour of an older stage: a tagged beat that remembers which note touched it and can light a hit
// effect. Nothing in the game uses it.
class GameBeat : public eng::Component {
 public:
  int beatType = 0;  // 1 to 5
  bool success = false;
  int waitingFrames = 0;
  int noteIndex = 0;  // 1 to 5
  bool hasTrail = false;
  eng::Ref<eng::Object> trailObj;
  float trailLenght = 0;
  std::shared_ptr<const eng::Template> specialEffectAsset;
  std::string tag;

  int index() const { return index_; }
  void setIndex(int i) { index_ = i; }

  // The colour and the opacity are not used.
  void Init(eng::Color color, float opacity, int _index, int _beatType);
  void OnBeat();
  void Success();
  void failBeat() {}
  void destroy();
  // Contact with another collider, by its name ("note1" to "note5").
  void onTriggerEnter(const std::string& otherName);

 private:
  int index_ = 0;
};
