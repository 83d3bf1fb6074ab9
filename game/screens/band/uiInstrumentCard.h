#pragma once
#include <array>
#include <memory>

#include "catalogues/EquipmentData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class uiEquipment;

// The detail card of the selected instrument on the equipment screen: its bonus, its rent offers when it is
// not rented, its contract's time left and the equip and upgrade buttons when it is.
class uiInstrumentCard : public uiWidget {
 public:
  std::shared_ptr<EquipmentData> Data;
  eng::Ref<eng::Text> txtName, txtBonus;
  eng::Ref<eng::Object> txtEquiped, btnEquip, qImgRent, rentedPanel;
  eng::Ref<eng::Text> txtContractTimeLeft;
  eng::Ref<eng::Object> toRentPanel;
  eng::Ref<eng::Text> txt5X, txt10X, txt20X, txtDay, txtWeek;
  // Beside the time left: the icon of the contract's kind. The upgrade button: what the next level is.
  eng::Ref<eng::Image> imgTimeLeft;
  eng::Ref<eng::Object> btnUpgrade;

  void init(const EquipmentData& data);

  void btnRentEquip();
  void btnBackTryToRent();
  void btnRent5x() { tryToRentEquip(0); }
  void btnRentDay() { tryToRentEquip(1); }
  void btnRent10x() { tryToRentEquip(2); }
  void btnRent20x() { tryToRentEquip(3); }
  void btnRentWeek() { tryToRentEquip(4); }
  void btnDoEquip();
  void btnTryUpgrade();
  void tryToRentEquip(int contractInd);
  void setQuestImgOn(int questType);
  void destroy();

 private:
  void find();
  void showOwned();
  static eng::Ref<uiEquipment> screen();
};
