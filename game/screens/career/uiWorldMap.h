#pragma once
#include <memory>
#include <vector>

#include "screens/career/uiMapPin.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

// A legacy location screen opened over the world map: it becomes the map's LocationPanel, which the boxes
// with ParentId 1 call back and which goes with the map when the map closes.
class uiMapLocationPanel {
 public:
  virtual ~uiMapLocationPanel() = default;
  virtual void close() = 0;
};

// The first screen of the duel career: one pin per location, the player's cash and fame. An open pin opens
// its location's screen and hides the map; a locked pin says how much fame the location needs. The map stays
// alive, hidden, through the location, the charm choice and the song; only its close button destroys it.
class uiWorldMap : public uiPanel<uiWorldMap>, public uiMsgCaller, public uiPinMap {
 public:
  // By location index, set in the template.
  std::vector<eng::Ref<uiMapPin>> MapPins;
  // The legacy location screen opened over this map, which sets itself here; empty while there is none.
  eng::Ref<uiWidget> LocationPanel;
  eng::Ref<uiWidget> LocationDuelTour;
  eng::Ref<uiWidget> MsgBoxLocationLocked;
  eng::Ref<eng::Text> txtPlayerCash, txtPlayerFame;

  void init();
  void refresh() override;
  void selectedLocation(int _locId) override;
  void showMsgLocationLocked(std::shared_ptr<GameLocationData> _locData) override;
  void deactivateMsg() override;
  void btnClose();
  void close();
  void show() override;
  void hide() override;
  eng::Ref<uiWidget> locationPanel() override { return LocationPanel; }
};
