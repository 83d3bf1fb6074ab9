#pragma once
#include <memory>
#include <string>

#include "core/Easing.h"
#include "core/Handlers.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

// The base of every panel: pops, slides, plain show and hide, a flashing scale pulse, sizing to the reference
// canvas and child lookups. All motions run on unscaled time. A panel that is popping out refuses input, so a
// second tap during the pop-out cannot run a handler again.
class uiWidget : public eng::Component {
 public:
  enum class STATE { Idle = 0, SlideIn = 1, SlideOut = 2, PopIn = 3, PopOut = 4 };

  eng::Vec2 SlideIn;
  eng::Vec2 SlideOut;
  bool Active = false;
  STATE Mode = STATE::Idle;
  Easing::Motion PopMotion;
  eng::Transform* RT = nullptr;
  bool Initialized = false;
  bool DestroyAfter = false;
  bool Destroyed = false;
  bool StopFlash = false;
  float ScaleDelay = 0.4f;
  float ScaleDelta = 0.2f;
  Easing::Motion ScaleMotion;
  Handlers::Simple PopInHdl;
  Handlers::Simple PopOutHdl;

  void initWidget();
  void popIn();
  void popOut(bool destroy = false, Handlers::Simple popouthandler = nullptr);
  void slideIn(float delay);
  void slideOut(float delay);
  void enable();
  void disable();
  void flashScale(float delta, float delay);
  void stopFlashScale();
  void setFullScreen();
  float actualCanvasHeight() const;

  eng::Ref<eng::Object> getObj(const std::string& name);
  eng::Ref<eng::Text> getText(const std::string& name);
  eng::Ref<eng::InputField> getInput(const std::string& name);
  eng::Ref<eng::InputField> getInputField(const std::string& name);
  eng::Ref<eng::Image> getImage(const std::string& name);

  // Localised texts into the plain label of a child; nothing happens without such a child or label.
  void locText(const std::string& field, const std::string& key);
  void locTextXXX(const std::string& field, const std::string& key, int val);
  void locTextSTR(const std::string& field, const std::string& key, const std::string& val);

  void popInSome(float scale, bool done);
  void popOutSome(float scale, bool done);
  void slideInSome(float r, bool done);
  void slideOutSome(float r, bool done);
  void flashScaleOut(float scale, bool done);
  void flashScaleIn(float scale, bool done);

  void OnDestroy() override;

 private:
  // Destroyed, also when the object went before it was ever woken (its destroy hook never ran).
  bool gone() const { return Destroyed || isDestroyed(); }
  void setScale(float s, float z);
  void setInput(bool on);
  eng::Ref<eng::CanvasGroup> gate_;
};

// A tab button of the equipment, band-member and shop screens: a selected and an unselected look.
class uiTab : public eng::Component {
 public:
  eng::Ref<eng::Object> selectedObj;
  eng::Ref<eng::Object> unselectedObj;
  eng::Ref<eng::RichText> txtSelected;
  eng::Ref<eng::RichText> txtUnselected;

  void setSelected(bool _selected);
  void setText(const std::string& _text);
};
