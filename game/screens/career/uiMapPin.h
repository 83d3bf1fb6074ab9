#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class GameLocationData;

// A map whose pins open locations: the duel world map, and the tournament map.
class uiPinMap {
 public:
  virtual ~uiPinMap() = default;
  virtual void selectedLocation(int _locId) = 0;
  virtual void showMsgLocationLocked(std::shared_ptr<GameLocationData> _locData) = 0;
};

// One location's pin on a map: open, locked, or locked and the next to unlock. Type 1 pins sit on the world
// map, type 2 on the tournament map; a tap goes to the map the controller keeps for that type.
class uiMapPin : public eng::Component {
 public:
  eng::Ref<eng::Object> UnlockedImg, LockedImg, NextToUnockImg;
  bool IsLocked = false;
  std::shared_ptr<GameLocationData> LocationData;
  int Type = 1;

  void init(std::shared_ptr<GameLocationData> _locationData, int _type);
  void btnSelect();
};
