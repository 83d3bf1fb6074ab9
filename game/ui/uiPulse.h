#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Image;
}

// One step of a marker's breathing scale: up by `stepSize` until it reaches `maxScale`, then down until it
// reaches `minScale`. The bound is compared after the step, so it is passed by up to one step before the turn.
void pulseStep(float& cur, bool& up, float minScale, float maxScale, float stepSize);

// What the two pulsing buttons of the main menu share: their image breathes on every third frame.
class uiPulsingBtn : public eng::Component {
 public:
  float MinPos = 0, MaxPos = 0;  // set, not used
  float MaxScale = 0, MinScale = 0, CurScale = 0;
  bool ScaleUp = false;
  int updateInterval = 0;

 protected:
  // The starting values of the pulse.
  void startPulse();
  // One frame of the pulse on the button's image.
  void stepPulse(const eng::Ref<eng::Image>& img);
};

// The main menu's daily-gift button: a press opens the gift.
class uiGiftBtn : public uiPulsingBtn {
 public:
  eng::Ref<eng::Image> GiftImg;

  void Start() override;
  void Update() override;
  void btnGift();
};

// The main menu's special-offer button: the same pulse; a press opens the offer.
class uiSpecialOfferBtn : public uiPulsingBtn {
 public:
  eng::Ref<eng::Image> Img;

  void Start() override;
  void Update() override;
  void btn_specialOffer();
};

// Pulses the child "img" of its object on every frame.
class uiFlashImg : public eng::Component {
 public:
  eng::Ref<eng::Object> QImg;
  float MaxScale = 0, MinScale = 0, CurScale = 0;
  bool ScaleUp = false;

  void Start() override;
  void Update() override;
};
