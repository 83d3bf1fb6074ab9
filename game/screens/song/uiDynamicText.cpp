/*
 * Scales a text up or down by a frame count and then removes it. restart shows the text and leaves
 * a pending start, the next Update turns that into a running count, and finish ends it.
 */
#include "screens/song/uiDynamicText.h"

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

namespace {
// Frames a grown text stays at its last size before it goes.
constexpr float kHoldFrames = 10;
}  // namespace

void uiDynamicText::Start() {
  active = true;
  curCount = countToDisappear;
  pendingStart_ = false;
}

void uiDynamicText::restart() {
  active = false;
  pendingStart_ = true;
  // A reused copy still has the scale of its last run, so the first frame's size is set before the
  // object is shown.
  float s = increase ? 0.0f : 1.0f;
  gameObject().transform.localScale = {s, s, s};
  gameObject().setActive(true);
}

void uiDynamicText::Update() {
  if (pendingStart_) Start();
  if (!active) return;
  if (curCount > 0) {
    float a = curCount;
    curCount -= 1;
    // With a count of 20 a growing text goes from 0 to 0.95 and then holds that size.
    float s = a / countToDisappear;
    if (increase) s = 1 - s;
    gameObject().transform.localScale = {s, s, s};
  } else if (increase && curCount > -kHoldFrames) {
    curCount -= 1;
  } else {
    finish();
  }
}

void uiDynamicText::finish() {
  active = false;
  // Going inactive is what marks a pooled text as free for FloatingTexts::show.
  if (Pooled) {
    gameObject().setActive(false);
    return;
  }
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiDynamicText> reg("uiDynamicText", [](eng::Class<uiDynamicText>& c) {
  c.field("countToDisappear", &uiDynamicText::countToDisappear);
  c.field("curCount", &uiDynamicText::curCount);
  c.field("increase", &uiDynamicText::increase);
});
}  // namespace
