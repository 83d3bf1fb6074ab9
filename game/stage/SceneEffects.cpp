/*
 * Holds four independent components that each change only their own object, three of them a little
 * per frame by the frame time and one at creation.
 */
#include "stage/SceneEffects.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Time.h"

namespace {
eng::Class<RotateY> regRotate("RotateY");
eng::Class<ScrollText> regScroll("ScrollText", [](eng::Class<ScrollText>& c) {
  c.field("scrollSpeed", &ScrollText::scrollSpeed);
  c.field("offset", &ScrollText::offset);
});
eng::Class<DestroyObject> regDestroy("DestroyObject",
                                     [](eng::Class<DestroyObject>& c) { c.field("timer", &DestroyObject::timer); });
eng::Class<RemoveAwake> regRemove("RemoveAwake");
}  // namespace

void RotateY::Update() { gameObject().transform.localEulerAngles.y += eng::Time::deltaTime(); }

void ScrollText::Update() {
  // The divisor makes the default speed of 0.5 move the texture by 0.05 of its width per second.
  offset += eng::Time::deltaTime() * scrollSpeed / 10;
  if (auto r = gameObject().getComponent<eng::Renderer>()) r->material()->setTextureOffset("_MainTex", {offset, 0});
}

void DestroyObject::Update() {
  timer -= eng::Time::deltaTime();
  // The object goes in the first frame that brings the timer to zero or below, so up to one frame
  // late.
  if (timer <= 0) eng::destroy(&gameObject());
}

void RemoveAwake::Awake() { gameObject().setActive(false); }
