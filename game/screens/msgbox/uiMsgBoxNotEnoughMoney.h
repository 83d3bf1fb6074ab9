#pragma once
#include <string>

#include "ui/uiPanel.h"

class uiMsgCaller;

// A price the player's cash does not cover. ParentId names the screen to hand back to: 1 the world map's
// location panel, 2 and 7 the equipment, 3 the shop, 4 the lucky-charm choice, 5 and 6 the band members, 8 a
// location's all-songs list (LocAllSongs), 9 a duel location (LocDuelTour). Getting more money hides that
// screen and opens the cash store instead.
class uiMsgBoxNotEnoughMoney : public uiPanel<uiMsgBoxNotEnoughMoney> {
 public:
  int ParentId = 0;
  eng::Ref<uiWidget> LocAllSongs, LocDuelTour;
  eng::Ref<eng::Text> txtNotEnoughCash;
  eng::Ref<uiWidget> CashUi;
  // For ParentId 1: the location panel that was open when the box opened. The tournament location panel opens
  // the box with 1 as well, so the world map's is not always the one waiting.
  eng::Ref<uiWidget> Opener;

  void init(int _parentId, const std::string& _name);
  void init2(eng::Ref<uiWidget> _locAllSongs);
  void init3(eng::Ref<uiWidget> _locDuelTour);
  void init4(eng::Ref<uiWidget> _locDuelTour);
  void btnClose();
  void btnGetMoreMoney();
  void hide();

 private:
  void show(const std::string& _text);
  // Hands back to the screen of ParentId and returns it; null for nobody.
  uiMsgCaller* callBack();
  // False when there is no cash store to open.
  bool openCashStore();
};
