#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

// One picture out of a list, by the id of what it shows: the band member list entries, the lucky-charm cards,
// the cash cards and the daily gift carry it. The pictures are set in the template of the panel or card that
// holds it.
class uiIcons : public eng::Component {
 public:
  std::vector<std::string> IconSpriteList;
  eng::Ref<eng::Image> Icon;

  // The picture of the id on the child "icon"; an id without one hides the picture.
  void init(int id);
};
