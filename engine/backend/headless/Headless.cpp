/*
 * Drives the engine without a window, as a player or test would. Calls for touches, keys and the
 * mouse change one shared State; nothing reaches Input until step hands that state over and runs a
 * frame. boot must come first, since it resets the engine and clears the state. On top of this,
 * pressButton and visible find an object by path and work through the reasons a player could not
 * use or see it, while untidyLabels turns the findings of LabelSurvey into lines of text.
 */
#include "engine/backend/headless/Headless.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LabelSurvey.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {
// The input as the next step will report it; a change made between two steps waits here.
struct State {
  std::vector<Touch> touches;
  std::vector<int> lifted;
  // The sum of the frame times stepped since boot.
  double clock = 0;
  Vec2 mousePos;
  bool mouseHeld = false;
  std::vector<std::pair<char, int>> keyFingers;  // bound keys held down, and their finger ids
};
// Built on first use and kept for the whole run, so boot has to assign a new State to clear it.
State& st() {
  static State s;
  return s;
}
}  // namespace

void Headless::boot(int width, int height) {
  Engine::reset();
  st() = State{};
  Screen::setSize(width, height);
  Time::useSteppedRealTime(true);
  // Clears what an earlier run may have left in Input, so nothing is held when the first frame
  // starts.
  Input::setTouches({});
  Input::setMouse({}, false, 0);
}

void Headless::step(float dt, int frames) {
  for (int i = 0; i < frames; ++i) {
    State& s = st();
    // The clock moves before the frame runs, while waiting touches keep their own stamps: after
    // boot, a touchDown is stamped 0, and a step of 0.02 then passes the mouse at 0.02.
    s.clock += dt;
    Input::setTouches(s.touches);
    Input::setMouse(s.mousePos, s.mouseHeld, s.clock);
    // A touch is reported Began once, then Stationary or Moved.
    for (auto& t : s.touches)
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    Engine::frame(dt);
  }
}

// done is asked after each frame and not before the first, so at least one frame runs even if it
// already holds; with maxFrames 0 the result is false.
bool Headless::stepUntil(const std::function<bool()>& done, float dt, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    step(dt);
    if (done()) return true;
  }
  return false;
}

double Headless::clock() { return st().clock; }

void Headless::touchDown(int fingerId, Vec2 pos) { touchDown(fingerId, pos, st().clock); }

void Headless::touchDown(int fingerId, Vec2 pos, double timestamp) {
  // Keeps at most one touch per finger id: pressing a finger that is already down replaces its
  // touch with one that has just begun.
  touchUp(fingerId);
  st().touches.push_back({fingerId, pos, TouchPhase::Began, timestamp});
}

void Headless::touchMove(int fingerId, Vec2 pos) { touchMove(fingerId, pos, st().clock); }

// A finger that is not down is ignored; no touch is made for it.
void Headless::touchMove(int fingerId, Vec2 pos, double timestamp) {
  for (auto& t : st().touches)
    if (t.fingerId == fingerId) {
      t.position = pos;
      t.phase = TouchPhase::Moved;
      t.timestamp = timestamp;
    }
}

void Headless::keyDown(char key) { keyDown(key, st().clock); }

void Headless::keyDown(char key, double timestamp) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  auto& held = st().keyFingers;
  // A key already held keeps its first touch and timestamp, so repeated downs do not tap again.
  if (std::any_of(held.begin(), held.end(), [&](const auto& k) { return k.first == key; })) return;
  auto where = KeyTouches::positionOf(key);
  if (!where) return;
  // Finds the lowest free id: with fingers 0 and 2 down, the key gets 1.
  int id = 0;
  auto taken = [&](int f) {
    return std::any_of(st().touches.begin(), st().touches.end(), [&](const Touch& t) { return t.fingerId == f; });
  };
  while (taken(id)) ++id;
  held.emplace_back(key, id);
  touchDown(id, *where, timestamp);
}

// Goes by the finger id remembered at keyDown, so the right touch is lifted wherever the key is
// bound by now.
void Headless::keyUp(char key) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  auto& held = st().keyFingers;
  auto it = std::find_if(held.begin(), held.end(), [&](const auto& k) { return k.first == key; });
  if (it == held.end()) return;
  touchUp(it->second);
  held.erase(it);
}

// No ended phase is reported: the finger is simply missing from the list that the next step
// passes.
void Headless::touchUp(int fingerId) {
  auto& v = st().touches;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Touch& t) { return t.fingerId == fingerId; }), v.end());
}

void Headless::mouse(Vec2 pos, bool held) {
  st().mousePos = pos;
  st().mouseHeld = held;
}

namespace {
UiCheck fail(std::string why) { return {false, std::move(why)}; }
UiCheck pass() { return {true, {}}; }

std::string where(Vec2 p) {
  return "(" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) + ")";
}

bool onScreen(Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width()) &&
         p.y <= static_cast<float>(Screen::height());
}

// The most opacity anything drawn on the object or below it shows (group alphas included).
float shownAlpha(const Object& o) {
  // An inactive object hides everything below it, so its children need no look.
  if (!o.activeInHierarchy()) return 0;
  float a = 0;
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get())) a = std::max(a, img->color.a);
    if (auto* t = dynamic_cast<const TextBase*>(c.get()); t && !t->shownText().empty()) a = std::max(a, t->color.a);
  }
  // Applies to this object's own pictures and text; each child brings in its group alpha in its
  // own call. A picture of alpha 0.5 under a group alpha of 0.4 counts as 0.2.
  a *= UISystem::groupAlpha(o);
  for (const auto& ch : o.children()) a = std::max(a, shownAlpha(*ch));
  return a;
}

// The active object at a path as a player meets it: where several siblings share a name, the one drawn last
// (on top) that leads to an active object.
Object* shownAt(Object& from, std::string_view rest) {
  // The whole path is used up, so this object is the target. Otherwise the loop goes from the last
  // sibling back, and one that matches by name but does not lead to the rest of the path gives way
  // to the one before it.
  if (rest.empty()) return &from;
  size_t slash = rest.find('/');
  std::string_view part = rest.substr(0, slash);
  std::string_view next = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  const auto& ch = from.children();
  for (auto it = ch.rbegin(); it != ch.rend(); ++it)
    if ((*it)->name == part && (*it)->activeSelf() && !(*it)->isDestroyed())
      if (Object* o = shownAt(**it, next)) return o;
  return nullptr;
}

// A bare name is left to findObject. With a slash, roots are tried in scene order, and one that
// leads nowhere gives way to the next. The root must be active in the hierarchy because shownAt
// checks activeSelf alone, from there down.
Ref<Object> resolve(std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return findObject(path);
  std::string_view root = path.substr(0, slash);
  for (Scene* s : World::scenes())
    for (const auto& r : s->roots)
      if (r->name == root && r->activeInHierarchy())
        if (Object* o = shownAt(*r, path.substr(slash + 1))) return o->ref();
  return {};
}

// The lowest id that no touch holds, so a tap does not replace a finger a test is holding down.
int freeFinger() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (const auto& t : st().touches) used = used || t.fingerId == id;
    if (!used) return id;
  }
}
}  // namespace

UiCheck Headless::pressButton(std::string_view path) {
  Ref<Object> o = resolve(path);
  if (!o) return fail("no active object " + std::string(path));
  return pressButton(*o);
}

// Checks first what would stop a player, so a failure names its cause, then makes a real tap. It
// runs two frames of 1/60 s, and the rest of the game moves on with them.
UiCheck Headless::pressButton(Object& target) {
  Ref<Object> o = target.ref();
  // Copied now, because the click may destroy the object and the last failure message still needs
  // its path.
  const std::string name = o->path();
  Ref<Button> b = o->getComponent<Button>();
  if (!b) return fail(name + " is no button");
  if (!b->isActiveAndEnabled() || !b->interactable || !CanvasGroup::allowsInput(*o))
    return fail(name + " is not interactable");
  auto at = RectLayout::screenCenter(*o);
  if (!at) return fail(name + " is not on a canvas");
  if (!onScreen(*at)) return fail(name + " is off screen at " + where(*at));
  if (shownAlpha(*o) <= 0) return fail(name + " is transparent");
  // The tap reaches whatever the raycast finds at the centre, so this button has to be what it
  // finds there.
  if (UISystem::buttonAt(*at) != b.get()) {
    auto hits = UISystem::raycastAll(*at);
    return fail(name + " is covered: a tap at " + where(*at) + " hits " +
                (hits.empty() ? std::string("nothing") : hits.front().object->path()));
  }
  const Button* button = b.get();  // a handler may destroy it, and the Ref then reads empty
  // lastClicked alone could still name this button from an earlier press; the count shows that a
  // click came from this tap.
  unsigned long before = UISystem::clickCount();
  int finger = freeFinger();
  touchDown(finger, *at);
  step();
  // The lift needs a step of its own: down and up within one step would leave no touch for Input
  // to see.
  touchUp(finger);
  step();
  // The pointer is compared and not followed, so this holds even if the handler destroyed the
  // button.
  if (UISystem::clickCount() == before || UISystem::lastClicked() != button)
    return fail(name + " took the tap but did not click (it moved, went or has no handler)");
  return pass();
}

UiCheck Headless::visible(std::string_view path) {
  Ref<Object> o = resolve(path);
  if (!o) return fail(std::string(path) + " is not active");
  return visible(*o);
}

// Judges the state as it stands and steps no frame, so a change made just before may need a step
// first.
UiCheck Headless::visible(Object& target) {
  Ref<Object> o = target.ref();
  const std::string name = o->path();
  if (!o->activeInHierarchy()) return fail(name + " is not active");
  auto at = RectLayout::screenCenter(*o);
  if (!at) return fail(name + " is not on a canvas");
  if (!onScreen(*at)) return fail(name + " is off screen at " + where(*at));
  // Comes before the opacity check, which counts an empty label as 0 and would call it
  // transparent.
  if (Ref<TextBase> t = o->getComponent<TextBase>(); t && t->shownText().empty()) return fail(name + " shows no text");
  if (shownAlpha(*o) <= 0) return fail(name + " is transparent");
  // Looks at the centre point alone: something drawn over a corner does not count as covering.
  if (const Object* over = UISystem::drawnOver(*o, *at)) return fail(name + " is covered by " + over->path());
  return pass();
}

namespace {
// Rounds to the nearest whole number, while where() cuts the fraction off: 12.7 is 13 here and 12
// there.
std::string num(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// Letters as "U+1F3B8 U+1F941".
std::string codes(const std::u32string& letters) {
  std::string out;
  for (char32_t c : letters) {
    // Room enough for any value: a space, U+, eight hex digits and the closing zero take 12.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}
}  // namespace

// Reports each label in survey order, and one label can give several lines. The checks down to
// atRest apply to moving labels too; the later ones wait until a label is still.
std::vector<std::string> Headless::untidyLabels() {
  std::vector<UIDrawItem> items;
  UISystem::collectDrawables(items);
  const float upp = Canvas::unitsPerPixel();
  const Vec2 half{Canvas::size().x * 0.5f, Canvas::size().y * 0.5f};
  // The canvas has its origin at the centre, so the screen runs from minus half to plus half its
  // size.
  const UIRect screen{-half.x, -half.y, half.x, half.y};
  std::vector<std::string> out;
  // Points into seen, which therefore must not change while the loop runs.
  std::vector<const LabelSeen*> read;
  auto seen = LabelSurvey::of(items);
  for (const auto& s : seen) {
    if (s.cover) continue;  // behind a dim or a box: no label a player reads
    const std::string path = s.label->path() + " | ";
    const Vec2 size{s.rect.size().x / s.scale, s.rect.size().y / s.scale};  // as it stands once still
    const UIRect& ink = s.layout.ink;
    if (!s.lacking.empty()) out.push_back(path + "letters the fonts lack (" + codes(s.lacking) + ")");
    if (s.layout.wide)
      out.push_back(path + "text wider than its label (" + num((ink.xMax - ink.xMin) * upp) + " in " + num(size.x) +
                    ")");
    if (s.layout.tall)
      out.push_back(path + "text taller than its label (" + std::to_string(s.layout.lines) + " lines, " +
                    num((ink.yMax - ink.yMin) * upp) + " in " + num(size.y) + ")");
    const UIRect& c = s.surfaceRect;
    const float pad = LabelSurvey::paddingOf(c, s.surfaceScale);
    if (!LabelSurvey::inside(s.ink, screen, 0.5f)) {
      out.push_back(path + "leaves the screen");
    } else if (s.surface && !LabelSurvey::inside(screen, c, 1) && !LabelSurvey::inside(s.ink, c, -pad)) {
      // The largest of the four overhangs, padding included: with a card edge at 100, a padding of
      // 8 and ink reaching 97, it is 97 - 100 + 8 = 5.
      float by = std::max(
          {c.xMin + pad - s.ink.xMin, s.ink.xMax - c.xMax + pad, c.yMin + pad - s.ink.yMin, s.ink.yMax - c.yMax + pad});
      out.push_back(path + "leaves its card " + s.surface->path() + " (by " + num(by) + ")");
    }
    if (s.under) out.push_back(path + "under " + s.under->path());
    // Skips the push into read as well, so overlaps are reported between labels at rest alone.
    if (!LabelSurvey::atRest(s)) continue;
    if (s.crossed) {
      const UIRect& x = s.crossedRect;
      // The shortest move that would part the two: ink from 0 to 50 against a rectangle from 40 to
      // 120 gives 10 across, unless the vertical overlap is smaller.
      float by = std::min({x.xMax - s.ink.xMin, s.ink.xMax - x.xMin, x.yMax - s.ink.yMin, s.ink.yMax - x.yMin});
      out.push_back(path + "runs onto " + s.crossed->path() + " (by " + num(by) + ")");
    }
    if (s.surfaceOffScreen && LabelSurvey::inside(s.ink, screen, 0.5f))
      out.push_back(path + "its card " + s.surface->path() + " leaves the screen");
    if (s.surfaceCut) out.push_back(path + "its card " + s.surface->path() + " is cut by " + s.surfaceCut->path());
    // Compares with earlier labels alone, so a pair is reported once, under the later of the two.
    for (const LabelSeen* other : read)
      if (LabelSurvey::overlap(other->ink, s.ink)) out.push_back(path + "overlaps " + other->label->path());
    read.push_back(&s);
  }
  return out;
}

// An empty result can mean no object, no label on it or an empty label. It returns the text as
// set, while visible() goes by shownText.
std::string Headless::label(std::string_view path) {
  Ref<Object> o = resolve(path);
  if (!o) return "";
  Ref<TextBase> t = o->getComponent<TextBase>();
  return t ? t->text : "";
}

bool Headless::exists(std::string_view path) { return static_cast<bool>(findObject(path)); }

}  // namespace eng
