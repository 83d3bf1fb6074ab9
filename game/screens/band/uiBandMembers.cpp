/*
 * Runs the band members screen: a tab for each role, the list of that role's members and the card
 * of the selected one. A tab builds the list and selects a member, and the selection fills the
 * card and repeats the quest check, which moves the quest marks. Hiring, going on stage and
 * upgrading use the shared steps of the base panel, with callbacks here that make the change to
 * the player's data. MessageActive blocks tabs and selection while a box is open. refresh brings
 * the cash, card and list up to date without changing the tab.
 */
#include "screens/band/uiBandMembers.h"

#include "catalogues/GameBandMembers.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/band/uiBandMemberCard.h"
#include "screens/band/uiBandMemberListCard.h"
#include "services/GameAPI.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// The role tabs, by role 1 to 4.
constexpr const char* kRoleTabs[4] = {"tabVocals", "tabGuitarrists", "tabBassists", "tabDrummers"};

eng::Ref<uiTab> tabAt(uiWidget& w, const std::string& path) {
  auto o = w.getObj(path);
  return o ? o->getComponent<uiTab>() : eng::Ref<uiTab>();
}
}  // namespace

// The boxes' codes: success 5, too little cash to hire 5 or to upgrade 6, upgrade 1, quest progress 2.
uiBandMembers::uiBandMembers() : uiPanel({5, 5, 6, 1, 2, sceneBg::kBandBg}) {}

void uiBandMembers::init(bool fromPlayUi, int typeToShow) {
  setFullScreen();
  FromPlayUi = fromPlayUi;
  MessageActive = false;
  txtTitle = getText("txtTitle");

  // Contract states are brought up to date before the lists and the card read them.
  GameBandMembers::refreshContractStatus();

  Vocals = GameBandMembers::getMembersByType(1);
  Guitarrists = GameBandMembers::getMembersByType(2);
  Bassists = GameBandMembers::getMembersByType(3);
  Drummers = GameBandMembers::getMembersByType(4);
  CardAsset = eng::Resources::load("GUI/uiBandMemberListCard");
  tabSingersQImg = getObj("tabVocals/imgQ");
  tabGuitarristsQImg = getObj("tabGuitarrists/imgQ");
  tabBassistsQImg = getObj("tabBassists/imgQ");
  tabDrummersQImg = getObj("tabDrummers/imgQ");
  membersListQImg = getObj("imgQListBandMembers");
  GridWithElements = getObj("membersList/gridWithElements");
  if (auto card = getObj("uiBandMemberCard")) BandMemberCard = card->getComponent<uiBandMemberCard>();
  tabVocals = tabAt(*this, kRoleTabs[0]);
  tabGuitarrists = tabAt(*this, kRoleTabs[1]);
  tabBassists = tabAt(*this, kRoleTabs[2]);
  tabDrummers = tabAt(*this, kRoleTabs[3]);
  CurrentBandMemberIcon = getImage("currentBandMemberIcon");
  txtTotalCash = getText("playerStatus/txtTotalCash");

  // No role equals -1, so the roleTab call below cannot mistake its role for one already open and
  // return early.
  tabCurSelected = -1;
  // Needs the lists, tabs and card fetched above, and MessageActive false, or roleTab would do
  // nothing. A type outside 1 to 4 opens no tab.
  if (typeToShow >= 1 && typeToShow <= 4) roleTab(typeToShow);

  band::showCash(txtTotalCash);
  MessageActive = false;
  band::presentation(true);
  // A tab that selected a member has already run this check; the call also covers an opening
  // without a tab.
  if (!fromPlayUi) verifyIfQuestCanBeAttained();
  popIn();
}

void uiBandMembers::roleTab(int role) {
  if (MessageActive) return;
  gui::click();
  // A second tap on the open tab makes the click but keeps the list and the selected member.
  if (role == tabCurSelected) return;
  tabCurSelected = role;
  for (int r = 1; r <= 4; ++r)
    if (auto t = tabOf(r)) t->setSelected(r == role);
  const auto& rows = membersOf(role);
  setMembersList(rows);
  PlayerData* p = GameAPI::player();
  // Roles count from 1 and stage slots from 0, so the drummer, role 4, is in slot 3. Without a
  // player the value is -1, which leads to the first row of the list.
  int onStage = p ? p->CurrentlyOnBand[role - 1] : -1;
  auto member = onStage >= 0 ? GameBandMembers::getMember(onStage) : nullptr;
  // With nobody on stage for the role the first member is selected; an empty list leaves null,
  // which selectBandMember ignores.
  if (!member && !rows.empty()) member = rows[0];
  selectBandMember(member);
}

void uiBandMembers::selectBandMember(std::shared_ptr<BandMemberData> member) {
  if (MessageActive || !member) return;
  CurrentMember = member;
  // Filling the card switches its quest mark off and sets its Data. The quest check at the end
  // depends on both, so it has to come after.
  if (BandMemberCard) BandMemberCard->init(member);
  gui::setText(txtTitle, member->Name);
  // An id without a picture leaves the previous one in place.
  if (CurrentBandMemberIcon && member->Id >= 0 && member->Id < static_cast<int>(AllMembersIconSprites.size()))
    CurrentBandMemberIcon->sprite = AllMembersIconSprites[member->Id];
  verifyIfQuestCanBeAttained();
}

void uiBandMembers::setMembersList(const std::vector<std::shared_ptr<BandMemberData>>& dataList) {
  buildList(BandMemberListCards, dataList);
}

// Marks the next tap on the way to the member a quest needs: the tab if another role is open, the
// card if the member is already selected, otherwise the list and the member's entry. For a
// guitarist, role 2, with the singers open, just the guitarists' tab is marked.
void uiBandMembers::verifyIfQuestCanBeAttained() {
  for (const auto& m : {tabSingersQImg, tabGuitarristsQImg, tabBassistsQImg, tabDrummersQImg, membersListQImg})
    gui::setActive(m, false);
  PlayerData* p = GameAPI::player();
  if (!p) return;
  std::array<int, 3> a = p->getBandMembersDataToCompleteQuest();
  // An id of -1 means no member is wanted; the marks are already off by then.
  if (a[0] == -1) return;
  MemberToCompleteQuest = GameBandMembers::getMember(a[0]);
  QuestType = a[1];
  if (!MemberToCompleteQuest) return;
  int role = MemberToCompleteQuest->Type;
  if (role != tabCurSelected) {
    const eng::Ref<eng::Object> marks[4] = {tabSingersQImg, tabGuitarristsQImg, tabBassistsQImg, tabDrummersQImg};
    if (role >= 1 && role <= 4) gui::setActive(marks[role - 1], true);
    return;
  }
  // Compares the row objects, not their ids, so the card and the list must hold the same shared
  // rows the catalogue returns.
  if (BandMemberCard && BandMemberCard->Data == MemberToCompleteQuest) {
    // Type 5 is split by the third value: 1 gives 7, which lights the card's hire mark, and
    // anything else gives 8, which does not. QuestType is read afresh on each check, so the
    // replaced value is not carried over.
    if (QuestType == 5) QuestType = a[2] == 1 ? 7 : 8;
    BandMemberCard->setQuestImgOn(QuestType);
    return;
  }
  gui::setActive(membersListQImg, true);
  for (const auto& e : BandMemberListCards)
    if (e && e->Data == MemberToCompleteQuest) e->showImgQ();
}

void uiBandMembers::refresh() {
  band::showCash(txtTotalCash);
  // Fetched again by id, so the card works on the catalogue's current row. If the id is gone, the
  // card keeps its last contents.
  if (CurrentMember) CurrentMember = GameBandMembers::getMember(CurrentMember->Id);
  if (BandMemberCard && CurrentMember) BandMemberCard->init(CurrentMember);
  for (const auto& e : BandMemberListCards)
    if (e) e->refresh();
}

// ---- hiring, the stage, upgrading ----

bool uiBandMembers::tryHireMember(BandMemberData& data, int hireTimeInd) {
  // The price is picked by contract kind from the same list the card shows. In the callback the
  // member is added before the quests are checked, so that the check counts this hire; a quest it
  // returns is handed on to buy.
  return buy(data.ToHireCosts, hireTimeInd, data.Name, [&](PlayerData& p) {
    p.addBandMember(data, hireTimeInd);
    return p.verifyQuestsHireBandMember(data);
  });
}

void uiBandMembers::putOnStage(BandMemberData& data) {
  takeSlot([&](PlayerData& p) { p.putMemberOnStage(data.Type, data.Id); });
}

void uiBandMembers::shoxMsgUpgrade(std::shared_ptr<BandMemberData> data) { offerUpgrade(data, CurMemberToUpgrade); }

// A met upgrade quest waits in the quest list: the success box opens whatever the quests.
void uiBandMembers::tryToUpgrade() {
  upgrade(CurMemberToUpgrade, [](PlayerData& p, BandMemberData& data) {
    // The level is raised first, from 2 to 3 for instance, so both the save and the quest check
    // see the new one.
    GameBandMembers::setMemberLevel(data.Id, data.Level + 1);
    GameAPI::saveIfRunning(&GameAPI::saveBandMember);
    p.verifyQuestsUpgradeBandMember(data);
    return std::shared_ptr<QuestData>();
  });
}

void uiBandMembers::shoxMsgNotEnoughMoney(const BandMemberData& data, bool upgrade) {
  tooLittleCash(data.Name, upgrade);
}

// The way out also while a box is open: the boxes go with the screen.
void uiBandMembers::btnClose() { close(); }

// The reward state is wound up before the screen is shown again.
void uiBandMembers::rewardCollected() {
  backFromReward();
  show();
}

// Returns a reference to the stored list, without a copy. Roles other than 1 to 3 end at the
// drummers, so callers must pass 1 to 4; tabOf follows the same rule.
const std::vector<std::shared_ptr<BandMemberData>>& uiBandMembers::membersOf(int role) const {
  return role == 1 ? Vocals : role == 2 ? Guitarrists : role == 3 ? Bassists : Drummers;
}

eng::Ref<uiTab> uiBandMembers::tabOf(int role) const {
  return role == 1 ? tabVocals : role == 2 ? tabGuitarrists : role == 3 ? tabBassists : tabDrummers;
}

namespace {
// AllMembersIconSprites is registered as a field so that it can be filled from outside the code;
// selectBandMember indexes it by member id, so its order must follow the ids.
eng::Class<uiBandMembers> reg("uiBandMembers", [](eng::Class<uiBandMembers>& c) {
  c.base<uiWidget>();
  c.field("AllMembersIconSprites", &uiBandMembers::AllMembersIconSprites);
  c.handler("tabVocalsSelected", &uiBandMembers::tabVocalsSelected);
  c.handler("tabGuitarristsSelected", &uiBandMembers::tabGuitarristsSelected);
  c.handler("tabBassistsSelected", &uiBandMembers::tabBassistsSelected);
  c.handler("tabDrummersSelected", &uiBandMembers::tabDrummersSelected);
  c.handler("btnClose", &uiBandMembers::btnClose);
});
}  // namespace
