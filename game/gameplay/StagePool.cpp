/*
 * Keeps stage objects alive and hidden between uses. The `PooledObject` mark ties it together:
 * `make` puts it on each copy, `take` looks for one whose flag is free, and `releaseStageObject`
 * sends marked objects back and destroys the rest. `EffectRing` does without marks and simply
 * replays its copies in rotation.
 */
#include "gameplay/StagePool.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Registry.h"

void PooledObject::giveBack() {
  // Fails for a mark that was given no pool or whose pool is gone; the object is then only hidden,
  // and its scale is left alone.
  if (auto p = pool.lock()) {
    p->give(gameObject());
    return;
  }
  inUse = false;
  gameObject().setActive(false);
}

void releaseStageObject(eng::Ref<eng::Object>& o) {
  if (eng::Object* obj = o.get()) {
    if (auto pooled = obj->getComponent<PooledObject>())
      pooled->giveBack();
    else
      eng::destroy(obj);
  }
  o.reset();
}

std::shared_ptr<StagePool> StagePool::create(std::shared_ptr<const eng::Template> tmpl, eng::Object* root,
                                             std::shared_ptr<const eng::Template> child) {
  auto p = std::make_shared<StagePool>();
  p->tmpl_ = std::move(tmpl);
  p->child_ = std::move(child);
  p->root_ = root ? root->ref() : eng::Ref<eng::Object>{};
  return p;
}

eng::Ref<eng::Object> StagePool::make() {
  if (!tmpl_ || !root_) return {};
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*tmpl_, root_.get());
  if (!o) return {};
  auto mark = o->addComponent<PooledObject>();
  // A weak link, so copies do not keep their pool alive. It needs a pool owned by a shared_ptr, as
  // `create` makes it.
  mark->pool = weak_from_this();
  if (child_) {
    eng::Ref<eng::Object> c = eng::Resources::instantiate(*child_, o.get());
    if (c) {
      // This mark gets no pool; it is what `childOf` recognises the trail by.
      c->addComponent<PooledObject>();
      c->setActive(false);
    }
  }
  o->setActive(false);
  copies_.push_back(o);
  return o;
}

eng::Ref<eng::Object> StagePool::take() {
  for (size_t n = 0; n < copies_.size(); ++n) {
    // The search starts after the copy taken last and wraps: with 4 copies and `next_` at 3 it
    // tries 3, 0, 1, 2. Destroyed copies are passed over but still count in `size`.
    size_t i = (next_ + n) % copies_.size();
    eng::Object* o = copies_[i].get();
    if (!o) continue;
    auto mark = o->getComponent<PooledObject>();
    if (!mark || mark->inUse) continue;
    next_ = (i + 1) % copies_.size();
    mark->inUse = true;
    o->setActive(true);
    return copies_[i];
  }
  eng::Ref<eng::Object> o = make();
  if (!o) return {};
  o->getComponent<PooledObject>()->inUse = true;
  o->setActive(true);
  return o;
}

void StagePool::give(eng::Object& copy) {
  if (auto mark = copy.getComponent<PooledObject>()) mark->inUse = false;
  copy.setActive(false);
  // Undoes any scaling by the last user, so the next one gets the copy at scale one.
  copy.transform.localScale = eng::Vec3::one();
}

void StagePool::reserve(int n) {
  // A failed `make` adds nothing, so going on would loop forever.
  while (size() < n)
    if (!make()) return;
}

int StagePool::inUse() const {
  int n = 0;
  for (const auto& c : copies_)
    if (eng::Object* o = c.get())
      if (auto mark = o->getComponent<PooledObject>(); mark && mark->inUse) ++n;
  return n;
}

eng::Ref<eng::Object> StagePool::childOf(eng::Object& copy) {
  for (const auto& c : copy.children())
    if (!c->isDestroyed() && c->getComponent<PooledObject>()) return c->ref();
  return {};
}

namespace {
void collectSystems(eng::Object& o, std::vector<eng::Ref<eng::ParticleSystem>>& out) {
  for (const auto& s : o.getComponents<eng::ParticleSystem>()) out.push_back(s);
  for (const auto& c : o.children()) collectSystems(*c, out);
}
}  // namespace

EffectRing::EffectRing(std::shared_ptr<const eng::Template> tmpl, eng::Object* root, int copies) {
  if (!tmpl || !root) return;
  for (int i = 0; i < copies; ++i) {
    eng::Ref<eng::Object> o = eng::Resources::instantiate(*tmpl, root);
    // A failed copy ends the filling; the ring works with those made so far.
    if (!o) return;
    Slot s{o, {}};
    collectSystems(*o, s.systems);
    // Made ahead: nothing shows until the first play.
    for (auto& ps : s.systems) {
      ps->Stop();
      ps->Clear();
    }
    slots_.push_back(std::move(s));
  }
}

void EffectRing::play(eng::Vec3 pos) {
  if (slots_.empty()) return;
  Slot& s = slots_[next_];
  // Moved on before the check below, so a destroyed copy costs one showing and does not block the
  // ring. With more overlapping showings than copies, the oldest is cut short.
  next_ = (next_ + 1) % slots_.size();
  if (!s.obj) return;
  s.obj->transform.localPosition = pos;
  for (auto& ps : s.systems)
    if (ps) ps->Play();
}

namespace {
eng::Class<PooledObject> reg("PooledObject");
}  // namespace
