/*
 * Fills the instrument card from the catalogue and turns it to one of two faces: the owned panel,
 * with time left, equip and upgrade, or the panel of rent offers. init looks up the children,
 * takes the catalogue's entry and picks the face by what the player has. Renting, equipping and
 * upgrading are passed on to the equipment screen, and a successful rent turns the card to its
 * owned face without another init.
 */
#include "screens/band/uiInstrumentCard.h"

#include "catalogues/GameEquipment.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/band/uiEquipment.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"
#include "ui/uiContractIcon.h"

eng::Ref<uiEquipment> uiInstrumentCard::screen() {
  // Empty when there is no main flow, so callers test the result before they use it.
  return ui::Main ? ui::Main->screen(FlowScreen::Equipment).as<uiEquipment>() : eng::Ref<uiEquipment>();
}

void uiInstrumentCard::find() {
  // txtName doubles as the mark that the lookup is done: a card filled again with another
  // instrument keeps the refs it has.
  if (txtName) return;
  txtName = getText("txtName");
  txtBonus = getText("txtBonus");
  rentedPanel = getObj("rentedPanel");
  txtEquiped = getObj("rentedPanel/txtEquiped");
  btnEquip = getObj("rentedPanel/btnEquip");
  txtContractTimeLeft = getText("rentedPanel/txtTimeLeft");
  imgTimeLeft = getImage("rentedPanel/imgTimeLeft");
  btnUpgrade = getObj("rentedPanel/btnUpgrade");
  qImgRent = getObj("imgQRent");
  toRentPanel = getObj("toRentPanel");
}

void uiInstrumentCard::init(const EquipmentData& data) {
  find();
  // The card works from the catalogue's entry, found by type and id, and not from the argument.
  // Contract and level are later read from this entry.
  Data = GameEquipment::getEquipment(data.Type, data.Id);
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  gui::setText(txtBonus, Data->Bonus ? Data->Bonus->Description : std::string());
  // Everything goes off first, so that a card filled again does not keep the face of the previous
  // instrument. Just one of the two panels comes back on below.
  gui::setActive(qImgRent, false);
  gui::setActive(rentedPanel, false);
  gui::setActive(toRentPanel, false);
  if (txtBonus) txtBonus->gameObject().setActive(true);
  // The order is that of the contract index: 0 is 5x, 1 the day, 2 10x, 3 20x, 4 the week. The
  // rent buttons pass the same indexes to tryToRentEquip, so both must change together.
  std::array<eng::Ref<eng::Text>, 5> labels{txt5X, txtDay, txt10X, txt20X, txtWeek};
  band::fillOffers(toRentPanel, Data->ToRentCosts, labels);
  txt5X = labels[0], txtDay = labels[1], txt10X = labels[2], txt20X = labels[3], txtWeek = labels[4];
  PlayerData* p = GameAPI::player();
  if (p && p->hasEquipment(Data->Type, Data->Id)) {
    showOwned();
  } else {
    gui::setActive(toRentPanel, true);
  }
}

// Needs Data to be set: init and tryToRentEquip both check it before they call.
void uiInstrumentCard::showOwned() {
  PlayerData* p = GameAPI::player();
  bool equipped = p && p->isEquipmentEquiped(Data->Type, Data->Id);
  gui::setActive(txtEquiped, equipped);
  gui::setActive(btnEquip, !equipped);
  gui::setActive(rentedPanel, true);
  band::showTimeLeft(txtContractTimeLeft, imgTimeLeft, Data->CurContract,
                     uiContractIcon::ofInstrument(Data->CurContract, Data->Type));
  band::showUpgrade(btnUpgrade, Data->Level);
}

void uiInstrumentCard::btnRentEquip() {
  gui::click();
  gui::setActive(qImgRent, false);
  gui::setActive(toRentPanel, true);
  if (txtBonus) txtBonus->gameObject().setActive(false);
}

void uiInstrumentCard::btnBackTryToRent() {
  gui::setActive(toRentPanel, false);
  if (txtBonus) txtBonus->gameObject().setActive(true);
}

void uiInstrumentCard::tryToRentEquip(int contractInd) {
  auto s = screen();
  // While the screen has a message up, the press is dropped without even a click sound.
  if (!s || s->MessageActive || !Data) return;
  bool rented = s->tryRentEquipment(*Data, contractInd);
  gui::click();
  gui::setActive(qImgRent, false);
  // After a refused rent the offers stay open, so that another can be chosen.
  if (!rented) return;
  gui::setActive(toRentPanel, false);
  if (txtBonus) txtBonus->gameObject().setActive(true);
  showOwned();
}

void uiInstrumentCard::btnDoEquip() {
  auto s = screen();
  if (!s || s->MessageActive || !Data) return;
  gui::click();
  s->equip(*Data);
}

void uiInstrumentCard::btnTryUpgrade() {
  auto s = screen();
  if (!s || s->MessageActive) return;
  gui::click();
  s->shoxMsgUpgrade(Data);
}

void uiInstrumentCard::setQuestImgOn(int questType) {
  // Call it after init, which turns the mark off; opening the offers or trying to rent turns it
  // off again.
  if (questType == 9) gui::setActive(qImgRent, true);
}

void uiInstrumentCard::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiInstrumentCard> reg("uiInstrumentCard", [](eng::Class<uiInstrumentCard>& c) {
  c.base<uiWidget>();
  c.handler("btnRentEquip", &uiInstrumentCard::btnRentEquip);
  c.handler("btnBackTryToRent", &uiInstrumentCard::btnBackTryToRent);
  c.handler("btnRent5x", &uiInstrumentCard::btnRent5x);
  c.handler("btnRentDay", &uiInstrumentCard::btnRentDay);
  c.handler("btnRent10x", &uiInstrumentCard::btnRent10x);
  c.handler("btnRent20x", &uiInstrumentCard::btnRent20x);
  c.handler("btnRentWeek", &uiInstrumentCard::btnRentWeek);
  c.handler("btnDoEquip", &uiInstrumentCard::btnDoEquip);
  c.handler("btnTryUpgrade", &uiInstrumentCard::btnTryUpgrade);
});
}  // namespace
