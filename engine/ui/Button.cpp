#include "engine/ui/Button.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"

namespace eng {

bool Button::click() {
  if (!interactable || !isActiveAndEnabled() || !onClick || !CanvasGroup::allowsInput(gameObject())) return false;
  onClick();
  return true;
}

namespace {
// Binds at instantiation: the named handler on the components of the target and then the root, or without a
// target of the button's object and then each object above it up to the root.
void bindOnClick(Component& c, const Json& j, Instantiation& ctx) {
  auto& b = dynamic_cast<Button&>(c);
  b.handlerName = j.value("handler", std::string());
  std::string target = j.value("target", std::string());
  Button* bp = &b;
  ctx.deferred.push_back([bp, target, &ctx] {
    std::vector<Object*> candidates;
    if (!target.empty()) {
      if (Object* t = ctx.resolve(target)) candidates.push_back(t);
      if (ctx.root && (candidates.empty() || candidates[0] != ctx.root)) candidates.push_back(ctx.root);
    } else {
      // The button's own object, then up to the template's root.
      for (Object* o = bp->owner(); o; o = o->parent()) {
        candidates.push_back(o);
        if (o == ctx.root) break;
      }
    }
    for (Object* o : candidates) {
      for (const auto& comp : o->components()) {
        if (auto h = Registry::handler(*comp, bp->handlerName)) {
          std::weak_ptr<Component> weak = comp;
          bp->onClick = [weak, h] {
            if (auto s = weak.lock())
              if (!s->isDestroyed()) h(*s);
          };
          return;
        }
      }
    }
    LookupLog::record(ctx.templatePath + ": no handler \"" + bp->handlerName + "\" for button " +
                      (bp->owner() ? bp->owner()->name : std::string("?")));
  });
}

Class<Button> reg("Button", [](Class<Button>& c) {
  c.field("interactable", &Button::interactable);
  c.field("pressedSprite", &Button::pressedSprite);
  c.custom("onClick", bindOnClick);
});
}  // namespace

}  // namespace eng
