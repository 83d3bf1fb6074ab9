#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BandMemberData.h"
#include "catalogues/EquipmentData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/career/uiStats.h"
#include "ui/uiPanel.h"

class uiChangeBandName;
class uiChangeEmail;
class uiLoadAccountByEmail;

// The profile screen: the band title, the linked e-mail address (or the invitation to link one), the band
// member of each role and the instrument of each type that the next duel would play, each with its picture,
// name, bonus and the time left on its contract. The hub of the account dialogs and of the statistics box.
class uiConfig : public uiPanel<uiConfig>, public uiStatsCaller {
 public:
  // Pictures by row id, filled on the template: members share one list for all roles.
  std::vector<std::string> BandMembersIconSpriteList, GuitarIconSpriteList, BassIconSpriteList, DrumIconSpriteList;

  eng::Ref<eng::Text> txtBandName;
  // By role (singer, guitarist, bassist, drummer).
  std::array<eng::Ref<eng::Image>, 4> iconsMembers, timeIconsMembers;
  std::array<eng::Ref<eng::Text>, 4> namesMembers, bonusMembers, timeLeftMembers;
  std::array<eng::Ref<eng::Object>, 4> hiredPanels, noContractPanels;
  // By instrument type (guitar, bass, drums).
  std::array<eng::Ref<eng::Image>, 3> iconsEquipments, timeIconsEquipments;
  std::array<eng::Ref<eng::Text>, 3> namesEquipments, bonusEquipments, timeLeftEquipments;
  std::array<eng::Ref<eng::Object>, 3> rentedEquipPanels, equipNoContractPanels;

  std::shared_ptr<BandMemberData> Singer, Guitarrist, Bassist, Drummer;
  std::array<std::shared_ptr<BandMemberData>, 4> Members;
  std::shared_ptr<EquipmentData> Guitar, Bass, Drum;
  std::array<std::shared_ptr<EquipmentData>, 3> Equipments;

  eng::Ref<uiChangeBandName> ChangeBandNameUI;
  eng::Ref<uiChangeEmail> ChangeEmailUI;
  eng::Ref<uiLoadAccountByEmail> LoadAccountByEmail;
  eng::Ref<uiStats> Stats;

  eng::Ref<eng::Object> registeredPanel, notRegisteredPanel, Btn_ChangeEmail, Btn_SaveAccount;
  eng::Ref<eng::Text> txtEmail;

  void init();
  void setInfo();
  void show();
  void hide();

  // Where the dialogs hand back.
  void doneBandName();
  void doneEmail();
  void doneStats() override;

  void btnBandTitle();
  void btnSaveEmail();
  void btnLoadAnotherAccount();
  void btnShowStats();
  void btnBandMembers();
  void btnHireMember(int _role);
  void btnHireMember1() { btnHireMember(1); }
  void btnHireMember2() { btnHireMember(2); }
  void btnHireMember3() { btnHireMember(3); }
  void btnHireMember4() { btnHireMember(4); }
  void btnEquipment();
  void btnRentEquipment(int _type);
  void btnRentEquipment1() { btnRentEquipment(1); }
  void btnRentEquipment2() { btnRentEquipment(2); }
  void btnRentEquipment3() { btnRentEquipment(3); }
  void btnClose();

 private:
  void findLayout();
};
