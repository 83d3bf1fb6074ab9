#pragma once
#include <functional>
#include <string>
#include <typeindex>

#include "ui/GameGUI.h"
#include "ui/uiWidget.h"

namespace gui {
// The template of a panel class: the name the class is registered under ("GUI/<name>").
std::string panelName(std::type_index panel);
// Runs `forget` on every engine reset; one hook per panel class.
bool forgetOnReset(std::type_index panel, std::function<void()> forget);
}  // namespace gui

// A panel opened from its template and known by the copy opened last, `Instance`; a destroyed panel reads
// empty. An engine reset forgets it, so every test starts without one.
//   class uiFoo : public uiPanel<uiFoo> { ... };
//   class uiBar : public uiPanel<uiBar, uiEmailSteps> { ... };  // a panel on a base that several share
template <class T, class Base = uiWidget>
class uiPanel : public Base {
 public:
  using Base::Base;

  static inline eng::Ref<T> Instance;

  // A new panel from the template, kept as Instance; empty when there is no such template.
  static eng::Ref<T> activate() {
    (void)kHooked;
    Instance = GameGUI::loadAs<T>(gui::panelName(typeid(T)));
    return Instance;
  }

 private:
  // Made with activate(), so each class that opens panels has its hook from start-up on.
  static inline const bool kHooked = gui::forgetOnReset(typeid(T), [] { Instance = {}; });
};
