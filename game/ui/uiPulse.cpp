/*
 * The buttons and the flashing image share one stepping rule: the scale moves by a fixed amount
 * and turns round at its bounds. Start finds the image and sets the bounds, and Update then takes
 * a step, on every third frame for the buttons. The pace therefore follows the frame rate, not the
 * clock. Presses go to the controller and do nothing while there is none.
 */
#include "ui/uiPulse.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"

namespace {

eng::Class<uiGiftBtn> regGift("uiGiftBtn", [](eng::Class<uiGiftBtn>& c) { c.handler("btnGift", &uiGiftBtn::btnGift); });
eng::Class<uiSpecialOfferBtn> regOffer("uiSpecialOfferBtn", [](eng::Class<uiSpecialOfferBtn>& c) {
  c.handler("btn_specialOffer", &uiSpecialOfferBtn::btn_specialOffer);
});
eng::Class<uiFlashImg> regFlash("uiFlashImg");

// Steps on every third frame: true when this frame steps.
bool everyThirdFrame(int& counter) {
  // The counter runs 0, 1, 2: two frames only count, and the third steps and sets it back to 0.
  if (counter <= 1) {
    ++counter;
    return false;
  }
  counter = 0;
  return true;
}

eng::Ref<eng::Image> childImage(eng::Object& o, const char* name) {
  auto child = o.find(name);
  return child ? child->getComponent<eng::Image>() : eng::Ref<eng::Image>();
}

void scaleTo(eng::Object* o, float s) {
  if (o) o->transform.localScale = {s, s, 0};
}

}  // namespace

void pulseStep(float& cur, bool& up, float minScale, float maxScale, float stepSize) {
  if (up) {
    cur += stepSize;
    // With the buttons' values 0.6, 0.8 and 0.03, the seventh step reaches about 0.81 and turns,
    // which takes 21 frames.
    if (cur >= maxScale) up = false;
  } else {
    cur -= stepSize;
    if (cur <= minScale) up = true;
  }
}

void uiPulsingBtn::startPulse() {
  // Start must set these before the first step; with the bounds still at 0 the pulse would hover
  // around zero.
  MinPos = -10;
  MaxPos = 10;
  MaxScale = 0.8f;
  MinScale = 0.6f;
  CurScale = 0.6f;
  ScaleUp = true;
  updateInterval = 0;
}

void uiPulsingBtn::stepPulse(const eng::Ref<eng::Image>& img) {
  if (!everyThirdFrame(updateInterval)) return;
  // The pulse advances even when there is no image to scale.
  pulseStep(CurScale, ScaleUp, MinScale, MaxScale, 0.03f);
  if (img) scaleTo(img->owner(), CurScale);
}

void uiGiftBtn::Start() {
  GiftImg = childImage(gameObject(), "imgGift");
  startPulse();
}

void uiGiftBtn::Update() { stepPulse(GiftImg); }

void uiGiftBtn::btnGift() {
  if (!ui::Main) return;
  ui::Main->clickSound();
  ui::Main->showDailyGift();
}

void uiSpecialOfferBtn::Start() {
  Img = childImage(gameObject(), "img");
  startPulse();
}

void uiSpecialOfferBtn::Update() { stepPulse(Img); }

void uiSpecialOfferBtn::btn_specialOffer() {
  if (!ui::Main) return;
  ui::Main->clickSound();
  ui::Main->showSpecialOffer();
}

void uiFlashImg::Start() {
  QImg = gameObject().find("img");
  MaxScale = 1;
  MinScale = 0.5f;
  CurScale = 0.5f;
  ScaleUp = true;
}

void uiFlashImg::Update() {
  // From 0.5 to 1 in steps of 0.02 is about 25 frames each way.
  pulseStep(CurScale, ScaleUp, MinScale, MaxScale, 0.02f);
  scaleTo(QImg.get(), CurScale);
}
