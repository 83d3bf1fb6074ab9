/*
 * Fills the entries of the equipment list and picks instrument pictures by id. The screen calls
 * init once for each new entry, then refresh after purchases to read ownership again from the
 * player. A tap goes the other way: the entry finds the screen through ui::Main and hands it its
 * Data.
 */
#include "screens/band/uiEquipmentListCard.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/uiEquipment.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"

namespace {
eng::Ref<eng::Image> imageAt(eng::Component& c, const char* name) {
  auto o = c.gameObject().find(name);
  return o ? o->getComponent<eng::Image>() : eng::Ref<eng::Image>();
}

// The id is the index into sprites. One outside the list still shows the image, but with the
// sprite it already had.
void showPicture(const eng::Ref<eng::Image>& img, const std::vector<std::string>& sprites, int id, bool on) {
  if (!img) return;
  img->gameObject().setActive(on);
  if (on && id >= 0 && id < static_cast<int>(sprites.size())) img->sprite = sprites[id];
}
}  // namespace

void uiEquipmentIcons::init(int type, int id) {
  GuitarIcon = imageAt(*this, "guitarIcon");
  BassIcon = imageAt(*this, "bassIcon");
  DrumIcon = imageAt(*this, "drumIcon");
  // An unknown type leaves all three images as they were, rather than hiding them.
  if (type < 1 || type > 3) return;
  showPicture(GuitarIcon, GuitarsIconSpriteList, id, type == 1);
  showPicture(BassIcon, BassesIconSpriteList, id, type == 2);
  showPicture(DrumIcon, DrumsIconSpriteList, id, type == 3);
}

void uiInstrumentsIcons::init(int equipementId) {
  Icon = imageAt(*this, "icon");
  if (Icon && equipementId >= 0 && equipementId < static_cast<int>(EquipmentIconSpriteList.size()))
    Icon->sprite = EquipmentIconSpriteList[equipementId];
}

void uiEquipmentListCard::init(std::shared_ptr<EquipmentData> data) {
  Data = std::move(data);
  txtName = getText("txtName");
  txtOwned = getObj("txtOwned");
  txtEquiped = getObj("txtEquiped");
  qImg = getObj("imgQ");
  if (auto o = getObj("uiEquipmentIcons")) EquipmentIcon = o->getComponent<uiEquipmentIcons>();
  // Without data the entry keeps its looked-up parts but shows nothing new; refresh and
  // selectEquipment both ignore a null instrument.
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  // The labels must be looked up before this call, since refresh switches them on and off.
  refresh();
  if (EquipmentIcon) EquipmentIcon->init(Data->Type, Data->Id);
  gui::setActive(qImg, false);
}

void uiEquipmentListCard::refresh() {
  PlayerData* p = GameAPI::player();
  if (!p || !Data) return;
  bool owned = p->hasEquipment(Data->Type, Data->Id);
  gui::setActive(txtOwned, owned);
  // Both tests are needed for this label, so an instrument that is not owned never shows as
  // equipped.
  gui::setActive(txtEquiped, owned && p->isEquipmentEquiped(Data->Type, Data->Id));
}

// The click sounds also while a box is open; the screen then ignores the selection.
void uiEquipmentListCard::showEquipment() {
  gui::click();
  // Before the main interface exists this gives an empty reference, and the tap selects nothing.
  if (auto s = ui::Main ? ui::Main->screen(FlowScreen::Equipment).as<uiEquipment>() : eng::Ref<uiEquipment>())
    s->selectEquipment(Data);
  // The marker goes off with any tap, even if the screen ignored the selection.
  gui::setActive(qImg, false);
}

void uiEquipmentListCard::showImgQ() { gui::setActive(qImg, true); }

// Removes the whole entry object, not just this component; buildList calls it on the old entries
// before making new ones.
void uiEquipmentListCard::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiEquipmentIcons> regIcons("uiEquipmentIcons", [](eng::Class<uiEquipmentIcons>& c) {
  c.field("GuitarsIconSpriteList", &uiEquipmentIcons::GuitarsIconSpriteList);
  c.field("BassesIconSpriteList", &uiEquipmentIcons::BassesIconSpriteList);
  c.field("DrumsIconSpriteList", &uiEquipmentIcons::DrumsIconSpriteList);
});
eng::Class<uiInstrumentsIcons> regInstruments("uiInstrumentsIcons", [](eng::Class<uiInstrumentsIcons>& c) {
  c.field("EquipmentIconSpriteList", &uiInstrumentsIcons::EquipmentIconSpriteList);
});
eng::Class<uiEquipmentListCard> regEntry("uiEquipmentListCard", [](eng::Class<uiEquipmentListCard>& c) {
  c.base<uiWidget>();
  // This name connects the entry's tap to showEquipment, so it has to match the one used in the
  // entry template.
  c.handler("showEquipment", &uiEquipmentListCard::showEquipment);
});
}  // namespace
