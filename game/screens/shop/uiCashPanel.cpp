/*
 * Builds the list of cash packs and runs the two ways to get one: buying through the Purchaser, or
 * watching a rewarded video. The panel is bound to the shop or the cash store and passes that
 * screen on to each card it makes. A purchase goes to the Purchaser together with the screen,
 * while a finished video pays the player right here and then has the screen refresh its cash.
 */
#include "screens/shop/uiCashPanel.h"

#include <cmath>

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "screens/shop/uiCash.h"
#include "screens/shop/uiShop.h"
#include "services/GameAPI.h"
#include "services/Purchaser.h"
#include "ui/Widgets.h"
#include "ui/uiIcons.h"

namespace {
// IsReady and Show must name the same placement, so both take it from here.
const char* const kPlacement = "rewardedVideo";

// The whole days, hours and minutes since the last finished video, each truncated toward zero.
struct Span {
  long long days, hours, minutes;
};
Span sinceLastVideo(const PlayerData& p) {
  auto secs = static_cast<long long>(std::trunc(eng::UtcClock::now().secondsSince(p.LastTimeViewedVideo)));
  // Hours and minutes are what remains after the larger units: 93784 seconds give 1 day, 2 hours
  // and 3 minutes.
  return {secs / 86400, (secs / 3600) % 24, (secs / 60) % 60};
}

// Null until the game has a purchaser; callers test it each time.
Purchaser* purchaser() { return Game::GamePurchaser.get(); }
}  // namespace

// ---- card ----

void uiBuyCashCard::init(std::shared_ptr<CashData> _data) {
  // Fills the card from its pack. It can run again on the same card, as it does after a free
  // video, so each branch sets both buttons, and the waiting text is hidden before it is decided
  // on anew.
  Data = std::move(_data);
  txtName = getText("txtName");
  txtCash = getText("cashPlate/txtCash");
  txtPrice = getText("txtPrice");
  txtWatchVideo = getText("txtWatchVideo");
  btnBuy = getObj("btnBuy");
  btnWatchVideo = getObj("btnWatchVideo");
  if (auto o = getObj("uiCashIcons")) CashIcon = o->getComponent<uiIcons>();
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  gui::setText(txtCash, eng::num::formatInt(Data->TotalCash));
  if (txtWatchVideo) txtWatchVideo->gameObject().setActive(false);
  if (Data->Cost != 0) {
    // Cost only tells a paid pack from the free one; the price shown is the store's own string for
    // the product, or empty without a purchaser.
    gui::setText(txtPrice, purchaser() ? purchaser()->getPriceString(Data->ProductId) : std::string());
    gui::setActive(btnBuy, true);
    gui::setActive(btnWatchVideo, false);
  } else {
    gui::setText(txtPrice, "free");
    gui::setActive(btnBuy, false);
    PlayerData* p = GameAPI::player();
    // With no player the wait counts as over, as one day is more than five minutes.
    Span s = p ? sinceLastVideo(*p) : Span{1, 0, 0};
    // All three parts must be small, since the minutes start again at each hour: 1 hour and 2
    // minutes is no wait. After 200 seconds minutes is 3 and the text says 2 minutes; from 300
    // seconds on the button is back.
    bool waiting = s.days <= 0 && s.hours <= 0 && s.minutes <= 4;
    if (waiting) {
      gui::setText(txtWatchVideo, "watch a video in " + eng::num::formatInt(5 - s.minutes) + " minutes");
      if (txtWatchVideo) txtWatchVideo->gameObject().setActive(true);
    }
    gui::setActive(btnWatchVideo, !waiting);
  }
  if (CashIcon) CashIcon->init(Data->Id);
}

// The other screen is cleared because the card's handlers test UICash first and would otherwise
// serve the wrong one.
void uiBuyCashCard::initFromUiShop(std::shared_ptr<CashData> _data, eng::Ref<uiShop> _UIShop) {
  UIShop = std::move(_UIShop);
  UICash = {};
  init(std::move(_data));
}

void uiBuyCashCard::initFromUiCash(std::shared_ptr<CashData> _data, eng::Ref<uiCash> _UICash) {
  UICash = std::move(_UICash);
  UIShop = {};
  init(std::move(_data));
}

void uiBuyCashCard::destroy() { eng::destroy(&gameObject()); }

void uiBuyCashCard::btnBuyCash() {
  gui::click();
  Purchaser* store = purchaser();
  if (!store || !Data) return;
  if (UICash)
    store->BuyProductFromUICash(Data->ProductId, UICash);
  else if (UIShop)
    store->BuyProductFromUIShop(Data->ProductId, UIShop);
}

void uiBuyCashCard::btn_watchVideo() {
  gui::click();
  if (!eng::store::RewardedVideo::IsReady(kPlacement)) return;
  // The cash of a video watched to its end is the player's even if the card is gone by then.
  auto self = this->self<uiBuyCashCard>();
  // Copied now, because the callback cannot reach Data once the card is gone.
  int cash = Data ? Data->TotalCash : 0;
  eng::store::RewardedVideo::Show(kPlacement, [self, cash](eng::store::ShowResult r) {
    if (self) {
      self->HandleShowResult(r);
    } else if (r == eng::store::ShowResult::Finished) {
      eng::Log::write("add successfully shown");
      if (PlayerData* p = GameAPI::player()) {
        p->viewedVideo();
        p->addCash(cash);
      }
    }
  });
}

// Whatever is neither Failed nor Skipped counts as watched to the end and pays.
void uiBuyCashCard::HandleShowResult(eng::store::ShowResult result) {
  using R = eng::store::ShowResult;
  if (result == R::Failed) {
    eng::Log::write("add failed");
    return;
  }
  if (result == R::Skipped) {
    eng::Log::write("add skiped");
    return;
  }
  eng::Log::write("add successfully shown");
  PlayerData* p = GameAPI::player();
  if (!p || !Data) return;
  p->viewedVideo();
  p->addCash(Data->TotalCash);
  if (UICash)
    UICash->refreshCash();
  else if (UIShop)
    UIShop->refreshCash();
  // Filling the free card again works out the wait anew from the player's last video.
  if (Data->Cost == 0) init(Data);
}

// ---- panel ----

void uiCashPanel::init() {
  GridWithElements = getObj("cashList/gridWithElements");
  ErrorStoreObj = getObj("errorStore");
  txtErrorStore = getText("errorStore/txtError");
  CardAsset = eng::Resources::load("GUI/uiBuyCashCard");

  Purchaser* store = purchaser();
  // Without a purchaser the state reads "idle", so the "failed" branch below, which reads
  // store->InitError, is reached only with a store.
  std::string state = store ? store->State : "idle";
  if (state == "initialized") {
    gui::setActive(ErrorStoreObj, false);
  } else {
    gui::setText(txtErrorStore, state == "failed" ? "Initializing Store Failed. Error: " + store->InitError
                                                  : std::string("Initializing Store"));
    gui::setActive(ErrorStoreObj, true);
  }

  // Cards are made only while the list is empty, so opening the tab again adds no duplicates. If
  // the template or the grid is not found, the list stays empty and the next init tries again.
  if (CashCards.empty() && CardAsset && GridWithElements) {
    Cash = GameCash::getAllCash();
    for (const auto& pack : Cash) {
      auto o = eng::Resources::instantiate(*CardAsset, GridWithElements.get());
      auto card = o ? o->getComponent<uiBuyCashCard>() : eng::Ref<uiBuyCashCard>();
      if (!card) continue;
      // Named by the pack, so that each card can be told from the others.
      o->name = "card" + std::to_string(pack->Id);
      if (UIShop)
        card->initFromUiShop(pack, UIShop);
      else
        card->initFromUiCash(pack, UICash);
      o->transform.localScale = eng::Vec3::one();
      CashCards.push_back(card);
    }
  }
  gameObject().setActive(true);
}

// The screen must be set before init, which binds the new cards to it.
void uiCashPanel::initFromUiShop(eng::Ref<uiShop> _UIShop) {
  UIShop = std::move(_UIShop);
  UICash = {};
  init();
}

void uiCashPanel::initFromUiCash(eng::Ref<uiCash> _UICash) {
  UICash = std::move(_UICash);
  UIShop = {};
  init();
}

void uiCashPanel::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiBuyCashCard> regCard("uiBuyCashCard", [](eng::Class<uiBuyCashCard>& c) {
  c.base<uiWidget>();
  c.handler("btnBuyCash", &uiBuyCashCard::btnBuyCash);
  c.handler("btn_watchVideo", &uiBuyCashCard::btn_watchVideo);
});
eng::Class<uiCashPanel> regPanel("uiCashPanel", [](eng::Class<uiCashPanel>& c) { c.base<uiWidget>(); });
}  // namespace
