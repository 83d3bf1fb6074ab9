/*
 * Fills the offer screen from a fresh draw and carries the purchase to its end. init puts the
 * drawn items and the pack into the panel's members, and btn_BuyPack sends the store the ids that
 * contents reads from those same members, so what is bought is what was shown. The two purchase
 * callbacks open a result box and only hide the panel, which is still needed when the box reports
 * back. Both deactivateMsg and btn_Close end in done, which destroys the panel. init has to run
 * before a purchase, because SpecialPack is set there.
 */
#include "screens/shop/uiSpecialPack1.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "screens/band/BandScreens.h"
#include "screens/msgbox/uiMsgPurchase.h"
#include "services/GameAPI.h"
#include "services/Purchaser.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
const char* const kBoughtText = "Special Offer 10 battles";

// An item without a bonus gives an empty text.
std::string bonusOf(const std::shared_ptr<BonusData>& b) { return b ? b->Description : std::string(); }

// An id outside the list hides the picture's object instead of showing a wrong sprite. With five
// sprites, ids 0 to 4 are shown, while 5 and the -1 passed for a missing item are hidden.
void showPicture(const eng::Ref<eng::Image>& img, const std::vector<std::string>& sprites, int id) {
  if (!img) return;
  bool known = id >= 0 && id < static_cast<int>(sprites.size());
  if (known) img->sprite = sprites[static_cast<size_t>(id)];
  img->gameObject().setActive(known);
}
}  // namespace

void uiSpecialPack1::init() {
  Singer = GameBandMembers::getMemberForPack(1);
  Guitarist = GameBandMembers::getMemberForPack(2);
  Bassist = GameBandMembers::getMemberForPack(3);
  Drummer = GameBandMembers::getMemberForPack(4);
  Guitar = GameEquipment::getEquipmentForPack(1);
  Bass = GameEquipment::getEquipmentForPack(2);
  Drum = GameEquipment::getEquipmentForPack(3);
  LuckyCharm = GameLuckyCharms::getRandomLuckyCharm();

  // The entries hold references to the panel's own members, so the loop stores the widgets it
  // looks up straight into the fields as it reads the drawn items.
  struct MemberSlot {
    const char* path;
    std::shared_ptr<BandMemberData>& data;
    eng::Ref<eng::Text>&name, &bonus;
    eng::Ref<eng::Image>& icon;
  } members[] = {{"bandMembers/member1", Singer, txtNameMember1, txtBonusMember1, IconSinger},
                 {"bandMembers/member2", Guitarist, txtNameMember2, txtBonusMember2, IconGuitarist},
                 {"bandMembers/member3", Bassist, txtNameMember3, txtBonusMember3, IconBassist},
                 {"bandMembers/member4", Drummer, txtNameMember4, txtBonusMember4, IconDrummer}};
  for (auto& m : members) {
    std::string at = m.path;
    m.name = getText(at + "/txtName");
    m.bonus = getText(at + "/txtBonus");
    m.icon = getImage(at + "/icon");
    // The widgets must be looked up first, since the texts are written through the references
    // filled just above. A role with no drawn member gets empty texts and id -1.
    gui::setText(m.name, m.data ? m.data->Name : std::string());
    gui::setText(m.bonus, m.data ? bonusOf(m.data->Bonus) : std::string());
    showPicture(m.icon, BandMembersIconSpriteList, m.data ? m.data->Id : -1);
  }
  struct InstrumentSlot {
    const char* path;
    std::shared_ptr<EquipmentData>& data;
    eng::Ref<eng::Text>&name, &bonus;
    eng::Ref<eng::Image>& icon;
    // Each instrument type brings its own sprite list, so an id is only looked up among the
    // pictures of its own type.
    const std::vector<std::string>& sprites;
  } instruments[] = {
      {"equipment/guitar", Guitar, txtNameEquipment1, txtBonusEquipment1, IconGuitar, GuitarIconSpriteList},
      {"equipment/bass", Bass, txtNameEquipment2, txtBonusEquipment2, IconBass, BassIconSpriteList},
      {"equipment/drum", Drum, txtNameEquipment3, txtBonusEquipment3, IconDrums, DrumIconSpriteList}};
  for (auto& e : instruments) {
    std::string at = e.path;
    e.name = getText(at + "/txtName");
    e.bonus = getText(at + "/txtBonus");
    e.icon = getImage(at + "/icon");
    gui::setText(e.name, e.data ? e.data->Name : std::string());
    gui::setText(e.bonus, e.data ? bonusOf(e.data->Bonus) : std::string());
    showPicture(e.icon, e.sprites, e.data ? e.data->Id : -1);
  }
  txtNameLuckyCharm = getText("luckyCharm/txtName");
  txtBonusLuckyCharm = getText("luckyCharm/txtBonus");
  IconLuckyCharm = getImage("luckyCharm/icon");
  gui::setText(txtNameLuckyCharm, LuckyCharm ? LuckyCharm->Name : std::string());
  gui::setText(txtBonusLuckyCharm, LuckyCharm ? bonusOf(LuckyCharm->Bonus) : std::string());
  showPicture(IconLuckyCharm, LuckyCharmsSpriteList, LuckyCharm ? LuckyCharm->Id : -1);

  btnBuyPack = getObj("btnBuyPack");
  btnClose = getObj("btnNo");
  SpecialPack = GameSpecialPacks::getSpecialPack(0);
  txtCost = getText("btnBuyPack/txtCost");
  // Without a pack the cash plate reads 0, and the price below stays empty when either the store
  // or the pack is absent.
  gui::setText(getText("cashPlate/txtCash"), SpecialPack ? eng::num::formatInt(SpecialPack->TotalCash) : "0");
  Purchaser* store = Game::GamePurchaser.get();
  gui::setText(txtCost, store && SpecialPack ? store->getPriceString(SpecialPack->ProductId) : std::string());
  MessageActive = false;
  popIn();
}

// The positions are fixed: singer, guitarist, bassist, drummer, then guitar, bass, drums, the
// order in which init numbers the draws. An item that was not drawn is sent as -1 and keeps its
// place, so the ones after it do not shift.
SpecialPackContents uiSpecialPack1::contents() const {
  SpecialPackContents c;
  const std::shared_ptr<BandMemberData>* members[] = {&Singer, &Guitarist, &Bassist, &Drummer};
  for (size_t i = 0; i < 4; ++i) c.Members[i] = *members[i] ? (*members[i])->Id : -1;
  const std::shared_ptr<EquipmentData>* instruments[] = {&Guitar, &Bass, &Drum};
  for (size_t i = 0; i < 3; ++i) c.Instruments[i] = *instruments[i] ? (*instruments[i])->Id : -1;
  c.LuckyCharm = LuckyCharm ? LuckyCharm->Id : -1;
  return c;
}

void uiSpecialPack1::btn_BuyPack() {
  gui::click();
  Purchaser* store = Game::GamePurchaser.get();
  // With no store or no pack the button clicks and does nothing more, and the panel stays open.
  if (!store || !SpecialPack) return;
  store->BuyProductFromUISpecialPack1(SpecialPack->ProductId, self<uiSpecialPack1>(), contents());
}

// The purchase controller has granted the pack by now.
void uiSpecialPack1::successfullPurchase() {
  // The box receives a reference to this panel, so the panel has to outlive the purchase; that is
  // why it is hidden below and not destroyed.
  if (auto box = band::reuse(PurchaseSuccessMsgBox)) box->initSpecialPack1(kBoughtText, self<uiSpecialPack1>());
  MessageActive = true;
  gameObject().setActive(false);
}

// Takes the same path as a success, with the error as the box's text. Nothing is redrawn, so the
// panel still holds the same items.
void uiSpecialPack1::purchaseFailed(const std::string& _errorMsg) {
  if (auto box = band::reuse(PurchaseFailedMsgBox)) box->initSpecialPack1(_errorMsg, self<uiSpecialPack1>());
  MessageActive = true;
  gameObject().setActive(false);
}

// Does not look at which box was open: the panel ends the same way after a success or a failure.
void uiSpecialPack1::deactivateMsg() { done(); }

void uiSpecialPack1::btn_Close() { done(); }

// The offer's time is stamped before the main menu is refreshed, so the refresh already runs on
// the new state. The player and the menu may each be absent, but the panel is destroyed in every
// case, and last, because nothing may use it afterwards.
void uiSpecialPack1::done() {
  if (PlayerData* p = GameAPI::player()) p->showedSpecialOffer();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
// The sprite lists are read by init but filled nowhere in the class; they come in through the
// field names registered here. A name must stay as it is for the data that refers to it, even if
// the member is renamed.
eng::Class<uiSpecialPack1> reg("uiSpecialPack1", [](eng::Class<uiSpecialPack1>& c) {
  c.base<uiWidget>();
  c.field("BandMembersIconSpriteList", &uiSpecialPack1::BandMembersIconSpriteList);
  c.field("GuitarIconSpriteList", &uiSpecialPack1::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &uiSpecialPack1::BassIconSpriteList);
  c.field("DrumIconSpriteList", &uiSpecialPack1::DrumIconSpriteList);
  c.field("LuckyCharmsSpriteList", &uiSpecialPack1::LuckyCharmsSpriteList);
  c.handler("btn_BuyPack", &uiSpecialPack1::btn_BuyPack);
  c.handler("btn_Close", &uiSpecialPack1::btn_Close);
});
}  // namespace
