/*
 * Keeps a pool in which a copy counts as free as soon as its object is inactive, so nothing is
 * handed back by hand. fill comes first, show picks a free copy, and the text hides itself when
 * its count ends.
 */
#include "screens/song/FloatingTexts.h"

void FloatingTexts::fill(std::shared_ptr<const eng::Template> t, eng::Object* parent, int copies) {
  template_ = std::move(t);
  parent_ = parent ? parent->ref() : eng::Ref<eng::Object>{};
  copies_.clear();
  next_ = 0;
  if (!template_) return;
  // Leaves room for as many extra copies again, so those that show adds do not reallocate the list
  // at once.
  copies_.reserve(static_cast<size_t>(copies) * 2);
  for (int i = 0; i < copies; ++i) make();
}

eng::Ref<uiDynamicText> FloatingTexts::make() {
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*template_, parent_.get());
  eng::Ref<uiDynamicText> d = o ? o->getComponent<uiDynamicText>() : eng::Ref<uiDynamicText>{};
  if (!d) {
    if (o) eng::destroy(o);
    eng::LookupLog::record(template_->path + " has no uiDynamicText");
    return {};
  }
  // Makes the text hide itself at its end; without it the object would be destroyed and lost to
  // the pool.
  d->Pooled = true;
  o->setActive(false);
  copies_.push_back(d);
  return d;
}

eng::Ref<uiDynamicText> FloatingTexts::show(float count, bool grow) {
  if (!template_) return {};
  eng::Ref<uiDynamicText> d;
  // With four copies and next_ at 3 the search tries 3, 0, 1, 2. next_ may equal the size, as the
  // remainder wraps it.
  for (size_t n = 0; n < copies_.size() && !d; ++n) {
    size_t i = (next_ + n) % copies_.size();
    if (copies_[i] && !copies_[i]->gameObject().activeSelf()) {
      d = copies_[i];
      next_ = i + 1;
    }
  }
  if (!d) d = make();
  if (!d) return {};
  d->increase = grow;
  d->countToDisappear = count;
  d->curCount = count;
  // Comes last, because restart takes the first scale from increase.
  d->restart();
  return d;
}

int FloatingTexts::live() const {
  int n = 0;
  for (const auto& c : copies_)
    if (c && c->gameObject().activeSelf()) ++n;
  return n;
}
