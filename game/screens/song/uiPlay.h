#pragma once
#include <string>
#include <vector>

#include "ui/uiWidget.h"

// A panel whose operations do nothing and whose fields nothing sets or reads; nothing opens it.
class uiPlay : public uiWidget {
 public:
  static inline eng::Ref<uiPlay> Instance;
  eng::Ref<eng::Object> Fire, FXS, Premium, Quit, Retry;
  int IdFX = 0;
  std::vector<eng::Ref<eng::Object>> Icons;
  eng::Ref<eng::Object> IconR;
  float RotTime0 = 0;
  eng::Ref<eng::Object> Arrow0, Arrow1, Arrow2, Arrow3;
  int BallId = 0;
  float SkillAngle = 0;
  bool SkillAngleSet = false;
  eng::Ref<eng::Image> DartFlash;
  eng::Color DartFlashColor;
  eng::Ref<eng::Object> DartRotate;
  eng::Color Color1, Color2;
  eng::Ref<eng::Object> TutorialFX;

  static void activate() {}
  void init() {}
  void show() {}
  void hide() {}
  void Update() override {}
};
