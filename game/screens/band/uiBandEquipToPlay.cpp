/*
 * Shows the best member for each role and the best instrument of each type, and lets the player go
 * on once no slot is empty. setInfo is the centre: it rereads the line-up from the catalogues,
 * fills the slots and sets CanContinue, and it runs on opening, on each return to the screen and
 * again on Continue. A gap leads to the hire box; doneMsgHireRent then compares the cash with a
 * rough cost of the gaps and either shows the screen again or opens the line-up offer. The screen
 * hides while another one is in front and is destroyed when the player continues or closes it.
 */
#include "screens/band/uiBandEquipToPlay.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "screens/msgbox/uiMsgHireRent.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiContractIcon.h"

namespace {
// Each prefix ends in a slash because findChildren appends the rest, as in
// "uiBandMembers/member1/" + "hired/txtName".
const char* const kMemberSlots[4] = {"uiBandMembers/member1/", "uiBandMembers/member2/", "uiBandMembers/member3/",
                                     "uiBandMembers/member4/"};
const char* const kEquipSlots[3] = {"uiEquipment/guitar/", "uiEquipment/bass/", "uiEquipment/drums/"};

// The first empty slot names the box's text: the roles, then the instrument types.
const char* const kMissingMember[4] = {"You must hire a singer to continue.", "You must hire a guitarist to continue.",
                                       "You must hire a bassist to continue.", "You must hire a drummer to continue."};
const char* const kMissingEquip[3] = {"You must rent a guitar to continue.", "You must rent a bass to continue.",
                                      "You must rent a drum set to continue."};

// What the gaps cost at the least, on top of a base: by role, then by instrument type.
constexpr int kBaseNeed = 50;
// Added to kBaseNeed for each empty slot. With the singer and the bass missing the sum is 50 + 100
// + 30 = 180; with all seven slots empty it is 50 + 220 + 100 = 370.
constexpr int kMemberNeed[4] = {100, 50, 40, 30};
constexpr int kEquipNeed[3] = {50, 30, 20};

using gui::click;
using gui::setActive;
using gui::setText;

// Returns a reference, so the fallback for an id outside the list is a static string that outlives
// the call. A list of 3 pictures serves ids 0 to 2.
const std::string& spriteAt(const std::vector<std::string>& list, int id) {
  static const std::string none;
  return id >= 0 && id < static_cast<int>(list.size()) ? list[static_cast<size_t>(id)] : none;
}

// Two overloads under one name, so that the fillSlot template picks the right icon function from
// the type of its row.
std::string contractIcon(const BandMemberData& m) { return uiContractIcon::ofMember(m.CurContract, m.Type); }
std::string contractIcon(const EquipmentData& e) { return uiContractIcon::ofInstrument(e.CurContract, e.Type); }

// Row is a shared pointer to a member or an instrument; the template relies on both having Id,
// Name, Bonus and CurContract.
template <class Row>
void fillSlot(const Row& row, const std::vector<std::string>& sprites, const eng::Ref<eng::Image>& icon,
              const eng::Ref<eng::Text>& name, const eng::Ref<eng::Text>& bonus, const eng::Ref<eng::Text>& left,
              const eng::Ref<eng::Image>& leftIcon, const eng::Ref<eng::Object>& filled,
              const eng::Ref<eng::Object>& empty) {
  // One of the two panels is on, depending on the row. With no row the old texts stay in the
  // labels, out of sight under the hidden panel.
  setActive(filled, row != nullptr);
  setActive(empty, row == nullptr);
  if (!row) return;
  if (icon) icon->sprite = spriteAt(sprites, row->Id);
  setText(name, row->Name);
  // A row without a bonus writes an empty text, otherwise the bonus of the row shown before would
  // remain.
  setText(bonus, row->Bonus ? row->Bonus->Description : "");
  setText(left, row->CurContract.getDescriptionTimeLeft());
  gui::setSprite(leftIcon, contractIcon(*row));
}
}  // namespace

// Fetches the widgets by path, slot by slot. It has to run before setInfo, which writes into these
// arrays.
void uiBandEquipToPlay::findChildren() {
  txtBandName = getText("txtBandName");
  Btn_Continue = getObj("btnContinue");
  for (size_t i = 0; i < 4; ++i) {
    std::string slot = kMemberSlots[i];
    hiredPanels[i] = getObj(slot + "hired");
    noContractPanels[i] = getObj(slot + "noContract");
    namesMembers[i] = getText(slot + "hired/txtName");
    bonusMembers[i] = getText(slot + "hired/txtBonus");
    timeLeftMembers[i] = getText(slot + "hired/txtTimeLeft");
    iconsMembers[i] = getImage(slot + "hired/icon");
    timeIconsMembers[i] = getImage(slot + "hired/iconTime");
  }
  for (size_t i = 0; i < 3; ++i) {
    std::string slot = kEquipSlots[i];
    rentedEquipPanels[i] = getObj(slot + "rented");
    equipNoContractPanels[i] = getObj(slot + "noneRented");
    namesEquipments[i] = getText(slot + "rented/txtEquipmentName");
    bonusEquipments[i] = getText(slot + "rented/txtBonus");
    timeLeftEquipments[i] = getText(slot + "rented/txtTimeLeft");
    iconsEquipments[i] = getImage(slot + "rented/icon");
    timeIconsEquipments[i] = getImage(slot + "rented/iconTime");
  }
}

void uiBandEquipToPlay::init() {
  setFullScreen();
  findChildren();
  if (PlayerData* p = GameAPI::player()) setText(txtBandName, GameAPI::NameDecode(p->BandTitle));
  CanContinue = true;
  setInfo();
  // The object is switched on after the slots are filled, so the player does not see the
  // template's placeholder contents.
  gameObject().setActive(true);
  popIn();
}

void uiBandEquipToPlay::setInfo() {
  CanContinue = true;
  // Slots count from 0 and catalogue types from 1: slot 0 asks for type 1, slot 3 for type 4. The
  // instruments below are shifted in the same way.
  for (int r = 0; r < 4; ++r) Members[static_cast<size_t>(r)] = GameBandMembers::getBestMembersByType(r + 1);
  for (int t = 0; t < 3; ++t) Equipments[static_cast<size_t>(t)] = GameEquipment::getBestEquipmentByType(t + 1);
  for (size_t i = 0; i < 4; ++i) {
    fillSlot(Members[i], BandMembersIconSpriteList, iconsMembers[i], namesMembers[i], bonusMembers[i],
             timeLeftMembers[i], timeIconsMembers[i], hiredPanels[i], noContractPanels[i]);
    // A single gap is enough to block Continue; nothing later in the loops sets the flag back to
    // true.
    if (!Members[i]) CanContinue = false;
  }
  // Pointers, so the lists are not copied. Their order must match the instrument slots: guitar,
  // bass, drums.
  const std::vector<std::string>* sprites[3] = {&GuitarIconSpriteList, &BassIconSpriteList, &DrumIconSpriteList};
  for (size_t i = 0; i < 3; ++i) {
    fillSlot(Equipments[i], *sprites[i], iconsEquipments[i], namesEquipments[i], bonusEquipments[i],
             timeLeftEquipments[i], timeIconsEquipments[i], rentedEquipPanels[i], equipNoContractPanels[i]);
    if (!Equipments[i]) CanContinue = false;
  }
}

// Coming back rereads the line-up, so a hire or rental made on another screen fills its slot here.
void uiBandEquipToPlay::show() {
  setInfo();
  gameObject().setActive(true);
}

void uiBandEquipToPlay::hide() { gameObject().setActive(false); }

// The screen makes way for the band or equipment screen once the controller holds one; without it the
// line-up check stays.
void uiBandEquipToPlay::btnShowBandMember(int _index) {
  click();
  if (!ui::Main) return;
  ui::Main->showBandMembers(true, _index);
  if (ui::Main->screen(FlowScreen::BandMembers)) hide();
}

void uiBandEquipToPlay::btnShowEquipment(int _index) {
  click();
  if (!ui::Main) return;
  ui::Main->showEquipment(true, _index);
  if (ui::Main->screen(FlowScreen::Equipment)) hide();
}

// The line-up is read again first: a contract may have lapsed while the screen stood open, and what goes on
// stage must be what holds now.
void uiBandEquipToPlay::btnContinue() {
  click();
  setInfo();
  if (!CanContinue) {
    showMsgMissingContract();
    return;
  }
  if (PlayerData* p = GameAPI::player()) {
    // CanContinue holds at this point, so none of the four members or three instruments handed
    // over is null.
    p->setCurrentlyOnBand(Members);
    p->setCurrentlyEquiped(Equipments);
  }
  // The map is asked for before this screen destroys itself.
  if (ui::Main) ui::Main->showMap();
  eng::destroy(&gameObject());
}

void uiBandEquipToPlay::btnClose() {
  click();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

// Members are searched before instruments, so with the bassist and the guitar both missing the
// text names the bassist; the guitar is named on a later attempt, once the bassist is hired.
std::string uiBandEquipToPlay::missingText() const {
  for (size_t i = 0; i < 4; ++i)
    if (!Members[i]) return kMissingMember[i];
  for (size_t i = 0; i < 3; ++i)
    if (!Equipments[i]) return kMissingEquip[i];
  return "";
}

void uiBandEquipToPlay::showMsgMissingContract() {
  auto box = MsgRentHire.as<uiMsgHireRent>();
  // The field keeps the box for the next gap; a new one is made if the field is empty or holds
  // another type. The chained assignment sets both the field and the local reference.
  if (!box) MsgRentHire = box = uiMsgHireRent::activate();
  if (!box) {
    eng::Log::write("no screen uiMsgHireRent");
    return;
  }
  // The box gets this screen as its caller, and the screen hides after that. On the failed path
  // above it stays visible, so the player is not left with nothing on screen.
  box->init(missingText(), self<uiWidget>());
  hide();
}

// Works from the fixed amounts above, not from the prices of particular members or instruments.
// The slots are those setInfo last read, and cash equal to the sum is enough.
bool uiBandEquipToPlay::haveEnoughMoney() const {
  int need = kBaseNeed;
  for (size_t i = 0; i < 4; ++i)
    if (!Members[i]) need += kMemberNeed[i];
  for (size_t i = 0; i < 3; ++i)
    if (!Equipments[i]) need += kEquipNeed[i];
  const PlayerData* p = GameAPI::player();
  // No player counts as no cash; since the sum is at least 50, the answer is then false.
  int cash = p ? p->Cash : 0;
  eng::Log::write("HAVE ENOUGH MONEY");
  eng::Log::write("moneyNeeded " + std::to_string(need));
  eng::Log::write("Game.API.Data.Cash " + std::to_string(cash));
  return cash >= need;
}

// With the singer missing the sum is 150: a player with 150 returns to this screen to hire, one
// with 149 gets the offer.
void uiBandEquipToPlay::doneMsgHireRent() {
  if (haveEnoughMoney())
    show();
  else
    showMsgSpecialOffer();
}

// The line-up offer; should its panel fail to load, the line-up check comes back, as after a declined offer.
void uiBandEquipToPlay::showMsgSpecialOffer() {
  // The loaded panel is kept in the field, so a second offer does not load it again.
  if (!SpecialOffer) SpecialOffer = GameGUI::load("uiSpecialOffer");
  auto* offer = dynamic_cast<uiLineUpOffer*>(SpecialOffer.get());
  if (!offer) {
    eng::Log::write("no screen uiSpecialOffer");
    show();
    return;
  }
  offer->init(self<uiWidget>());
  hide();
}

// Accepted or declined, the offer ends here; show rereads the slots, so whatever it granted
// appears.
void uiBandEquipToPlay::doneSpecialOffer() { show(); }

namespace {
// The picture lists are registered as fields because their contents come from the template. The
// handlers are the wrappers without parameters; btnShowBandMember and btnShowEquipment take an
// index and are reached through them.
eng::Class<uiBandEquipToPlay> reg("uiBandEquipToPlay", [](eng::Class<uiBandEquipToPlay>& c) {
  c.base<uiWidget>();
  c.field("BandMembersIconSpriteList", &uiBandEquipToPlay::BandMembersIconSpriteList);
  c.field("GuitarIconSpriteList", &uiBandEquipToPlay::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &uiBandEquipToPlay::BassIconSpriteList);
  c.field("DrumIconSpriteList", &uiBandEquipToPlay::DrumIconSpriteList);
  c.handler("btnShowSingers", &uiBandEquipToPlay::btnShowSingers);
  c.handler("btnShowGuitarrists", &uiBandEquipToPlay::btnShowGuitarrists);
  c.handler("btnShowBassists", &uiBandEquipToPlay::btnShowBassists);
  c.handler("btnShowDrummers", &uiBandEquipToPlay::btnShowDrummers);
  c.handler("btnShowGuitars", &uiBandEquipToPlay::btnShowGuitars);
  c.handler("btnShowBasses", &uiBandEquipToPlay::btnShowBasses);
  c.handler("btnShowDrums", &uiBandEquipToPlay::btnShowDrums);
  c.handler("btnContinue", &uiBandEquipToPlay::btnContinue);
  c.handler("btnClose", &uiBandEquipToPlay::btnClose);
});
}  // namespace
