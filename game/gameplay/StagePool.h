#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"

namespace eng {
class ParticleSystem;
}
class StagePool;

// Marks a copy that belongs to a pool: giving it back hides it for its next use instead of destroying it.
// A copy without a pool (a note's own trail) is only hidden, and shows again with its note.
class PooledObject : public eng::Component {
 public:
  std::weak_ptr<StagePool> pool;
  bool inUse = false;
  void giveBack();
};

// Destroys an object of the stage, or gives it back to its pool; empties the reference either way.
void releaseStageObject(eng::Ref<eng::Object>& o);

// Copies of one stage template, made ahead of a song and reused, so that the notes, trails and effects of a
// song cost no allocation while it plays. Copies wait hidden under the pool's root; a copy taken is shown
// where the caller puts it, and goes back hidden. A pool grows only when every copy is in use.
class StagePool : public std::enable_shared_from_this<StagePool> {
 public:
  // `child`, when given, is a second template made once under every copy and hidden (a note's trail).
  static std::shared_ptr<StagePool> create(std::shared_ptr<const eng::Template> tmpl, eng::Object* root,
                                           std::shared_ptr<const eng::Template> child = nullptr);
  // A copy, shown; empty when the template is missing.
  eng::Ref<eng::Object> take();
  void give(eng::Object& copy);
  // At least `n` copies exist.
  void reserve(int n);
  int size() const { return static_cast<int>(copies_.size()); }
  int inUse() const;
  // The hidden child made under a copy (a note's trail), or empty.
  static eng::Ref<eng::Object> childOf(eng::Object& copy);

 private:
  eng::Ref<eng::Object> make();
  std::shared_ptr<const eng::Template> tmpl_, child_;
  eng::Ref<eng::Object> root_;
  std::vector<eng::Ref<eng::Object>> copies_;
  size_t next_ = 0;
};

// Copies of one effect template played in turn: each showing starts the effect's particle systems again on
// the oldest copy. Effects end by themselves, so they are never given back.
class EffectRing {
 public:
  EffectRing() = default;
  EffectRing(std::shared_ptr<const eng::Template> tmpl, eng::Object* root, int copies);
  // Plays the effect with its root at world point `pos` (the ring's root stands at the origin).
  void play(eng::Vec3 pos);
  bool valid() const { return !slots_.empty(); }

 private:
  struct Slot {
    eng::Ref<eng::Object> obj;
    std::vector<eng::Ref<eng::ParticleSystem>> systems;
  };
  std::vector<Slot> slots_;
  size_t next_ = 0;
};
