#pragma once
#include <memory>

#include "catalogues/BandMemberData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class uiBandMembers;

// The card of the selected member on the band members screen: bonus and description, the hire offers behind
// the hire button when the member is not hired, and the contract's time left with the stage and upgrade
// buttons when they are.
class uiBandMemberCard : public uiWidget {
 public:
  std::shared_ptr<BandMemberData> Data;
  eng::Ref<eng::Text> txtName, txtBonus, txtDescription;
  eng::Ref<eng::Object> txtOnStage, btnHire, btnPutOnStage, qImgHire, hiredPanel;
  eng::Ref<eng::Text> txtContractTimeLeft;
  eng::Ref<eng::Object> toHirePanel;
  eng::Ref<eng::Text> txt5X, txt10X, txt20X, txtDay, txtWeek;
  // Beside the time left: the icon of the contract's kind. The upgrade button: what the next level is.
  eng::Ref<eng::Image> imgTimeLeft;
  eng::Ref<eng::Object> btnUpgrade;

  void init(std::shared_ptr<BandMemberData> data);

  void btnHireBandMember();
  void btnBackTryToHire();
  void btnHire5x() { tryToHireBandMember(0); }
  void btnHireDay() { tryToHireBandMember(1); }
  void btnHire10x() { tryToHireBandMember(2); }
  void btnHire20x() { tryToHireBandMember(3); }
  void btnHireWeek() { tryToHireBandMember(4); }
  void btnDoPutOnStage();
  void btnTryUpgrade();
  void tryToHireBandMember(int contractInd);
  void setQuestImgOn(int questType);
  void destroy();

 private:
  void find();
  void showHired();
  void showBonus(bool on);
  static eng::Ref<uiBandMembers> screen();
};
