#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/EquipmentData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

// The small picture of an instrument, by type and id: one image per type, of which only the instrument's
// type shows.
class uiEquipmentIcons : public eng::Component {
 public:
  std::vector<std::string> GuitarsIconSpriteList, BassesIconSpriteList, DrumsIconSpriteList;
  eng::Ref<eng::Image> GuitarIcon, BassIcon, DrumIcon;

  void init(int type, int id);
};

// A picture of an instrument by id alone.
class uiInstrumentsIcons : public eng::Component {
 public:
  std::vector<std::string> EquipmentIconSpriteList;
  eng::Ref<eng::Image> Icon;

  void init(int equipementId);
};

// One entry of the equipment screen's list: the instrument's picture and name, and whether it is owned and
// equipped. Tapping it selects the instrument.
class uiEquipmentListCard : public uiWidget {
 public:
  eng::Ref<eng::Text> txtName;
  eng::Ref<eng::Object> txtOwned, txtEquiped;
  eng::Ref<uiEquipmentIcons> EquipmentIcon;
  std::shared_ptr<EquipmentData> Data;
  eng::Ref<eng::Object> qImg;

  void init(std::shared_ptr<EquipmentData> data);
  void refresh();
  void showEquipment();
  void showImgQ();
  void destroy();
};
