#pragma once
#include <memory>
#include <vector>

#include "screens/career/uiMapPin.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class uiTournamentLocation;

// The tournament map: one pin per location and the player's cash and fame. An open pin opens the tournament
// location panel and hides the map; a locked pin says how much fame the location needs.
class uiTournament : public uiPanel<uiTournament>, public uiMsgCaller, public uiPinMap {
 public:
  // By location index, set in the template.
  std::vector<eng::Ref<uiMapPin>> MapPins;
  eng::Ref<uiTournamentLocation> TourLocationPanel;
  eng::Ref<uiWidget> MsgBoxLocationLocked;
  eng::Ref<eng::Text> txtPlayerCash, txtPlayerFame;

  void init();
  void selectedLocation(int _locId) override;
  void showMsgLocationLocked(std::shared_ptr<GameLocationData> _locData) override;
  void deactivateMsg() override;
  void btnClose();
  void close();
  void show() override;
  void hide() override;
  eng::Ref<uiWidget> locationPanel() override;
};
