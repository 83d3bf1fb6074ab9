#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "screens/song/uiDynamicText.h"

// Copies of one floating-text template under the in-song screen, made before the song starts and used in
// turn: a text that has gone is hidden and shown again for the next grade, so a song makes no objects while
// it plays. A new copy is made only when every copy is on screen at once.
class FloatingTexts {
 public:
  // Makes `copies` hidden copies of the template under `parent`.
  void fill(std::shared_ptr<const eng::Template> t, eng::Object* parent, int copies);
  // A copy shown and started over, with the counts given; empty when there is no template.
  eng::Ref<uiDynamicText> show(float count, bool grow);
  size_t size() const { return copies_.size(); }
  // Copies on screen now.
  int live() const;
  const std::vector<eng::Ref<uiDynamicText>>& copies() const { return copies_; }

 private:
  eng::Ref<uiDynamicText> make();
  std::shared_ptr<const eng::Template> template_;
  eng::Ref<eng::Object> parent_;
  std::vector<eng::Ref<uiDynamicText>> copies_;
  size_t next_ = 0;  // where the search for a free copy starts
};
