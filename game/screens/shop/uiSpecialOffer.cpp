/*
 * Offers a pack of cash and one-play contracts in return for a video. A finished video pays it all
 * in HandleShowResult; a video that ends otherwise pays nothing, and both lead to done, as the
 * decline does. done tells the screen that opened the offer to carry on and destroys the box.
 */
#include "screens/shop/uiSpecialOffer.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/career/PostSong.h"
#include "screens/shop/OnePlayGrant.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setActive;

namespace {
constexpr int kCash = 50;
constexpr int kMembers[] = {0, 1, 2, 3};
// Each type gives the instrument with id 0.
constexpr int kInstrumentTypes[] = {1, 2, 3};
}  // namespace

void uiSpecialOffer::init(eng::Ref<uiWidget> _bandEquip) {
  BandEquipUi = _bandEquip;
  btnWatchVideo = getObj("btnVideo");
  btnNoThanks = getObj("btnNo");
  videoRunning_ = false;
  setActive(btnWatchVideo, true);
  setActive(btnNoThanks, true);
  gameObject().setActive(true);
  popIn();
}

// With no video ready nothing is shown and both buttons stay.
void uiSpecialOffer::btn_WatchVideo() {
  // videoRunning_ stops both buttons while the video plays. A decline at that time would destroy
  // the box, and the callback would then find it gone and pay nothing.
  if (videoRunning_) return;
  gui::click();
  eng::Ref<uiSpecialOffer> me = self<uiSpecialOffer>();
  bool shown = postsong::showVideo([me](eng::store::ShowResult r) {
    if (me) me->HandleShowResult(r);
  });
  if (!shown) return;
  videoRunning_ = true;
  setActive(btnWatchVideo, false);
  setActive(btnNoThanks, false);
}

// No click sound on the decline.
void uiSpecialOffer::btn_NoThanks() {
  if (videoRunning_) return;
  done();
}

void uiSpecialOffer::HandleShowResult(eng::store::ShowResult result) {
  postsong::logVideo(result);
  if (result == eng::store::ShowResult::Finished) {
    if (PlayerData* p = GameAPI::player()) {
      p->viewedVideo();
      p->addCash(kCash);
    }
    // A member or an instrument that the catalogue does not return is passed over, and the rest
    // are still given.
    for (int id : kMembers)
      if (auto m = GameBandMembers::getMember(id)) onePlay::giveMember(*m);
    for (int type : kInstrumentTypes)
      if (auto e = GameEquipment::getEquipment(type, 0)) onePlay::giveEquipment(*e);
  }
  videoRunning_ = false;
  done();
}

// With no caller behind BandEquipUi the box is just destroyed.
void uiSpecialOffer::done() {
  if (auto* caller = msgbox::caller(BandEquipUi)) caller->doneSpecialOffer();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiSpecialOffer> reg("uiSpecialOffer", [](eng::Class<uiSpecialOffer>& c) {
  c.base<uiWidget>();
  c.handler("btn_WatchVideo", &uiSpecialOffer::btn_WatchVideo);
  c.handler("btn_NoThanks", &uiSpecialOffer::btn_NoThanks);
});
}  // namespace
