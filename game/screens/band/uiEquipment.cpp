/*
 * Drives the equipment screen from three levels of choice: a type tab, a list within that type,
 * and one instrument of the list. A type tab stores its number in tabEquipmentTypeSelected and
 * then opens the owned list, which gives way to the rent list when it is empty. Each list handler
 * selects the first instrument, rebuilds the entries and places the quest marker again. Renting
 * and upgrading pass a callback to the base class, which handles the cash and the boxes. While
 * MessageActive is set, the tabs, the selection and the close button do not respond.
 */
#include "screens/band/uiEquipment.h"

#include "catalogues/GameEquipment.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/band/uiEquipmentListCard.h"
#include "screens/band/uiInstrumentCard.h"
#include "services/GameAPI.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// The captions of the two sub-tabs and the large picture of each type tab.
struct TypeTab {
  const char* myEquip;
  const char* toRent;
};
// The order follows the type numbers: type 1 reads entry 0, type 2 entry 1 and type 3 entry 2.
const TypeTab kTypeTabs[3] = {
    {"My Guitars", "Guitars To Rent"}, {"My Basses", "Basses To Rent"}, {"My Drum Sets", "Drum Sets To Rent"}};

// A missing object or component gives an empty reference, which the callers test before use.
eng::Ref<eng::RichText> richAt(uiWidget& w, const char* path) {
  auto o = w.getObj(path);
  return o ? o->getComponent<eng::RichText>() : eng::Ref<eng::RichText>();
}

eng::Ref<uiTab> tabAt(uiWidget& w, const char* path) {
  auto o = w.getObj(path);
  return o ? o->getComponent<uiTab>() : eng::Ref<uiTab>();
}

void select(const eng::Ref<uiTab>& tab, bool on) {
  if (tab) tab->setSelected(on);
}
}  // namespace

// The boxes' codes: success 2, too little cash to rent 2 or to upgrade 7, upgrade 2, quest progress 1.
uiEquipment::uiEquipment() : uiPanel({2, 2, 7, 2, 1, sceneBg::kEquipmentBg}) {}

void uiEquipment::init(bool fromPlayUi, int typeToShow) {
  FromPlayUi = fromPlayUi;
  // A screen kept while a box was open starts afresh: its tabs must answer.
  MessageActive = false;
  MyEquipTab = tabAt(*this, "tabMyEquip");
  ToRentEquipTab = tabAt(*this, "tabToRent");
  txtTabMyEquipUnselected = richAt(*this, "tabMyEquip/unselected/txtUnselected");
  txtTabMyEquipSelected = richAt(*this, "tabMyEquip/selected/txtSelected");
  txtTabToRentEquipUnselected = richAt(*this, "tabToRent/unselected/txtUnselected");
  txtTabToRentEquipSelected = richAt(*this, "tabToRent/selected/txtSelected");
  txtTitle = getText("txtTitle");

  // The contract status is brought up to date before any list is read from the catalogue.
  GameEquipment::refreshContractStatus();

  CurrentEquipmentList.clear();
  Guitars = GameEquipment::getAllEquipByType(1);
  Basses = GameEquipment::getAllEquipByType(2);
  Drums = GameEquipment::getAllEquipByType(3);
  CardAsset = eng::Resources::load("GUI/uiEquipmentListCard");
  tabGuitarsQImg = getObj("tabGuitars/imgQ");
  tabBassesQImg = getObj("tabBasses/imgQ");
  tabDrumsQImg = getObj("tabDrums/imgQ");
  equimentListQImg = getObj("imgQListEquipment");
  GridWithElements = getObj("equipmentList/gridWithElements");
  if (auto card = getObj("uiEquipmentCard")) EquipmentCard = card->getComponent<uiInstrumentCard>();
  CurrentGuitarIcon = getImage("currentGuitarIcon");
  CurrentBassIcon = getImage("currentBassIcon");
  CurrentDrumIcon = getImage("currentDrumIcon");
  tabGuitars = tabAt(*this, "tabGuitars");
  tabBasses = tabAt(*this, "tabBasses");
  tabDrums = tabAt(*this, "tabDrums");
  txtTotalCash = getText("playerStatus/txtTotalCash");

  // With a typeToShow outside 1 to 3 no tab opens and the type stays -1, which matches no
  // instrument, so a quest marker can then appear only on a type tab.
  tabEquipmentTypeSelected = -1;
  // A tab may open only after the lookups above. It uses the captions, pictures, card, entry
  // template and grid at once, and buildList makes no entries while the template or the grid is
  // missing.
  if (typeToShow == 3)
    tabDrumsSelected();
  else if (typeToShow == 2)
    tabBassesSelected();
  else if (typeToShow == 1)
    tabGuitarsSelected();

  band::showCash(txtTotalCash);
  MessageActive = false;
  band::presentation(true);
  if (!fromPlayUi) verifyIfQuestCanBeAttained();
  setFullScreen();
  popIn();
}

// ---- tabs ----

void uiEquipment::tabGuitarsSelected() { typeTab(1); }
void uiEquipment::tabBassesSelected() { typeTab(2); }
void uiEquipment::tabDrumsSelected() { typeTab(3); }

// The type must be 1 to 3, as it indexes kTypeTabs without a test. For example, typeTab(2) reads
// entry 1, writes "My Basses" and "Basses To Rent", and leaves only the bass picture active.
void uiEquipment::typeTab(int type) {
  if (MessageActive) return;
  const TypeTab& t = kTypeTabs[type - 1];
  // Each caption is written to both looks of its sub-tab, so switching between selected and
  // unselected needs no new text.
  for (const auto& l : {txtTabMyEquipUnselected, txtTabMyEquipSelected})
    if (l) l->text = t.myEquip;
  for (const auto& l : {txtTabToRentEquipUnselected, txtTabToRentEquipSelected})
    if (l) l->text = t.toRent;
  for (int k = 1; k <= 3; ++k)
    if (auto img = largeIcon(k)) img->gameObject().setActive(k == type);
  gui::click();
  // This must be set before tabMyEquipSelected runs, because the list queries and the quest marker
  // read the type from here.
  tabEquipmentTypeSelected = type;
  select(tabGuitars, type == 1);
  select(tabBasses, type == 2);
  select(tabDrums, type == 3);
  tabMyEquipSelected();
}

void uiEquipment::tabMyEquipSelected() {
  if (MessageActive) return;
  gui::click();
  select(MyEquipTab, true);
  select(ToRentEquipTab, false);
  CurrentEquipmentList = GameEquipment::getMyEquipByType(tabEquipmentTypeSelected);
  // A player who owns no bass lands directly on the basses to rent. The return keeps the empty
  // owned list from being indexed below.
  if (CurrentEquipmentList.empty()) {
    tabToRentEquipSelected();
    return;
  }
  selectEquipment(CurrentEquipmentList[0]);
  setEquipmentList(CurrentEquipmentList);
  verifyIfQuestCanBeAttained();
}

void uiEquipment::tabToRentEquipSelected() {
  if (MessageActive) return;
  gui::click();
  select(ToRentEquipTab, true);
  select(MyEquipTab, false);
  CurrentEquipmentList = GameEquipment::getEquipToRentByType(tabEquipmentTypeSelected);
  // With nothing to rent, the previous selection and its card stay, while setEquipmentList still
  // clears the old entries.
  if (!CurrentEquipmentList.empty()) selectEquipment(CurrentEquipmentList[0]);
  setEquipmentList(CurrentEquipmentList);
  verifyIfQuestCanBeAttained();
}

void uiEquipment::tabRankSelected(int rankId) {
  if (MessageActive) return;
  tabRankSel = rankId;
  gui::click();
  for (const auto& t : LevelInstrumentsTabs) select(t, false);
  // Ranks count from 1 and the tabs from 0, so rank 3 lights LevelInstrumentsTabs[2]. The size
  // test covers a screen set up with fewer tabs than ranks.
  if (rankId >= 1 && rankId <= static_cast<int>(LevelInstrumentsTabs.size()))
    select(LevelInstrumentsTabs[rankId - 1], true);
  auto list = GameEquipment::getAllEquipByTypeAndRank(tabEquipmentTypeSelected, rankId);
  // A rank without instruments keeps the current list and selection; only the lit rank tab
  // changes.
  if (!list.empty()) {
    CurrentEquipmentList = list;
    selectEquipment(CurrentEquipmentList[0]);
    setEquipmentList(CurrentEquipmentList);
  }
  verifyIfQuestCanBeAttained();
}

// ---- the list and the selection ----

void uiEquipment::selectEquipment(std::shared_ptr<EquipmentData> equip) {
  if (MessageActive || !equip) return;
  // The selection is kept so that refresh can fill the card again after a purchase.
  CurrentEquipment = equip;
  if (EquipmentCard) EquipmentCard->init(*equip);
  gui::setText(txtTitle, equip->Name);
  const auto& sprites = largeSprites(equip->Type);
  // The instrument's Id is the index into its type's sprites. With 10 sprites, Id 9 is the last
  // accepted, and Id 10 leaves the picture as it was.
  if (auto img = largeIcon(equip->Type); img && equip->Id >= 0 && equip->Id < static_cast<int>(sprites.size()))
    img->sprite = sprites[equip->Id];
  verifyIfQuestCanBeAttained();
}

void uiEquipment::setEquipmentList(const std::vector<std::shared_ptr<EquipmentData>>& dataList) {
  buildList(EquipmentListCards, dataList);
}

void uiEquipment::verifyIfQuestCanBeAttained() {
  // All markers go off first, so at most one is lit afterwards, and none on the early returns
  // below.
  for (const auto& m : {tabGuitarsQImg, tabBassesQImg, tabDrumsQImg, equimentListQImg}) gui::setActive(m, false);
  PlayerData* p = GameAPI::player();
  if (!p) return;
  std::array<int, 4> a = p->getEquipDataToCompleteQuest();
  if (a[0] == -1) return;
  EquipToCompleteQuest = GameEquipment::getEquipment(a[3], a[0]);
  QuestType = a[1];
  if (!EquipToCompleteQuest) return;
  int type = EquipToCompleteQuest->Type;
  // The marker leads the player in two steps. For a quest on a bass (type 2) with the guitars
  // open, the basses tab is marked; once that tab is open, the marker moves to the list.
  if (type == tabEquipmentTypeSelected)
    gui::setActive(equimentListQImg, true);
  else
    gui::setActive(type == 1 ? tabGuitarsQImg : type == 2 ? tabBassesQImg : tabDrumsQImg, true);
}

// Works in place and does not query the catalogue again, so a newly rented instrument stays in the
// open rent list until a tab rebuilds it.
void uiEquipment::refresh() {
  band::showCash(txtTotalCash);
  if (EquipmentCard && CurrentEquipment) EquipmentCard->init(*CurrentEquipment);
  for (const auto& e : EquipmentListCards)
    if (e) e->refresh();
}

// ---- renting, equipping, upgrading ----

bool uiEquipment::tryRentEquipment(EquipmentData& data, int hireTimeInd) {
  // The callback may hold references to the arguments because buy runs it before returning. It
  // adds the instrument before checking the quests, so the check sees the new contract, and the
  // quest it returns decides which box opens.
  return buy(data.ToRentCosts, hireTimeInd, data.Name, [&](PlayerData& p) {
    p.addEquipment(data, hireTimeInd);
    return p.verifyQuestsRentEquip(data);
  });
}

void uiEquipment::equip(EquipmentData& data) {
  takeSlot([&](PlayerData& p) { p.doEquip(data.Type, data.Id); });
}

// CurEquipToUpgrade changes only if the box opens, and tryToUpgrade later reads it when the player
// accepts.
void uiEquipment::shoxMsgUpgrade(std::shared_ptr<EquipmentData> data) { offerUpgrade(data, CurEquipToUpgrade); }

void uiEquipment::tryToUpgrade() {
  // The cost is worked out before this callback runs, so it is that of the level being bought: at
  // Level 1 the player pays for, and the catalogue is given, level 2. Saving and the quest check
  // follow the raise so that both work with the new level.
  upgrade(CurEquipToUpgrade, [](PlayerData& p, EquipmentData& data) {
    GameEquipment::setEquipmentLevel(data.Type, data.Id, data.Level + 1);
    GameAPI::saveIfRunning(&GameAPI::saveEquipment);
    return p.verifyQuestsUpgradeEquip(data);
  });
}

void uiEquipment::shoxMsgNotEnoughMoney(const EquipmentData& data, bool upgrade) { tooLittleCash(data.Name, upgrade); }

void uiEquipment::btnClose() {
  if (!MessageActive) close();
}

void uiEquipment::rewardCollected() {
  // This has to come first: it clears MessageActive, without which tabMyEquipSelected would return
  // at once. The type tab is unchanged, so the owned list of the same type is rebuilt before show
  // brings back the screen hidden by the quest box.
  backFromReward();
  tabMyEquipSelected();
  show();
}

eng::Ref<eng::Image> uiEquipment::largeIcon(int type) const {
  return type == 1 ? CurrentGuitarIcon : type == 2 ? CurrentBassIcon : type == 3 ? CurrentDrumIcon : nullptr;
}

// Any type other than 1 or 2 gets the drum sprites. selectEquipment also needs a picture from
// largeIcon, which is null outside 1 to 3, so such a type changes nothing.
const std::vector<std::string>& uiEquipment::largeSprites(int type) const {
  return type == 1 ? AllGuitarsIconSprites : type == 2 ? AllBassesIconSprites : AllDrumsIconSprites;
}

namespace {
eng::Class<uiEquipment> reg("uiEquipment", [](eng::Class<uiEquipment>& c) {
  c.base<uiWidget>();
  c.field("AllGuitarsIconSprites", &uiEquipment::AllGuitarsIconSprites);
  c.field("AllBassesIconSprites", &uiEquipment::AllBassesIconSprites);
  c.field("AllDrumsIconSprites", &uiEquipment::AllDrumsIconSprites);
  c.field("LevelInstrumentsTabs", &uiEquipment::LevelInstrumentsTabs);
  c.handler("tabGuitarsSelected", &uiEquipment::tabGuitarsSelected);
  c.handler("tabBassesSelected", &uiEquipment::tabBassesSelected);
  c.handler("tabDrumsSelected", &uiEquipment::tabDrumsSelected);
  c.handler("tabMyEquipSelected", &uiEquipment::tabMyEquipSelected);
  c.handler("tabToRentEquipSelected", &uiEquipment::tabToRentEquipSelected);
  // The handlers registered here take no argument, so each rank has its own wrapper that passes
  // its number to tabRankSelected.
  c.handler("tabRankSelected1", &uiEquipment::tabRankSelected1);
  c.handler("tabRankSelected2", &uiEquipment::tabRankSelected2);
  c.handler("tabRankSelected3", &uiEquipment::tabRankSelected3);
  c.handler("tabRankSelected4", &uiEquipment::tabRankSelected4);
  c.handler("btnClose", &uiEquipment::btnClose);
});
}  // namespace
