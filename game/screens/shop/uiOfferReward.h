#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/uiPanel.h"

class EquipmentData;
class LuckyCharmData;

// What a taken post-song offer gave: the cash, the instrument and the lucky charm, with names, bonuses and
// pictures. It grants nothing itself; OK ends the road after the song.
class uiOfferReward : public uiPanel<uiOfferReward> {
 public:
  std::vector<std::string> GuitarIconSpriteList, BassIconSpriteList, DrumIconSpriteList, LuckyCharmsSpriteList;
  eng::Ref<eng::Object> btnOk;
  eng::Ref<eng::Text> txtCash, txtNameEquipment, txtBonusEquipment, txtNameLuckyCharm, txtBonusLuckyCharm;
  eng::Ref<eng::Image> IconEquipment, IconLuckyCharm;
  std::shared_ptr<EquipmentData> ChosenEquipment;
  std::shared_ptr<LuckyCharmData> LuckyCharm;
  eng::Ref<eng::Object> guitar_obj, bass_obj, drum_obj;
  int CashToWin = 0;

  void init(int _cash, std::shared_ptr<LuckyCharmData> _luckyCharm, int _equipType,
            std::shared_ptr<EquipmentData> _chosenEquipment);
  void btn_Ok();
  void done();
};
