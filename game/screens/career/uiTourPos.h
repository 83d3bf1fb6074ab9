#pragma once
#include <memory>

#include "ui/uiPanel.h"

class Tournament;

// The final position of a finished tournament ("WINNER", "FINALIST", ...) over the sun-shine effect; OK
// hands over to the tournament's reward a second later.
class uiTourPos : public uiPanel<uiTourPos> {
 public:
  eng::Ref<eng::Text> txtMyPosition;
  std::shared_ptr<Tournament> Tour;

  void init(std::shared_ptr<Tournament> _tour);
  void btnOk();
  void done();
  void show();
  void hide();
};
