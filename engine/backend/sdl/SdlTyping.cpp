/*
 * Decides which input field has the keyboard and hands SDL's text and key events to it.
 * followPresses moves the focus according to the frame's press, focus ends the old field's edit
 * and switches SDL's text input on or off, and handle passes events to whatever focused returns.
 * The field is held weakly, so being focused does not keep it alive.
 */
#include "engine/backend/sdl/SdlTyping.h"

#include <memory>

#include "engine/input/Input.h"
#include "engine/sys/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {
struct State {
  std::weak_ptr<Component> field;
  bool wasDown = false;
  float focusTime = 0;
};
State& st() {
  static State s;
  return s;
}

// The input field at a screen point: the topmost hit or an object above it carrying one.
InputField* fieldAt(Vec2 pos) {
  auto hits = UISystem::raycastAll(pos);
  if (hits.empty()) return nullptr;
  for (Object* o = hits.front().object; o; o = o->parent()) {
    if (auto f = o->getComponent<InputField>()) return f.get();
    // The canvas's own object is still searched, but nothing above it.
    if (o == hits.front().canvas->owner()) break;
  }
  return nullptr;
}
}  // namespace

void SdlTyping::reset() { st() = State{}; }

InputField* SdlTyping::focused() {
  auto c = st().field.lock();
  if (!c || c->isDestroyed()) return nullptr;
  // The cast holds because focus, which takes an InputField, is what stores the component.
  auto* f = static_cast<InputField*>(c.get());
  return f->acceptsInput() ? f : nullptr;
}

void SdlTyping::focus(InputField* f) {
  InputField* old = focused();
  if (old == f) return;
  if (old) old->endEdit();
  st().field = f ? f->shared_from_this() : std::weak_ptr<Component>();
  st().focusTime = Time::realtimeSinceStartup();
  if (f) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

bool SdlTyping::caretVisible() {
  float t = Time::realtimeSinceStartup() - st().focusTime;
  // Whole half seconds since the focus or last key, shown on even ones: 0.3 s gives 0 and shows,
  // 0.7 s gives 1 and hides.
  return static_cast<long>(t * 2.0f) % 2 == 0;
}

bool SdlTyping::handle(const SDL_Event& e) {
  InputField* f = focused();
  if (e.type == SDL_TEXTINPUT) {
    if (f) f->type(e.text.text);
    return true;
  }
  if (e.type == SDL_KEYDOWN) {
    if (!f) return true;
    switch (e.key.keysym.sym) {
      case SDLK_BACKSPACE:
        f->backspace();
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        focus(nullptr);
        break;
      case SDLK_ESCAPE:
        focus(nullptr);
        break;
      default:
        break;
    }
    st().focusTime = Time::realtimeSinceStartup();  // the caret shows while typing
    return true;
  }
  return e.type == SDL_KEYUP;
}

void SdlTyping::followPresses() {
  bool down = false;
  Vec2 pos;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Began) {
      down = true;
      pos = t.position;
    }
  // The mouse counts only when no touch began, and only on the frame its button goes down; wasDown
  // keeps a held button from focusing again.
  if (!down && Input::mouseButton(0) && !st().wasDown) {
    down = true;
    pos = Input::mousePosition();
  }
  st().wasDown = Input::mouseButton(0);
  if (down) focus(fieldAt(pos));
  // For a field that still exists but takes no input, focused is already null and focus(nullptr)
  // returns early, so it is dropped here, without endEdit.
  if (!focused() && !st().field.expired()) {
    st().field.reset();
    SDL_StopTextInput();
  }
}

}  // namespace eng
