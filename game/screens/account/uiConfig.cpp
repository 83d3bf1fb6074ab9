/*
 * Gathers the best band member of each role and the best instrument of each type, fills the
 * profile panels with them and leads on to other screens. init looks up the widgets once, then
 * setInfo reads the player and the catalogues and may be run again whenever a dialog has changed
 * something. The account dialogs and the statistics box get a reference to this screen, which
 * hides meanwhile and is shown again on return. The handlers for members, equipment and closing
 * destroy it instead, after handing control to ui::Main.
 */
#include "screens/account/uiConfig.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "screens/account/uiChangeBandName.h"
#include "screens/account/uiChangeEmail.h"
#include "screens/account/uiLoadAccountByEmail.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiContractIcon.h"

namespace {
// The order is tied to Members in setInfo: index 0 names the panel that the singer fills, index 3
// the drummer's. The same holds for kTypes and Equipments.
constexpr const char* kRoles[4] = {"member1", "member2", "member3", "member4"};
constexpr const char* kTypes[3] = {"guitar", "bass", "drums"};

// The picture of a row by its id, when the list has one.
void showIcon(const eng::Ref<eng::Image>& img, const std::vector<std::string>& list, int id) {
  // The id is used directly as an index. With a list of 5 pictures, ids 0 to 4 set one, while -1
  // or 5 leaves the image as it was.
  if (img && id >= 0 && id < static_cast<int>(list.size())) img->sprite = list[static_cast<size_t>(id)];
}

void showTimeLeft(const eng::Ref<eng::Text>& label, const eng::Ref<eng::Image>& icon, const RentContract& c,
                  const std::string& sprite) {
  gui::setText(label, c.getDescriptionTimeLeft());
  if (icon) icon->sprite = sprite;
}

template <class Dialog>
eng::Ref<Dialog> reuse(eng::Ref<Dialog>& field) {
  // A dialog still held in the field is used again, so that repeated clicks do not stack up
  // copies. The result can still be null if activation gives nothing, which the callers test for.
  if (!field) field = Dialog::activate();
  return field;
}
}  // namespace

void uiConfig::init() {
  setFullScreen();
  // Has to come before setInfo, which writes through the references found here.
  findLayout();
  setInfo();
  popIn();
}

void uiConfig::findLayout() {
  txtBandName = getText("txtBandName");
  for (size_t i = 0; i < 4; ++i) {
    // For i = 0 the paths start with "uiBandMembers/member1", so the icon is looked up at
    // "uiBandMembers/member1/hired/icon".
    std::string role = std::string("uiBandMembers/") + kRoles[i];
    hiredPanels[i] = getObj(role + "/hired");
    noContractPanels[i] = getObj(role + "/noContract");
    iconsMembers[i] = getImage(role + "/hired/icon");
    timeIconsMembers[i] = getImage(role + "/hired/iconTimeLeft");
    namesMembers[i] = getText(role + "/hired/txtMemberName");
    bonusMembers[i] = getText(role + "/hired/txtMemberBonus");
    timeLeftMembers[i] = getText(role + "/hired/txtMemberTimeLeft");
  }
  for (size_t i = 0; i < 3; ++i) {
    std::string type = std::string("uiEquipment/") + kTypes[i];
    rentedEquipPanels[i] = getObj(type + "/rented");
    equipNoContractPanels[i] = getObj(type + "/noneRented");
    iconsEquipments[i] = getImage(type + "/rented/icon");
    timeIconsEquipments[i] = getImage(type + "/rented/iconTimeLeft");
    namesEquipments[i] = getText(type + "/rented/txtEquipmentName");
    bonusEquipments[i] = getText(type + "/rented/txtEquipmentBonus");
    timeLeftEquipments[i] = getText(type + "/rented/txtEquipmentTimeLeft");
  }
  registeredPanel = getObj("accountRegister/registered");
  notRegisteredPanel = getObj("accountRegister/notRegistered");
  txtEmail = getText("accountRegister/registered/txtEmail");
  Btn_ChangeEmail = getObj("accountRegister/registered/btnChangeEmail");
  Btn_SaveAccount = getObj("accountRegister/notRegistered/btnSaveAccount");
}

void uiConfig::setInfo() {
  // The catalogue counts types from 1 while the arrays count from 0: type 1 lands in Members[0],
  // type 4 in Members[3]. Instruments follow the same pattern with types 1 to 3.
  Singer = GameBandMembers::getBestMembersByType(1);
  Guitarrist = GameBandMembers::getBestMembersByType(2);
  Bassist = GameBandMembers::getBestMembersByType(3);
  Drummer = GameBandMembers::getBestMembersByType(4);
  Members = {Singer, Guitarrist, Bassist, Drummer};
  Guitar = GameEquipment::getBestEquipmentByType(1);
  Bass = GameEquipment::getBestEquipmentByType(2);
  Drum = GameEquipment::getBestEquipmentByType(3);
  Equipments = {Guitar, Bass, Drum};

  PlayerData* p = GameAPI::player();
  gui::setText(txtBandName, p ? GameAPI::NameDecode(p->BandTitle) : "");
  // A missing player is treated like one without an address, so exactly one of the two account
  // panels is switched on.
  std::string email = p ? p->Email : "";
  gui::setText(txtEmail, email);
  gui::setActive(registeredPanel, !email.empty());
  gui::setActive(notRegisteredPanel, email.empty());

  for (size_t i = 0; i < 4; ++i) {
    const auto& m = Members[i];
    // A null entry means there is nobody to show for the role. Its texts keep their old content,
    // which does no harm because the hired panel that holds them is switched off below.
    if (m) {
      showIcon(iconsMembers[i], BandMembersIconSpriteList, m->Id);
      gui::setText(namesMembers[i], m->Name);
      gui::setText(bonusMembers[i], m->Bonus ? m->Bonus->Description : "");
      showTimeLeft(timeLeftMembers[i], timeIconsMembers[i], m->CurContract,
                   uiContractIcon::ofMember(m->CurContract, m->Type));
    }
    gui::setActive(hiredPanels[i], m != nullptr);
    gui::setActive(noContractPanels[i], m == nullptr);
  }
  // Unlike the members, each instrument type has its own picture list, so this order must match
  // Equipments: an id is looked up in the list of its own type.
  const std::vector<std::string>* lists[3] = {&GuitarIconSpriteList, &BassIconSpriteList, &DrumIconSpriteList};
  for (size_t i = 0; i < 3; ++i) {
    const auto& e = Equipments[i];
    if (e) {
      showIcon(iconsEquipments[i], *lists[i], e->Id);
      gui::setText(namesEquipments[i], e->Name);
      gui::setText(bonusEquipments[i], e->Bonus ? e->Bonus->Description : "");
      showTimeLeft(timeLeftEquipments[i], timeIconsEquipments[i], e->CurContract,
                   uiContractIcon::ofInstrument(e->CurContract, e->Type));
    }
    gui::setActive(rentedEquipPanels[i], e != nullptr);
    gui::setActive(equipNoContractPanels[i], e == nullptr);
  }
}

void uiConfig::show() { gameObject().setActive(true); }
void uiConfig::hide() { gameObject().setActive(false); }

// Refreshes the title alone; the members, instruments and address on show stay as they were.
void uiConfig::doneBandName() {
  PlayerData* p = GameAPI::player();
  gui::setText(txtBandName, p ? GameAPI::NameDecode(p->BandTitle) : "");
  show();
}

// Runs the full setInfo, because the switch between the registered and not registered panels
// depends on the address.
void uiConfig::doneEmail() {
  setInfo();
  show();
}

void uiConfig::doneStats() { show(); }

void uiConfig::btnBandTitle() {
  gui::click();
  // The dialog gets a reference to this screen to come back to, which is why the profile is hidden
  // here and not destroyed.
  if (auto d = reuse(ChangeBandNameUI)) d->init(self<uiConfig>());
  hide();
}

void uiConfig::btnSaveEmail() {
  gui::click();
  if (auto d = reuse(ChangeEmailUI)) {
    // Does by hand what uiChangeEmail::init does. ConfigUI must be set before the player can press
    // a button, since leaving the dialog returns through it.
    d->ConfigUI = self<uiConfig>();
    d->initVariables();
    d->popIn();
  }
  hide();
}

void uiConfig::btnLoadAnotherAccount() {
  gui::click();
  if (auto d = reuse(LoadAccountByEmail)) d->init2(self<uiConfig>());
  hide();
}

void uiConfig::btnShowStats() {
  gui::click();
  // The profile hides only when there is a box to take its place; otherwise it stays on screen.
  if (auto box = reuse(Stats)) {
    box->init(self<uiConfig>());
    hide();
  }
}

void uiConfig::btnBandMembers() {
  eng::Log::write("btnBandMembers");
  gui::click();
  // The member and equipment screens replace the profile, so it is destroyed and its state is not
  // kept.
  if (ui::Main) ui::Main->showBandMembers(false, 1);
  eng::destroy(&gameObject());
}

// The role goes on to the member screen as given. The numbered handlers pass 1 to 4, and
// btnBandMembers opens the same screen with 1.
void uiConfig::btnHireMember(int _role) {
  gui::click();
  if (ui::Main) ui::Main->showBandMembers(false, _role);
  eng::destroy(&gameObject());
}

void uiConfig::btnEquipment() {
  gui::click();
  if (ui::Main) ui::Main->showEquipment(false, 1);
  eng::destroy(&gameObject());
}

// Works like btnHireMember, with instrument types 1 to 3 from the numbered handlers.
void uiConfig::btnRentEquipment(int _type) {
  gui::click();
  if (ui::Main) ui::Main->showEquipment(false, _type);
  eng::destroy(&gameObject());
}

void uiConfig::btnClose() {
  gui::click();
  // The main menu is refreshed before this screen goes.
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
// Handlers are bound without arguments, so the numbered wrappers are registered in place of
// btnHireMember and btnRentEquipment, which take a number. The four picture lists are registered
// as fields so that the template can fill them.
eng::Class<uiConfig> reg("uiConfig", [](eng::Class<uiConfig>& c) {
  c.base<uiWidget>();
  c.field("BandMembersIconSpriteList", &uiConfig::BandMembersIconSpriteList);
  c.field("GuitarIconSpriteList", &uiConfig::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &uiConfig::BassIconSpriteList);
  c.field("DrumIconSpriteList", &uiConfig::DrumIconSpriteList);
  c.handler("btnBandTitle", &uiConfig::btnBandTitle);
  c.handler("btnSaveEmail", &uiConfig::btnSaveEmail);
  c.handler("btnLoadAnotherAccount", &uiConfig::btnLoadAnotherAccount);
  c.handler("btnShowStats", &uiConfig::btnShowStats);
  c.handler("btnBandMembers", &uiConfig::btnBandMembers);
  c.handler("btnHireMember1", &uiConfig::btnHireMember1);
  c.handler("btnHireMember2", &uiConfig::btnHireMember2);
  c.handler("btnHireMember3", &uiConfig::btnHireMember3);
  c.handler("btnHireMember4", &uiConfig::btnHireMember4);
  c.handler("btnEquipment", &uiConfig::btnEquipment);
  c.handler("btnRentEquipment1", &uiConfig::btnRentEquipment1);
  c.handler("btnRentEquipment2", &uiConfig::btnRentEquipment2);
  c.handler("btnRentEquipment3", &uiConfig::btnRentEquipment3);
  c.handler("btnClose", &uiConfig::btnClose);
});
}  // namespace
