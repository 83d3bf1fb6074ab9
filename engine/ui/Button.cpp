#include "engine/ui/Button.h"

#include "engine/scene/Registry.h"

namespace eng {

bool Button::click() {
  if (!interactable || !isActiveAndEnabled() || !onClick) return false;
  onClick();
  return true;
}

namespace {
// Binds at instantiation: the named handler on the target object's components (the target, then the root).
void bindOnClick(Component& c, const Json& j, Instantiation& ctx) {
  auto& b = dynamic_cast<Button&>(c);
  b.handlerName = j.value("handler", std::string());
  std::string target = j.value("target", std::string("@"));
  Button* bp = &b;
  ctx.deferred.push_back([bp, target, &ctx] {
    Object* t = ctx.resolve(target);
    std::vector<Object*> candidates;
    if (t) candidates.push_back(t);
    if (ctx.root && ctx.root != t) candidates.push_back(ctx.root);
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
  c.custom("onClick", bindOnClick);
});
}  // namespace

}  // namespace eng
