#pragma once
#include <memory>

#include "ui/uiWidget.h"

class Tournament;

// The final position of a finished tournament ("WINNER", "FINALIST", ...) over the sun-shine effect; OK
// hands over to the tournament's reward a second later.
class uiTourPos : public uiWidget {
 public:
  static inline eng::Ref<uiTourPos> Instance;
  eng::Ref<eng::Text> txtMyPosition;
  std::shared_ptr<Tournament> Tour;

  static eng::Ref<uiTourPos> activate();
  void init(std::shared_ptr<Tournament> _tour);
  void btnOk();
  void done();
  void show();
  void hide();
};
