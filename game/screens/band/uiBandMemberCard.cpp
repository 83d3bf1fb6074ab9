/*
 * Displays one band member and switches between three views: the hire button, the contract offers
 * behind it, and the hired panel. init picks the view from the player's data, and the buttons then
 * move between views. Purchases, stage changes and upgrades are passed to the band members screen,
 * which the card looks up through the flow controller at each tap. A hire reported as successful
 * switches the card to the hired view without a new init.
 */
#include "screens/band/uiBandMemberCard.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/band/uiBandMembers.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"
#include "ui/uiContractIcon.h"

eng::Ref<uiBandMembers> uiBandMemberCard::screen() {
  return ui::Main ? ui::Main->screen(FlowScreen::BandMembers).as<uiBandMembers>() : eng::Ref<uiBandMembers>();
}

void uiBandMemberCard::find() {
  // txtName doubles as the sign that the children were already found, so repeated init calls skip
  // the lookups.
  if (txtName) return;
  txtName = getText("txtName");
  txtBonus = getText("txtBonus");
  txtDescription = getText("txtDescription");
  btnHire = getObj("btnHire");
  hiredPanel = getObj("hiredPanel");
  txtOnStage = getObj("hiredPanel/txtOnStage");
  btnPutOnStage = getObj("hiredPanel/btnPutOnStage");
  txtContractTimeLeft = getText("hiredPanel/txtTimeLeft");
  imgTimeLeft = getImage("hiredPanel/imgTimeLeft");
  btnUpgrade = getObj("hiredPanel/btnUpgrade");
  qImgHire = getObj("imgQHire");
  toHirePanel = getObj("toHirePanel");
}

void uiBandMemberCard::showBonus(bool on) {
  if (txtBonus) txtBonus->gameObject().setActive(on);
}

void uiBandMemberCard::init(std::shared_ptr<BandMemberData> data) {
  find();
  Data = std::move(data);
  // Without data the card keeps showing the texts and panels it had, while Data is already null.
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  gui::setText(txtBonus, Data->Bonus ? Data->Bonus->Description : std::string());
  gui::setText(txtDescription, Data->Description);
  // All optional parts are switched off first, since the card is reused from one member to the
  // next and may still show the previous one's offers or contract.
  gui::setActive(qImgHire, false);
  gui::setActive(hiredPanel, false);
  gui::setActive(toHirePanel, false);
  showBonus(true);
  // The order is the contract kind that fillOffers counts by: five plays, day, ten, twenty, week.
  // It differs from the order in which the fields are declared.
  std::array<eng::Ref<eng::Text>, 5> labels{txt5X, txtDay, txt10X, txt20X, txtWeek};
  band::fillOffers(toHirePanel, Data->ToHireCosts, labels);
  // The array holds copies of the references, so labels found on the first call must be copied
  // back to be kept for the next one.
  txt5X = labels[0], txtDay = labels[1], txt10X = labels[2], txt20X = labels[3], txtWeek = labels[4];
  PlayerData* p = GameAPI::player();
  if (p && p->hasBandMember(Data->Id)) {
    gui::setActive(btnHire, false);
    showHired();
  } else {
    gui::setActive(btnHire, true);
  }
}

// Needs Data to be set: init checks it beforehand, and a successful hire implies it.
void uiBandMemberCard::showHired() {
  PlayerData* p = GameAPI::player();
  bool onStage = p && p->isMemberOnStage(Data->Type, Data->Id);
  // The stage note and the button for going on stage exclude each other.
  gui::setActive(txtOnStage, onStage);
  gui::setActive(btnPutOnStage, !onStage);
  gui::setActive(hiredPanel, true);
  band::showTimeLeft(txtContractTimeLeft, imgTimeLeft, Data->CurContract,
                     uiContractIcon::ofMember(Data->CurContract, Data->Type));
  band::showUpgrade(btnUpgrade, Data->Level);
}

// The offers take the place of the bonus line and the hire button. btnBackTryToHire undoes this,
// except that the quest mark stays off.
void uiBandMemberCard::btnHireBandMember() {
  gui::click();
  gui::setActive(qImgHire, false);
  gui::setActive(toHirePanel, true);
  showBonus(false);
  gui::setActive(btnHire, false);
}

void uiBandMemberCard::btnBackTryToHire() {
  gui::setActive(toHirePanel, false);
  showBonus(true);
  gui::setActive(btnHire, true);
}

// The click sounds whether or not the screen takes the hire.
void uiBandMemberCard::tryToHireBandMember(int contractInd) {
  auto s = screen();
  // The index goes through unchanged as the contract kind, so btnHire10x asks for kind 2. A
  // missing screen or member counts as not hired, and the offers stay open.
  bool hired = s && Data && s->tryHireMember(*Data, contractInd);
  gui::click();
  gui::setActive(qImgHire, false);
  if (!hired) return;
  gui::setActive(toHirePanel, false);
  gui::setActive(btnHire, false);
  showBonus(true);
  showHired();
}

void uiBandMemberCard::btnDoPutOnStage() {
  if (auto s = screen(); s && Data) s->putOnStage(*Data);
  gui::click();
}

void uiBandMemberCard::btnTryUpgrade() {
  if (auto s = screen()) s->shoxMsgUpgrade(Data);
  gui::click();
}

void uiBandMemberCard::setQuestImgOn(int questType) {
  // The screen can also pass other types, such as 8; those leave the mark as it is.
  if (questType == 7) gui::setActive(qImgHire, true);
}

void uiBandMemberCard::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiBandMemberCard> reg("uiBandMemberCard", [](eng::Class<uiBandMemberCard>& c) {
  c.base<uiWidget>();
  c.handler("btnHireBandMember", &uiBandMemberCard::btnHireBandMember);
  c.handler("btnBackTryToHire", &uiBandMemberCard::btnBackTryToHire);
  c.handler("btnHire5x", &uiBandMemberCard::btnHire5x);
  c.handler("btnHireDay", &uiBandMemberCard::btnHireDay);
  c.handler("btnHire10x", &uiBandMemberCard::btnHire10x);
  c.handler("btnHire20x", &uiBandMemberCard::btnHire20x);
  c.handler("btnHireWeek", &uiBandMemberCard::btnHireWeek);
  c.handler("btnDoPutOnStage", &uiBandMemberCard::btnDoPutOnStage);
  c.handler("btnTryUpgrade", &uiBandMemberCard::btnTryUpgrade);
});
}  // namespace
