/*
 * Shows what an offer gave and then leads the player on from the song. init receives the cash,
 * charm and instrument already chosen, looks up the texts and icons by path and fills in those
 * that apply. OK goes straight to done, which closes the song's scene objects, sends Flow to the
 * end of the tournament or to the main menu, and destroys the box.
 */
#include "screens/shop/uiOfferReward.h"

#include "catalogues/EquipmentData.h"
#include "catalogues/GameLuckyCharms.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "gameplay/SceneObjects.h"
#include "screens/career/PostSong.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setActive;
using gui::setText;

namespace {
// By type 1 to 3: the panel of the instrument and the words before its name.
struct TypeRow {
  // Both the path of the panel object and the start of the paths to its name, bonus and icon.
  const char* panel;
  const char* prefix;
};
constexpr TypeRow kTypes[3] = {
    {"equipment/guitar", "Guitar: "}, {"equipment/bass", "Bass: "}, {"equipment/drum", "Drum set: "}};
}  // namespace

void uiOfferReward::init(int _cash, std::shared_ptr<LuckyCharmData> _luckyCharm, int _equipType,
                         std::shared_ptr<EquipmentData> _chosenEquipment) {
  CashToWin = _cash;
  txtCash = getText("cash/txtCash");
  setText(txtCash, "+" + std::to_string(CashToWin));
  ChosenEquipment = std::move(_chosenEquipment);
  guitar_obj = getObj("equipment/guitar");
  bass_obj = getObj("equipment/bass");
  drum_obj = getObj("equipment/drum");
  // All three panels are hidden first, so that at most the one of the given type shows.
  for (const auto* o : {&guitar_obj, &bass_obj, &drum_obj}) setActive(*o, false);
  LuckyCharm = std::move(_luckyCharm);

  // Type 2 takes index 1: the panel "equipment/bass", the prefix "Bass: " and BassIconSpriteList.
  // The lists must therefore stand in the order of kTypes. Any other type leaves all three panels
  // hidden.
  if (_equipType >= 1 && _equipType <= 3) {
    const TypeRow& t = kTypes[_equipType - 1];
    const std::vector<std::string>* lists[3] = {&GuitarIconSpriteList, &BassIconSpriteList, &DrumIconSpriteList};
    std::string panel = t.panel;
    txtNameEquipment = getText(panel + "/txtName");
    txtBonusEquipment = getText(panel + "/txtBonus");
    IconEquipment = getImage(panel + "/icon");
    // The type alone opens the panel; without an instrument its texts and icon are left untouched.
    if (ChosenEquipment) {
      setText(txtNameEquipment, t.prefix + ChosenEquipment->Name);
      setText(txtBonusEquipment, ChosenEquipment->Bonus ? ChosenEquipment->Bonus->Description : "");
      gui::setSprite(IconEquipment, postsong::spriteAt(*lists[_equipType - 1], ChosenEquipment->Id));
    }
    setActive(getObj(panel), true);
  }

  txtNameLuckyCharm = getText("luckyCharm/txtName");
  txtBonusLuckyCharm = getText("luckyCharm/txtBonus");
  IconLuckyCharm = getImage("luckyCharm/icon");
  // Without a charm its texts and picture stay as they were; nothing here hides them.
  if (LuckyCharm) {
    setText(txtNameLuckyCharm, LuckyCharm->Name);
    setText(txtBonusLuckyCharm, LuckyCharm->Bonus ? LuckyCharm->Bonus->Description : "");
    gui::setSprite(IconLuckyCharm, postsong::spriteAt(LuckyCharmsSpriteList, LuckyCharm->Id));
  }
  btnOk = getObj("btnOk");
  gameObject().setActive(true);
  popIn();
}

// No click sound on this OK.
void uiOfferReward::btn_Ok() { done(); }

void uiOfferReward::done() {
  if (Game::sceneObjects) Game::sceneObjects->doneUI();
  // A tournament ends here as it does after its other offers, its charm taken off with it.
  if (Flow* m = ui::Main.get()) {
    // Asked only now, at the press of OK, so the road taken depends on the state of Flow at that
    // moment.
    if (m->onTournament())
      m->endTournament();
    else
      m->showMainMenu(true);
  }
  eng::destroy(&gameObject());
}

namespace {
// The sprite lists are registered as fields by name; no method here fills them, and init only
// reads them.
eng::Class<uiOfferReward> reg("uiOfferReward", [](eng::Class<uiOfferReward>& c) {
  c.base<uiWidget>();
  c.field("GuitarIconSpriteList", &uiOfferReward::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &uiOfferReward::BassIconSpriteList);
  c.field("DrumIconSpriteList", &uiOfferReward::DrumIconSpriteList);
  c.field("LuckyCharmsSpriteList", &uiOfferReward::LuckyCharmsSpriteList);
  c.handler("btn_Ok", &uiOfferReward::btn_Ok);
});
}  // namespace
