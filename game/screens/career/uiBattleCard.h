#pragma once
#include <array>
#include <memory>

#include "ui/uiWidget.h"

class GameOpponentInfo;

// One band on the versus screen: title, fame, the four members with their levels, the three instruments with
// theirs and the worn charm. Ids come from the profile or from a recorded run: one that no catalogue row has,
// or an empty slot (-1), shows an empty slot. An opponent's level that nobody sent shows no level.
class uiBattleCard : public eng::Component {
 public:
  eng::Ref<uiWidget> UiBattle;
  eng::Ref<eng::Text> txtBandTitle, txtTotalFame;
  std::array<eng::Ref<eng::Image>, 4> memberIcons;  // singer, guitarist, bassist, drummer
  std::array<eng::Ref<eng::Text>, 4> txtMemberName, txtMemberLvl;
  std::array<eng::Ref<eng::Image>, 3> equipIcons;  // guitar, bass, drums
  std::array<eng::Ref<eng::Text>, 3> txtEquipmentName, txtEquipmentLvl;
  eng::Ref<eng::Image> IconLuckyCharm, IconLuckyCharmBg;
  eng::Ref<eng::Text> txtLuckyCharmName;
  eng::Ref<eng::Object> txtLuckyCharmNone;

  void init(bool _isPlayer, std::shared_ptr<GameOpponentInfo> _opponent, eng::Ref<uiWidget> _uiBattle);

 private:
  void findChildren();
};
