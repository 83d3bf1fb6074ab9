/*
 * Runs both purchase result boxes from one base class. An init variant stores the asking store
 * screen, empties the other two references and calls show, which writes the text into the label
 * the subclass supplies. btnClose then releases the stored screen and destroys the box.
 */
#include "screens/msgbox/uiMsgPurchase.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

void uiMsgStoreReply::show(const std::string& _text) {
  // label() returns a reference to the subclass's field, so this assignment stores the found child
  // in txtError or txtProduct.
  label() = getText(labelName());
  if (label()) label()->text = _text;
  popIn();
}

void uiMsgStoreReply::initCash(const std::string& _text, eng::Ref<uiWidget> _UICash) {
  UICash = _UICash;
  // btnClose tests UICash, UIShop and UISpecialPack1 in that order, so a leftover reference could
  // take the hand-back from the right screen.
  UIShop = UISpecialPack1 = {};
  show(_text);
}

void uiMsgStoreReply::initShop(const std::string& _text, eng::Ref<uiWidget> _UIShop) {
  UIShop = _UIShop;
  UICash = UISpecialPack1 = {};
  show(_text);
}

void uiMsgStoreReply::initSpecialPack1(const std::string& _text, eng::Ref<uiWidget> _UISpecialPack1) {
  UISpecialPack1 = _UISpecialPack1;
  UICash = UIShop = {};
  show(_text);
}

// Hands back to the store screen that is set: the cash store and the special pack are called back, the
// shop's flag is cleared directly.
void uiMsgStoreReply::btnClose() {
  gui::click();
  if (UICash) {
    if (uiMsgCaller* c = msgbox::caller(UICash)) c->deactivateMsg();
  } else if (UIShop) {
    if (uiMsgCaller* c = msgbox::caller(UIShop)) c->MessageActive = false;
  } else if (UISpecialPack1) {
    if (uiMsgCaller* c = msgbox::caller(UISpecialPack1)) c->deactivateMsg();
  }
  // Reached on every path, so the box goes even when no screen could be called back.
  eng::destroy(&gameObject());
}

void uiMsgStoreReply::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgPurchaseFailed> regFailed("uiMsgPurchaseFailed", [](eng::Class<uiMsgPurchaseFailed>& c) {
  c.base<uiWidget>();
  c.base<uiMsgStoreReply>();
  c.handler("btnClose", &uiMsgPurchaseFailed::btnClose);
});
eng::Class<uiMsgSuccessPurchase> regSuccess("uiMsgSuccessPurchase", [](eng::Class<uiMsgSuccessPurchase>& c) {
  c.base<uiWidget>();
  c.base<uiMsgStoreReply>();
  c.handler("btnClose", &uiMsgSuccessPurchase::btnClose);
});
}  // namespace
