/*
 * Draws a prize of cash, an instrument and a lucky charm, shows it, and pays it out for a finished
 * video or a visit to the store page. init() fixes the prize and decides which of the two ways is
 * on offer; the button handlers then lead to done(), which opens the reward box or leaves for the
 * next screen depending on Rewarded. leaving_ makes the handlers ignore taps once a video or the
 * store page has been started. Where a prize is due, grant() has to run before done(), because
 * done() destroys the object.
 */
#include "screens/career/uiPostSongOffer.h"

#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Random.h"
#include "gameplay/SceneObjects.h"
#include "screens/career/PostSong.h"
#include "screens/shop/OnePlayGrant.h"
#include "screens/shop/uiOfferReward.h"
#include "services/GameAPI.h"
#include "services/LocalAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setActive;
using gui::setText;

namespace {
constexpr float kRatedGrantDelay = 1.0f;
// The store's listing address; the path and the app's id follow.
constexpr const char* kStoreListing = "https://play.google.com";

// By type 1 to 3: the group of the instrument and the words before its name.
struct TypeRow {
  const char* group;
  const char* prefix;
};
// Indexed by EquipType - 1, so the order must match the sprite lists gathered in init().
constexpr TypeRow kTypes[3] = {{"guitar", "Guitar: "}, {"bass", "Bass: "}, {"drum", "Drum set: "}};

// Null while there is no Game::API, so callers test the pointer and skip the report instead of
// failing.
RemoteAPI* remote() { return Game::API ? Game::API->Remote.get() : nullptr; }
LocalAPI* local() { return Game::API ? Game::API->Local.get() : nullptr; }
}  // namespace

std::string uiPostSongOffer::storePageUrl() {
  return std::string(kStoreListing) + "/store/apps/details?id=" + eng::Application::identifier();
}

// The prize is drawn here once and kept in the members, so what the player sees is what grant()
// pays and what the reward box is given later.
void uiPostSongOffer::init(int _cash) {
  CashToWin = _cash;
  txtCash = getText("cash/txtCash");
  setText(txtCash, "+" + std::to_string(CashToWin));
  Rewarded = false;
  leaving_ = false;

  EquipType = static_cast<int>(eng::Random::range(1.0f, 3.0f));
  ChosenEquipment = drawEquipment(EquipType);
  guitar_obj = getObj("equipment/guitar");
  bass_obj = getObj("equipment/bass");
  drum_obj = getObj("equipment/drum");
  // All three groups start hidden; the one for the drawn type is turned on further down.
  for (const auto* o : {&guitar_obj, &bass_obj, &drum_obj}) setActive(*o, false);
  LuckyCharm = GameLuckyCharms::getRandomLuckyCharm();

  const TypeRow& t = kTypes[EquipType - 1];
  // Same order as kTypes. With EquipType 2 the index is 1: the group is "equipment/bass", the name
  // starts with "Bass: " and the picture comes from BassIconSpriteList.
  const std::vector<std::string>* lists[3] = {&GuitarIconSpriteList, &BassIconSpriteList, &DrumIconSpriteList};
  std::string group = std::string("equipment/") + t.group;
  txtNameEquipment = getText(group + "/txtName");
  txtBonusEquipment = getText(group + "/txtBonus");
  IconEquipment = getImage(group + "/icon");
  // The draw may yield nothing; then the texts stay untouched and grant() gives no instrument. An
  // instrument without a bonus gets an empty bonus line.
  if (ChosenEquipment) {
    setText(txtNameEquipment, t.prefix + ChosenEquipment->Name);
    setText(txtBonusEquipment, ChosenEquipment->Bonus ? ChosenEquipment->Bonus->Description : "");
    gui::setSprite(IconEquipment, postsong::spriteAt(*lists[EquipType - 1], ChosenEquipment->Id));
  }
  setActive(getObj(group), true);

  txtNameLuckyCharm = getText("luckyCharm/txtName");
  txtBonusLuckyCharm = getText("luckyCharm/txtBonus");
  IconLuckyCharm = getImage("luckyCharm/icon");
  if (LuckyCharm) {
    setText(txtNameLuckyCharm, LuckyCharm->Name);
    setText(txtBonusLuckyCharm, LuckyCharm->Bonus ? LuckyCharm->Bonus->Description : "");
    gui::setSprite(IconLuckyCharm, postsong::spriteAt(LuckyCharmsSpriteList, LuckyCharm->Id));
  }

  btnNo = getObj("btnNo");
  btnVideo = getObj("btnVideo");
  btnRateGame = getObj("btnRateGame");
  // Exactly one of the two ways is shown. Without a LocalAPI the game counts as not rated, so the
  // rate button appears.
  bool rated = local() && local()->haveRatedGame();
  setActive(btnRateGame, !rated);
  setActive(btnVideo, rated);
  gameObject().setActive(true);
  popIn();
}

// Pays the whole prize into the profile, with the instrument going through onePlay and the charm
// added once. Both ways of earning the prize end up here; without a player nothing is given.
void uiPostSongOffer::grant() {
  PlayerData* p = GameAPI::player();
  if (!p) return;
  p->addCash(CashToWin);
  if (ChosenEquipment) onePlay::giveEquipment(*ChosenEquipment);
  if (LuckyCharm) p->addLuckyCharm(LuckyCharm->Id, 1);
}

// The one button of the offer without the click sound.
void uiPostSongOffer::btn_NoThanks() {
  if (leaving_) return;
  if (RemoteAPI* r = remote()) r->increaseOfferRefused();
  done();
}

// With no video ready the buttons stay, so the player can try again or refuse.
void uiPostSongOffer::btn_Video() {
  if (leaving_) return;
  gui::click();
  // The callback holds a reference instead of a bare this and tests it, since the offer may be
  // gone by the time the video reports back.
  eng::Ref<uiPostSongOffer> me = self<uiPostSongOffer>();
  bool shown = postsong::showVideo([me](eng::store::ShowResult r) {
    if (me) me->HandleShowResult(r);
  });
  // The tap counts as taking the offer, whether or not a video could be shown.
  if (RemoteAPI* r = remote()) r->increaseOfferAccepted();
  if (!shown) return;
  leaving_ = true;
  setActive(btnVideo, false);
  setActive(btnNo, false);
}

// Only Finished pays. Any other result counts as a failure and still closes the offer, so a video
// broken off gives no second try. Rewarded must be set before done(), which branches on it.
void uiPostSongOffer::HandleShowResult(eng::store::ShowResult result) {
  postsong::logVideo(result);
  if (result == eng::store::ShowResult::Finished) {
    if (PlayerData* p = GameAPI::player()) p->viewedVideo();
    grant();
    if (RemoteAPI* r = remote()) r->increaseAdSuccess();
    Rewarded = true;
  } else if (RemoteAPI* r = remote()) {
    r->increaseAdFailure();
  }
  done();
}

// The object is hidden, not destroyed, because the delayed callback still needs its prize.
// Rewarded is set already here so that done() opens the reward box when continueRatedGame()
// reaches it.
void uiPostSongOffer::btn_RateGame() {
  if (leaving_) return;
  leaving_ = true;
  gui::click();
  eng::Application::openURL(storePageUrl());
  if (RemoteAPI* r = remote()) r->setRatedGame();
  eng::Ref<uiPostSongOffer> me = self<uiPostSongOffer>();
  Clock::evt(Handlers::Simple([me] {
               if (me) me->continueRatedGame();
             }),
             kRatedGrantDelay, true, true, "");
  setActive(btnRateGame, false);
  setActive(btnNo, false);
  gameObject().setActive(false);
  Rewarded = true;
}

// Opening the page is enough: nothing checks that a rating was given.
void uiPostSongOffer::continueRatedGame() {
  // This local mark is what init() reads through haveRatedGame(), so later offers show the video
  // button instead.
  if (LocalAPI* l = local()) l->ratedGame();
  grant();
  done();
}

// Every way out ends here. The next screen is started first, while the prize members still exist,
// and the object is destroyed last.
void uiPostSongOffer::done() {
  if (Rewarded) {
    if (auto box = uiOfferReward::activate()) box->init(CashToWin, LuckyCharm, EquipType, ChosenEquipment);
  } else {
    if (Game::sceneObjects) Game::sceneObjects->doneUI();
    if (Flow* m = ui::Main.get()) {
      // A song played in a tournament hands control back to the tournament; any other leads to the
      // main menu.
      if (m->onTournament())
        m->endTournament();
      else
        m->showMainMenu(true);
    }
  }
  eng::destroy(&gameObject());
}

std::shared_ptr<EquipmentData> uiVictoryOffer::drawEquipment(int type) const {
  return GameEquipment::getEquipmentForVictoryOffer(type);
}

std::shared_ptr<EquipmentData> uiConsolationOffer::drawEquipment(int type) const {
  return GameEquipment::getEquipmentForConsolationOffer(type);
}

namespace {
// Both offers are registered under their own class names but need the same fields and handlers, so
// one template fills in either. A member added to the base for the template to set belongs here
// once.
template <class T>
void offerClass(eng::Class<T>& c) {
  // The template keyword is required because c depends on T; without it the < would be parsed as a
  // comparison.
  c.template base<uiWidget>();
  c.field("GuitarIconSpriteList", &T::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &T::BassIconSpriteList);
  c.field("DrumIconSpriteList", &T::DrumIconSpriteList);
  c.field("LuckyCharmsSpriteList", &T::LuckyCharmsSpriteList);
  c.handler("btn_NoThanks", &T::btn_NoThanks);
  c.handler("btn_Video", &T::btn_Video);
  c.handler("btn_RateGame", &T::btn_RateGame);
}
eng::Class<uiVictoryOffer> regVictory("uiVictoryOffer", [](eng::Class<uiVictoryOffer>& c) { offerClass(c); });
eng::Class<uiConsolationOffer> regConsolation("uiConsolationOffer",
                                              [](eng::Class<uiConsolationOffer>& c) { offerClass(c); });
}  // namespace
