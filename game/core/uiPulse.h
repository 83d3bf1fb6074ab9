#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Image;
}

// The main menu's daily-gift button: its image breathes on every third frame; a press opens the gift.
class uiGiftBtn : public eng::Component {
 public:
  eng::Ref<eng::Image> GiftImg;
  float MinPos = 0, MaxPos = 0;  // set, not used
  float MaxScale = 0, MinScale = 0, CurScale = 0;
  bool ScaleUp = false;
  int updateInterval = 0;

  void Start() override;
  void Update() override;
  void btnGift();
};

// The main menu's special-offer button: the same pulse; a press opens the offer.
class uiSpecialOfferBtn : public eng::Component {
 public:
  eng::Ref<eng::Image> Img;
  float MinPos = 0, MaxPos = 0;  // set, not used
  float MaxScale = 0, MinScale = 0, CurScale = 0;
  bool ScaleUp = false;
  int updateInterval = 0;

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
