#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class BandMemberData;
class EquipmentData;

// The line-up check before a duel: the member that would go on stage for each role and the instrument that
// would be played of each type, each with its bonus and what is left of its contract. Continue puts the shown
// line-up on stage and opens the world map; a gap is named in a box, then the screen comes back when the cash
// covers the gaps, or the rewarded-video line-up offer opens.
class uiBandEquipToPlay : public uiPanel<uiBandEquipToPlay>, public uiMsgCaller {
 public:
  // Pictures by member id and by instrument id of each type, set in the template.
  std::vector<std::string> BandMembersIconSpriteList, GuitarIconSpriteList, BassIconSpriteList, DrumIconSpriteList;

  eng::Ref<eng::Text> txtBandName;
  // By slot: 0 singer, 1 guitarist, 2 bassist, 3 drummer.
  std::array<eng::Ref<eng::Image>, 4> iconsMembers, timeIconsMembers;
  std::array<eng::Ref<eng::Text>, 4> namesMembers, bonusMembers, timeLeftMembers;
  std::array<eng::Ref<eng::Object>, 4> hiredPanels, noContractPanels;
  std::array<std::shared_ptr<BandMemberData>, 4> Members;
  // By slot: 0 guitar, 1 bass, 2 drums.
  std::array<eng::Ref<eng::Image>, 3> iconsEquipments, timeIconsEquipments;
  std::array<eng::Ref<eng::Text>, 3> namesEquipments, bonusEquipments, timeLeftEquipments;
  std::array<eng::Ref<eng::Object>, 3> rentedEquipPanels, equipNoContractPanels;
  std::array<std::shared_ptr<EquipmentData>, 3> Equipments;
  eng::Ref<eng::Object> Btn_Continue;
  bool CanContinue = true;
  eng::Ref<uiWidget> MsgRentHire;
  eng::Ref<uiWidget> SpecialOffer;

  void init();
  void setInfo();
  void show() override;
  void hide() override;

  void btnShowBandMember(int _index);
  void btnShowEquipment(int _index);
  void btnShowSingers() { btnShowBandMember(1); }
  void btnShowGuitarrists() { btnShowBandMember(2); }
  void btnShowBassists() { btnShowBandMember(3); }
  void btnShowDrummers() { btnShowBandMember(4); }
  void btnShowGuitars() { btnShowEquipment(1); }
  void btnShowBasses() { btnShowEquipment(2); }
  void btnShowDrums() { btnShowEquipment(3); }
  void btnContinue();
  void btnClose();

  void showMsgMissingContract();
  bool haveEnoughMoney() const;
  void showMsgSpecialOffer();
  void doneMsgHireRent() override;
  void doneSpecialOffer() override;

  // The box's text for the first empty slot; "" with none.
  std::string missingText() const;

 private:
  void findChildren();
};
