/*
 * Shows the result of a store purchase in one of two boxes and hands control back to the store
 * when the box is closed. A caller loads a box with activate, then calls the init for its store,
 * which keeps that store's ref, empties the other two, fills the text and pops the box in. The
 * close button passes the three refs to callBackStore and destroys the box.
 */
#include "core/uiMsgPurchase.h"

#include "core/GameGUI.h"
#include "core/uiMsgCaller.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace {
// The comma operator makes the constant true whatever onReset returns; the point is the hook,
// which empties both Instances so that neither outlives an engine reset.
const bool kHooked = (eng::Engine::onReset(
                          [] {
                            uiMsgPurchaseFailed::Instance = {};
                            uiMsgSuccessPurchase::Instance = {};
                          },
                          "game.uiMsgPurchase"),
                      true);

// Hands back to the store screen that is set: the cash store and the special pack are called back, the
// shop's flag is cleared directly.
void callBackStore(const eng::Ref<uiWidget>& cash, const eng::Ref<uiWidget>& shop, const eng::Ref<uiWidget>& pack) {
  // The first ref that is set wins, in the order cash, shop, pack. With none set, nothing is
  // called back.
  if (cash) {
    if (uiMsgCaller* c = msgbox::caller(cash)) c->deactivateMsg();
  } else if (shop) {
    if (uiMsgCaller* c = msgbox::caller(shop)) c->MessageActive = false;
  } else if (pack) {
    if (uiMsgCaller* c = msgbox::caller(pack)) c->deactivateMsg();
  }
}
}  // namespace

// ---- purchase failed ----

eng::Ref<uiMsgPurchaseFailed> uiMsgPurchaseFailed::activate() {
  // Only loads the box; the text and the pop-in wait for one of the init calls.
  Instance = GameGUI::loadAs<uiMsgPurchaseFailed>("uiMsgPurchaseFailed");
  return Instance;
}

void uiMsgPurchaseFailed::show(const std::string& _errorMsg) {
  // A panel without this text still pops in, just without the message.
  txtError = getText("txtError");
  if (txtError) txtError->text = _errorMsg;
  popIn();
}

void uiMsgPurchaseFailed::initCash(const std::string& _errorMsg, eng::Ref<uiWidget> _UICash) {
  UICash = _UICash;
  UIShop = UISpecialPack1 = {};
  show(_errorMsg);
}

void uiMsgPurchaseFailed::initShop(const std::string& _errorMsg, eng::Ref<uiWidget> _UIShop) {
  UIShop = _UIShop;
  // Without this, a box used for the cash store and then for the shop would still hold UICash, and
  // callBackStore, which tests it first, would call back the wrong screen.
  UICash = UISpecialPack1 = {};
  show(_errorMsg);
}

void uiMsgPurchaseFailed::initSpecialPack1(const std::string& _errorMsg, eng::Ref<uiWidget> _UISpecialPack1) {
  UISpecialPack1 = _UISpecialPack1;
  UICash = UIShop = {};
  show(_errorMsg);
}

void uiMsgPurchaseFailed::btnClose() {
  msgbox::clickSound();
  // The three refs are members of this box, so the store is called back before the box is
  // destroyed.
  callBackStore(UICash, UIShop, UISpecialPack1);
  eng::destroy(&gameObject());
}

// Unlike btnClose, this neither calls the store back nor destroys the box.
void uiMsgPurchaseFailed::hide() { gameObject().setActive(false); }

// ---- purchase succeeded ----

eng::Ref<uiMsgSuccessPurchase> uiMsgSuccessPurchase::activate() {
  Instance = GameGUI::loadAs<uiMsgSuccessPurchase>("uiMsgSuccessPurchase");
  return Instance;
}

void uiMsgSuccessPurchase::show(const std::string& _prodName) {
  txtProduct = getText("txtProduct");
  if (txtProduct) txtProduct->text = _prodName;
  popIn();
}

void uiMsgSuccessPurchase::initCash(const std::string& _prodName, eng::Ref<uiWidget> _UICash) {
  UICash = _UICash;
  UIShop = UISpecialPack1 = {};
  show(_prodName);
}

void uiMsgSuccessPurchase::initShop(const std::string& _prodName, eng::Ref<uiWidget> _UIShop) {
  UIShop = _UIShop;
  UICash = UISpecialPack1 = {};
  show(_prodName);
}

void uiMsgSuccessPurchase::initSpecialPack1(const std::string& _prodName, eng::Ref<uiWidget> _UISpecialPack1) {
  UISpecialPack1 = _UISpecialPack1;
  UICash = UIShop = {};
  show(_prodName);
}

void uiMsgSuccessPurchase::btnClose() {
  msgbox::clickSound();
  callBackStore(UICash, UIShop, UISpecialPack1);
  eng::destroy(&gameObject());
}

void uiMsgSuccessPurchase::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgPurchaseFailed> regFailed("uiMsgPurchaseFailed", [](eng::Class<uiMsgPurchaseFailed>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgPurchaseFailed::btnClose);
});
eng::Class<uiMsgSuccessPurchase> regSuccess("uiMsgSuccessPurchase", [](eng::Class<uiMsgSuccessPurchase>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgSuccessPurchase::btnClose);
});
}  // namespace
