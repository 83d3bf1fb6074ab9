#pragma once
#include <memory>

#include "catalogues/BandMemberData.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class uiIcons;

// One entry of the band members screen's list: the member's picture and name, and whether they are hired
// and on stage. Tapping it selects the member.
class uiBandMemberListCard : public uiWidget {
 public:
  eng::Ref<eng::Text> txtName;
  eng::Ref<eng::Object> txtHired, txtOnStage;
  eng::Ref<uiIcons> BandMemberIcon;
  std::shared_ptr<BandMemberData> Data;
  eng::Ref<eng::Object> qImg;

  void init(std::shared_ptr<BandMemberData> data);
  void refresh();
  void showMember();
  void showImgQ();
  void destroy();
};
