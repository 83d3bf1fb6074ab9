#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BonusData.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One card of the in-song bonus panel: the picture of the instrument or lucky charm that gives the bonus,
// its description, and the points it has earned in this song.
class uiBonusCard2 : public eng::Component {
 public:
  // Sprites by id; an id past its list shows the catalogue's own picture of that instrument or charm.
  std::vector<std::string> GuitarsIconSpriteList, BassesIconSpriteList, DrumsIconSpriteList, ObjectsIconSpriteList;
  eng::Ref<eng::Image> IconGuitar, IconBass, IconDrum, Icon2;
  std::shared_ptr<BonusData> BonusD;
  eng::Ref<eng::Text> txtBonus;
  eng::Ref<eng::Text> txtDescription;
  float Points = 0;

  void init(std::shared_ptr<BonusData> _bd);
  void addPoints(float _pts);
  void destroy();

  // The sprite of `list` at `id`, or the catalogue picture `fallbackPrefix` + id.
  static std::string spriteAt(const std::vector<std::string>& list, int id, const std::string& fallbackPrefix);
};
