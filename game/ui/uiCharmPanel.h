#pragma once
#include <memory>

class LuckyCharmData;

// The lucky-charm grid as the screens that hold it drive it: mode 1 in the shop's charm tab, mode 2 in the
// charm choice before a song. Found on the holder's child "uiLuckyCharmPanel".
class uiCharmGrid {
 public:
  virtual ~uiCharmGrid() = default;
  virtual void init(int _typeUi) = 0;
  virtual void refresh() = 0;
};

// What a card of the grid in mode 2 calls on the charm choice before a song (the controller's WearCharm).
class uiCharmChooser {
 public:
  virtual ~uiCharmChooser() = default;
  virtual void tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) = 0;
  virtual void wearLuckyCharm(std::shared_ptr<LuckyCharmData> _data) = 0;
};
