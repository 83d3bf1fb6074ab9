/*
 * Chooses the picture from the time since Awake and not from a frame counter, so a slow frame
 * skips pictures instead of slowing the sequence down.
 */
#include "stage/fxSprite.h"

#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "engine/ui/Image.h"

namespace {
eng::Class<fxSprite> reg("fxSprite", [](eng::Class<fxSprite>& c) {
  c.field("Speed", &fxSprite::Speed);
  c.field("Loop", &fxSprite::Loop);
  c.field("AutoDestroy", &fxSprite::AutoDestroy);
  c.field("Sprites", &fxSprite::Sprites);
  c.field("LoopStart", &fxSprite::LoopStart);
  c.field("LoopEnd", &fxSprite::LoopEnd);
  c.field("Target", &fxSprite::Target);
  c.field("TargetD", &fxSprite::TargetD);
});
}  // namespace

void fxSprite::Awake() {
  eng::Log::write("fxSprite Awake");
  StartTime = eng::Time::time();
  Img = gameObject().getComponent<eng::Image>();
  Destroyed = false;
}

void fxSprite::Update() {
  eng::Log::write("fxSprite Update");
  if (Sprites.empty()) return;
  int count = static_cast<int>(Sprites.size());
  // Rounds to the nearest index, so changes come half a picture early: at Speed 10, 0.12 s gives
  // picture 1 and 0.17 s gives picture 2.
  int i = eng::num::roundToInt((eng::Time::time() - StartTime) * Speed);
  if (i < 0) i = 0;
  const std::string* shown;
  bool finished = false;
  if (Loop) {
    shown = &Sprites[static_cast<size_t>(i % count)];
  } else if (i < count) {
    shown = &Sprites[static_cast<size_t>(i)];
  } else {
    // Past the end the last picture stays up unless AutoDestroy is set. A looping sequence never
    // gets here, so AutoDestroy has no effect on it.
    shown = &Sprites.back();
    finished = true;
  }
  if (Img) Img->sprite = *shown;
  if (finished && AutoDestroy) eng::destroy(&gameObject());
}

void fxSprite::OnDestroy() { Destroyed = true; }
