/*
 * Fills one entry of the member list and reports taps on it to the band members screen. init
 * stores the member and finds the widgets, then refresh sets the two status marks from the
 * player's data; the screen calls refresh again after changes, without rebuilding the entry. The
 * quest mark is lit by the screen and put out by a tap.
 */
#include "screens/band/uiBandMemberListCard.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/uiBandMembers.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"
#include "ui/uiIcons.h"

void uiBandMemberListCard::init(std::shared_ptr<BandMemberData> data) {
  Data = std::move(data);
  txtName = getText("txtName");
  txtHired = getObj("txtHired");
  txtOnStage = getObj("txtOnStage");
  qImg = getObj("imgQ");
  if (auto o = getObj("uiBandMemberIcons")) BandMemberIcon = o->getComponent<uiIcons>();
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  if (BandMemberIcon) BandMemberIcon->init(Data->Id);
  // The mark starts off; the screen's quest check lights it later for the member the quest asks
  // for.
  gui::setActive(qImg, false);
  refresh();
}

void uiBandMemberListCard::refresh() {
  PlayerData* p = GameAPI::player();
  if (!p || !Data) return;
  bool hired = p->hasBandMember(Data->Id);
  gui::setActive(txtHired, hired);
  // Being on stage is shown for hired members alone, so a stage slot that still names a member
  // without a contract shows nothing.
  gui::setActive(txtOnStage, hired && p->isMemberOnStage(Data->Type, Data->Id));
}

// The click sounds also while a box is open; the screen then ignores the selection.
void uiBandMemberListCard::showMember() {
  gui::click();
  if (auto s = ui::Main ? ui::Main->screen(FlowScreen::BandMembers).as<uiBandMembers>() : eng::Ref<uiBandMembers>())
    s->selectBandMember(Data);
  // The screen's quest check lights entry marks but does not put them out, so the tapped entry
  // clears its own.
  gui::setActive(qImg, false);
}

void uiBandMemberListCard::showImgQ() { gui::setActive(qImg, true); }

void uiBandMemberListCard::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiBandMemberListCard> reg("uiBandMemberListCard", [](eng::Class<uiBandMemberListCard>& c) {
  c.base<uiWidget>();
  c.handler("showMember", &uiBandMemberListCard::showMember);
});
}  // namespace
