/*
 * A panel is shown and hidden by popping its scale, by sliding its position, or at once with
 * enable and disable. Each animated call sets Mode and starts a motion whose callback applies the
 * values; a callback that finds another Mode, or a panel that is gone, returns without effect.
 * Active tells whether the panel counts as open and decides whether closing is animated. The scale
 * flash runs apart from Mode and repeats until it is stopped. initWidget comes first, since it
 * provides the input gate and the rectangle that other methods use.
 */
#include "ui/uiWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Registry.h"
#include "text/Lang.h"

namespace {
constexpr float kPopSeconds = 0.4f;  // from hidden (0.1) to full size, or back
constexpr float kHidden = 0.1f;
}  // namespace

void uiWidget::setScale(float s, float z) { gameObject().transform.localScale = {s, s, z}; }

void uiWidget::setInput(bool on) {
  if (gate_) gate_->interactable = on;
}

void uiWidget::initWidget() {
  // Later calls return here, so they cannot reset a panel that is already open or moving.
  if (Initialized) return;
  Initialized = true;
  DestroyAfter = false;
  Destroyed = false;
  StopFlash = false;
  ScaleDelay = 0.4f;
  ScaleDelta = 0.2f;
  Active = false;
  Mode = STATE::Idle;
  PopMotion.reset();
  RT = gameObject().transform.isRect ? &gameObject().transform : nullptr;
  gate_ = gameObject().getComponent<eng::CanvasGroup>();
  // The gate is added when the template has none, so that setInput has something to switch.
  if (!gate_) gate_ = gameObject().addComponent<eng::CanvasGroup>();
}

void uiWidget::popIn() {
  if (gone()) return;
  Mode = STATE::PopIn;
  setInput(true);
  eng::Object& o = gameObject();
  // A closed panel starts from the hidden scale, set before it becomes active. One caught during a
  // pop-out is still Active and grows on from its current scale.
  if (!o.activeSelf() || !Active) setScale(kHidden, 1);
  o.setActive(true);
  if (PopMotion) {
    PopMotion->cancel();
    PopMotion.reset();
  }
  float s = o.transform.localScale.x;
  if (s != 1) {
    // The time is in proportion to the distance left, 0.9 being the full way from 0.1 to 1: a
    // scale of 0.1 takes 0.4 seconds, 0.55 takes 0.2.
    float d = (1 - s) * kPopSeconds / 0.9f;
    if (d > 0) {
      PopMotion = Easing::motion(Easing::quadInOut, bind(&uiWidget::popInSome), s, 1, d, 0.25f, false);
      return;
    }
    if (d < 0) {
      // Interrupting the wind-up of a pop-out (scale above 1): settle back without an overshoot.
      PopMotion = Easing::motion(Easing::quadInOut, bind(&uiWidget::popInSome), s, 1, -d, 0, false);
      return;
    }
  }
  // Already at full size: finish through the same callback, so that Active and Mode end up as
  // after a motion.
  popInSome(1, true);
}

void uiWidget::popInSome(float scale, bool done) {
  // A pop-out started meanwhile has changed Mode, and this check keeps the older motion from
  // writing the scale.
  if (Mode != STATE::PopIn || gone()) return;
  setScale(scale, 1);
  if (done) {
    Active = true;
    Mode = STATE::Idle;
    PopMotion.reset();
  }
}

void uiWidget::popOut(bool destroy, Handlers::Simple popouthandler) {
  if (gone()) return;
  Mode = STATE::PopOut;
  DestroyAfter = destroy;
  PopOutHdl = std::move(popouthandler);
  // Input stops as soon as closing begins, not when the panel has vanished.
  setInput(false);
  // Active is set only when a pop-in ends, so a panel still popping in closes at once, without
  // animation; its handler still runs.
  if (!Active) {
    popOutSome(kHidden, true);
    return;
  }
  if (PopMotion) PopMotion->cancel();
  PopMotion.reset();
  // Read before the next line overwrites it: both the motion's start and its length depend on the
  // current scale.
  float s = gameObject().transform.localScale.x;
  setScale(1, 1);
  float d = (s - kHidden) * kPopSeconds / 0.9f;
  if (d <= 0) {
    popOutSome(kHidden, true);
    return;
  }
  PopMotion = Easing::motion(Easing::quadIn, bind(&uiWidget::popOutSome), s, kHidden, d, -0.25f, false);
}

void uiWidget::popOutSome(float scale, bool done) {
  if (Mode != STATE::PopOut || gone()) return;
  setScale(scale, 1);
  if (!done) return;
  // The state is settled before the handler runs, so a handler that reopens the panel finds it
  // closed and idle.
  Active = false;
  Mode = STATE::Idle;
  PopMotion.reset();
  if (DestroyAfter) {
    eng::destroy(&gameObject());
  } else {
    gameObject().setActive(false);
  }
  if (PopOutHdl) {
    // The local copy keeps the running handler intact if it calls popOut, which assigns PopOutHdl.
    Handlers::Simple h = PopOutHdl;
    h();
  }
}

void uiWidget::slideIn(float delay) {
  Mode = STATE::SlideIn;
  gameObject().setActive(true);
  gameObject().transform.anchoredPosition = SlideOut;
  // `delay` is the length of the slide, passed where popIn passes its duration. No handle is kept,
  // so the Mode check is what silences this motion once slideOut takes over.
  Easing::motion(Easing::quadOut, bind(&uiWidget::slideInSome), 0, 1, delay, 0, false);
}

void uiWidget::slideInSome(float r, bool done) {
  if (Mode != STATE::SlideIn || gone()) return;
  gameObject().transform.anchoredPosition = eng::Vec2::lerp(SlideOut, SlideIn, std::clamp(r, 0.0f, 1.0f));
  // Active waits for the end of the slide, so a slideOut before then hides the panel without
  // moving it gradually.
  if (done) Active = true;
}

void uiWidget::slideOut(float delay) {
  Mode = STATE::SlideOut;
  if (!Active) {
    gameObject().transform.anchoredPosition = SlideOut;
    gameObject().setActive(false);
    return;
  }
  // Unlike in popOut, Active drops at the start, so a second slideOut during the slide hides the
  // panel at once.
  Active = false;
  gameObject().transform.anchoredPosition = SlideIn;
  Easing::motion(Easing::quadOut, bind(&uiWidget::slideOutSome), 0, 1, delay, 0, false);
}

void uiWidget::slideOutSome(float r, bool done) {
  if (Mode != STATE::SlideOut || gone()) return;
  gameObject().transform.anchoredPosition = eng::Vec2::lerp(SlideIn, SlideOut, std::clamp(r, 0.0f, 1.0f));
  if (done) gameObject().setActive(false);
}

void uiWidget::enable() {
  // Scale, position and Mode stay as they are; only popIn brings a shrunken panel back to full
  // size.
  Active = true;
  setInput(true);
  gameObject().setActive(true);
}

void uiWidget::disable() {
  Active = false;
  gameObject().setActive(false);
}

void uiWidget::flashScale(float delta, float delay) {
  if (ScaleMotion) {
    ScaleMotion->cancel();
    ScaleMotion.reset();
  }
  StopFlash = false;
  ScaleDelay = delay;
  ScaleDelta = delta;
  gameObject().transform.localScale = eng::Vec3::one();
  // The first leg covers half a swing in half the time: with delta 0.2 and delay 0.4 it goes from
  // 1 to 1.2 in 0.2 seconds, and later legs run between 1.2 and 0.8 in 0.4.
  ScaleMotion =
      Easing::motion(Easing::quadInOut, bind(&uiWidget::flashScaleOut), 1, 1 + ScaleDelta, ScaleDelay / 2, 0, false);
}

void uiWidget::flashScaleOut(float scale, bool done) {
  if (gone() || StopFlash) return;
  gameObject().transform.localScale = {scale, scale, scale};
  // The end of each leg starts the opposite one, and ScaleMotion follows the current leg so that
  // it can be cancelled.
  if (done)
    ScaleMotion =
        Easing::motion(Easing::quadInOut, bind(&uiWidget::flashScaleIn), scale, 1 - ScaleDelta, ScaleDelay, 0, false);
}

void uiWidget::flashScaleIn(float scale, bool done) {
  if (gone() || StopFlash) return;
  gameObject().transform.localScale = {scale, scale, scale};
  if (done)
    ScaleMotion =
        Easing::motion(Easing::quadInOut, bind(&uiWidget::flashScaleOut), scale, 1 + ScaleDelta, ScaleDelay, 0, false);
}

void uiWidget::stopFlashScale() {
  gameObject().transform.localScale = eng::Vec3::one();
  // The flag also stops a callback that still arrives, which would otherwise change the scale or
  // start another leg.
  StopFlash = true;
  if (ScaleMotion) ScaleMotion->cancel();
  ScaleMotion.reset();
}

void uiWidget::setFullScreen() {
  // RT is null before initWidget and for an object without a rectangle; the size then stays as it
  // is.
  if (!RT) return;
  RT->sizeDelta = {eng::Canvas::kReferenceWidth, actualCanvasHeight()};
}

float uiWidget::actualCanvasHeight() const { return eng::Canvas::size().y; }

eng::Ref<eng::Object> uiWidget::getObj(const std::string& name) { return gameObject().find(name); }

eng::Ref<eng::Text> uiWidget::getText(const std::string& name) {
  auto o = getObj(name);
  // A missing child and a child without the component both give an empty Ref.
  return o ? o->getComponent<eng::Text>() : eng::Ref<eng::Text>();
}

void uiWidget::locText(const std::string& field, const std::string& key) {
  // The label is overwritten even when the lookup finds nothing, so a key without a text blanks
  // it.
  if (auto t = getText(field)) t->text = Lang::fetch(key);
}

void uiWidget::locTextXXX(const std::string& field, const std::string& key, int val) {
  if (auto t = getText(field)) t->text = Lang::fetchXXX(key, val);
}

void uiWidget::locTextSTR(const std::string& field, const std::string& key, const std::string& val) {
  // The text marks the place for `val` with "XXX", as it does for a number.
  if (auto t = getText(field)) t->text = Lang::fetchSTR(key, val);
}

eng::Ref<eng::InputField> uiWidget::getInput(const std::string& name) {
  auto o = getObj(name);
  return o ? o->getComponent<eng::InputField>() : eng::Ref<eng::InputField>();
}

eng::Ref<eng::InputField> uiWidget::getInputField(const std::string& name) { return getInput(name); }

eng::Ref<eng::Image> uiWidget::getImage(const std::string& name) {
  auto o = getObj(name);
  return o ? o->getComponent<eng::Image>() : eng::Ref<eng::Image>();
}

void uiWidget::OnDestroy() {
  // Slide motions have no handle to cancel here; their callbacks stop at the gone() check.
  Destroyed = true;
  // A running motion holds the panel through its callback: let go of it both ways.
  for (Easing::Motion* m : {&PopMotion, &ScaleMotion}) {
    // The loop goes through pointers, so the reset empties the members themselves and not copies.
    if (*m) (*m)->cancel();
    m->reset();
  }
}

void uiTab::setSelected(bool _selected) {
  // The lookup happens on first use and is repeated on later calls while "selected" has not been
  // found.
  if (!selectedObj) {
    selectedObj = gameObject().find("selected");
    unselectedObj = gameObject().find("unselected");
    if (selectedObj)
      if (auto t = selectedObj->find("txtSelected")) txtSelected = t->getComponent<eng::RichText>();
    if (unselectedObj)
      if (auto t = unselectedObj->find("txtUnselected")) txtUnselected = t->getComponent<eng::RichText>();
  }
  if (selectedObj) selectedObj->setActive(_selected);
  if (unselectedObj) unselectedObj->setActive(!_selected);
}

void uiTab::setText(const std::string& _text) {
  // Before the first setSelected the labels are not known yet; nothing to set.
  if (txtSelected) txtSelected->text = _text;
  // Both labels get the text, so switching the selection needs no new setText.
  if (txtUnselected) txtUnselected->text = _text;
}

namespace {
eng::Class<uiWidget> regWidget("uiWidget", [](eng::Class<uiWidget>& c) {
  // The shown and hidden positions of a slide are the registered fields; the timing and state
  // members are not.
  c.field("SlideIn", &uiWidget::SlideIn);
  c.field("SlideOut", &uiWidget::SlideOut);
});
eng::Class<uiTab> regTab("uiTab");
}  // namespace
