/*
 * Finds what lies under a screen point, turns presses into button clicks and lists what to draw.
 * Drawing and hit testing walk the same sorted canvases, and the hits are then reversed so that
 * the topmost comes first. The pointer list is the shared state: dispatchPointers updates it as a
 * step of the frame, while isPressed and collectDrawables read it and test again whether the
 * pointer is over its button. A click needs the button under the pointer at release to be the one
 * that was pressed.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <memory>

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
template <class T>
T* firstOf(const Object& o) {
  for (const auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) return t;
  return nullptr;
}

// Inactive or destroyed objects are left out with all below them. A disabled canvas does not end
// the search: an enabled one deeper down is still found.
void findCanvases(Object& o, std::vector<Canvas*>& out) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (Canvas* c = firstOf<Canvas>(o); c && c->enabled()) {
    out.push_back(c);
    return;  // a canvas inside a canvas is part of it
  }
  for (size_t i = 0; i < o.children().size(); ++i) findCanvases(*o.children()[i], out);
}

bool isRaycastTarget(const Object& o) {
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (auto* t = dynamic_cast<const TextBase*>(c.get()); t && t->raycastTarget) return true;
  }
  return false;
}

// A finger or the mouse while it is down. `pressed` stays the same when the pointer slides off the
// button, so sliding back and letting go still clicks. It is weak, so a held press does not keep a
// removed button alive.
struct Pointer {
  int id;
  Vec2 pos;
  std::weak_ptr<Component> pressed;
  bool seen = false;
};
std::vector<Pointer>& pointers() {
  static std::vector<Pointer> p;
  return p;
}
unsigned long gClicks = 0;
const Button* gLastClicked = nullptr;
// The mouse shares the list with the fingers, so no finger may carry this id.
constexpr int kMouseId = -1;

std::weak_ptr<Component> pressAt(Vec2 pos) {
  Button* b = UISystem::buttonAt(pos);
  if (!b) return {};
  return b->shared_from_this();
}

// The lock keeps the button alive while its click runs. The cast holds because pressAt stores
// nothing but buttons. A click for which click() returns false is not counted.
void release(const Pointer& p) {
  auto pressed = p.pressed.lock();
  if (!pressed || pressed->isDestroyed()) return;
  auto* b = static_cast<Button*>(pressed.get());
  if (UISystem::buttonAt(p.pos) == b && b->click()) {
    ++gClicks;
    gLastClicked = b;
  }
}

Pointer* byId(int id) {
  for (auto& p : pointers())
    if (p.id == id) return &p;
  return nullptr;
}

// An unknown id counts as a press even without `began`, which is how the mouse starts. A known id
// that begins again first has its old press released at its last place.
void track(int id, Vec2 pos, bool began, bool ended) {
  Pointer* p = byId(id);
  if (!p || began) {
    if (p) release(*p);
    pointers().erase(
        std::remove_if(pointers().begin(), pointers().end(), [id](const Pointer& q) { return q.id == id; }),
        pointers().end());
    pointers().push_back({id, pos, pressAt(pos), true});
    p = &pointers().back();
  }
  p->pos = pos;
  p->seen = true;
  if (ended) {
    // A copy, as the erase destroys the entry. With the entry gone before the release, code run by
    // the click can even empty the list without harm to this step.
    Pointer done = *p;
    pointers().erase(
        std::remove_if(pointers().begin(), pointers().end(), [id](const Pointer& q) { return q.id == id; }),
        pointers().end());
    release(done);
  }
}

// Building the global registers the pointer step and the reset. The reset drops held presses and
// the last button, but the click count runs on.
struct Hook {
  Hook() {
    Engine::addFrameStep(Engine::BeforeHooks, 30, UISystem::dispatchPointers, "ui.pointers");
    Engine::onReset(
        [] {
          pointers().clear();
          gLastClicked = nullptr;
        },
        "ui.pointers");
  }
} gHook;
}  // namespace

std::vector<Canvas*> UISystem::canvases() {
  std::vector<Canvas*> out;
  for (Scene* s : World::scenes())
    for (size_t i = 0; i < s->roots.size(); ++i) findCanvases(*s->roots[i], out);
  // The sort is stable, so canvases of equal order keep the order of their scenes and trees:
  // orders 1, 0, 1 come out as second, first, third.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<UIHit> UISystem::raycastAll(Vec2 screenPos) {
  Vec2 p = Canvas::screenToCanvas(screenPos);
  std::vector<UIHit> hits;
  for (Canvas* c : canvases()) {
    RectLayout::visit(c->gameObject(), [&](Object& o, const UIPlacement& pl) {
      if (!CanvasGroup::allowsRaycast(o)) return false;
      if (isRaycastTarget(o)) {
        UIRect r = pl.onCanvas();
        if (r.contains(p)) hits.push_back({&o, c, r});
      }
      return true;
    });
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool UISystem::isPointerOverUI(Vec2 screenPos) { return !raycastAll(screenPos).empty(); }

// The topmost hit alone decides. A label inside a button leads up to that button, while a picture
// that covers it from elsewhere in the tree blocks it.
Button* UISystem::buttonAt(Vec2 screenPos) {
  auto hits = raycastAll(screenPos);
  if (hits.empty()) return nullptr;
  Object* stop = hits.front().canvas->owner();
  for (Object* cur = hits.front().object; cur; cur = cur->parent()) {
    if (Button* b = firstOf<Button>(*cur); b && b->enabled()) return b;
    if (cur == stop) break;
  }
  return nullptr;
}

// Goes past the pointer list, so clickCount and lastClicked do not change.
bool UISystem::clickAt(Vec2 screenPos) {
  Button* b = buttonAt(screenPos);
  return b && b->click();
}

float UISystem::groupAlpha(const Object& o) {
  float a = 1;
  for (const Object* cur = &o; cur; cur = cur->parent())
    if (auto* g = firstOf<CanvasGroup>(*cur)) a *= g->alpha;
  return a;
}

bool UISystem::isPressed(const Button& b) {
  for (const auto& p : pointers()) {
    auto held = p.pressed.lock();
    if (held.get() == &b) return buttonAt(p.pos) == &b;
  }
  return false;
}

unsigned long UISystem::clickCount() { return gClicks; }
const Button* UISystem::lastClicked() { return gLastClicked; }

void UISystem::collectDrawables(std::vector<UIDrawItem>& out) {
  // Only a held button can look pressed; most frames hold none.
  std::vector<const Button*> held;
  // buttonAt makes a whole raycast, so it is asked here once per held pointer and not again for
  // the objects drawn.
  for (const auto& p : pointers())
    if (auto b = p.pressed.lock(); b && !b->isDestroyed() && buttonAt(p.pos) == b.get())
      held.push_back(static_cast<const Button*>(b.get()));
  for (Canvas* c : canvases()) {
    RectLayout::visit(c->gameObject(), [&](Object& o, const UIPlacement& pl) {
      bool pressed = false;
      // The mark goes to what stands on the button's own object; images and texts on its children
      // do not get it.
      if (!held.empty())
        if (const Button* b = firstOf<Button>(o)) pressed = std::find(held.begin(), held.end(), b) != held.end();
      for (const auto& comp : o.components()) {
        if (comp->isDestroyed() || !comp->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(comp.get())) {
          out.push_back({img, nullptr, img->shownRect(pl.onCanvas()), groupAlpha(o), pressed, pl.scale.y});
        } else if (auto* t = dynamic_cast<const TextBase*>(comp.get())) {
          out.push_back({nullptr, t, pl.onCanvas(), groupAlpha(o), pressed, pl.scale.y});
        }
      }
      return true;
    });
  }
}

namespace {
bool within(const Object& o, const Object& root) {
  for (const Object* cur = &o; cur; cur = cur->parent())
    if (cur == &root) return true;
  return false;
}
bool shows(const UIDrawItem& it) {
  if (it.image) return it.image->color.a * it.alpha > 0;
  return !it.text->shownText().empty() && it.text->color.a * it.alpha > 0;
}
}  // namespace

const Object* UISystem::drawnOver(const Object& target, Vec2 screenPos) {
  Vec2 p = Canvas::screenToCanvas(screenPos);
  std::vector<UIDrawItem> items;
  collectDrawables(items);
  // Turns true at the first item of the target's subtree. A target that draws nothing leaves it
  // false, and the answer is null.
  bool after = false;
  for (const auto& it : items) {
    const Object* o = it.image ? it.image->owner() : it.text->owner();
    if (!o) continue;
    if (within(*o, target)) {
      after = true;
      continue;
    }
    if (after && shows(it) && it.rect.contains(p)) return o;
  }
  return nullptr;
}

void UISystem::dispatchPointers() {
  for (auto& p : pointers()) p.seen = false;
  const auto& touches = Input::touches();
  for (const Touch& t : touches)
    track(t.fingerId, t.position, t.phase == TouchPhase::Began,
          t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
  if (touches.empty()) {
    if (Input::mouseButton(0)) {
      track(kMouseId, Input::mousePosition(), false, false);
    } else if (Pointer* m = byId(kMouseId)) {
      // The button is up: the pointer takes the mouse's present place and stays unseen, so the
      // last step releases it there.
      m->pos = Input::mousePosition();
      m->seen = false;
    }
  } else if (Pointer* m = byId(kMouseId)) {
    m->seen = true;  // the mouse waits while fingers are down
  }
  // A pointer that is no longer reported has been lifted where it was last seen.
  std::vector<Pointer> lifted;
  // Copied out and removed before the clicks run, since a click may reach this list again.
  for (auto& p : pointers())
    if (!p.seen) lifted.push_back(p);
  pointers().erase(std::remove_if(pointers().begin(), pointers().end(), [](const Pointer& q) { return !q.seen; }),
                   pointers().end());
  for (auto& p : lifted) release(p);
}

}  // namespace eng
