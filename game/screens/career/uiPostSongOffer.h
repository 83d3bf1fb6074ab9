#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/store/RewardedVideo.h"
#include "ui/uiPanel.h"

class EquipmentData;
class LuckyCharmData;

// The offer after a song: cash, one instrument for one play and one lucky charm, for watching a video or,
// until the game has been rated, for opening its store page. The victory and the consolation offers are
// twins that differ only in where in the catalogue the instrument is drawn.
class uiPostSongOffer : public uiWidget {
 public:
  // Pictures by instrument id of each type and by charm id, set in the template.
  std::vector<std::string> GuitarIconSpriteList, BassIconSpriteList, DrumIconSpriteList, LuckyCharmsSpriteList;
  eng::Ref<eng::Object> btnNo, btnVideo, btnRateGame;
  eng::Ref<eng::Text> txtCash, txtNameEquipment, txtBonusEquipment, txtNameLuckyCharm, txtBonusLuckyCharm;
  eng::Ref<eng::Image> IconEquipment, IconLuckyCharm;
  std::shared_ptr<EquipmentData> ChosenEquipment;
  std::shared_ptr<LuckyCharmData> LuckyCharm;
  eng::Ref<eng::Object> guitar_obj, bass_obj, drum_obj;
  int CashToWin = 0;
  bool Rewarded = false;
  int EquipType = 1;

  // The store listing that the rate button opens, followed by the app's own id.
  static std::string storePageUrl();

  void init(int _cash);
  void btn_NoThanks();
  void btn_Video();
  void btn_RateGame();
  void continueRatedGame();
  void HandleShowResult(eng::store::ShowResult result);
  void done();

 protected:
  virtual std::shared_ptr<EquipmentData> drawEquipment(int type) const = 0;

 private:
  void grant();
  bool leaving_ = false;
};

class uiVictoryOffer : public uiPanel<uiVictoryOffer, uiPostSongOffer> {
 protected:
  std::shared_ptr<EquipmentData> drawEquipment(int type) const override;
};

class uiConsolationOffer : public uiPanel<uiConsolationOffer, uiPostSongOffer> {
 protected:
  std::shared_ptr<EquipmentData> drawEquipment(int type) const override;
};
