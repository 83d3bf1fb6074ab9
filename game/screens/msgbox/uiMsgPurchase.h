#pragma once
#include <string>

#include "ui/uiPanel.h"

// What the two boxes of a store purchase's result share: the store screen that asked (the cash store, the
// shop or the special pack; exactly one is set), the init variants that name it, and the hand-back on close.
class uiMsgStoreReply : public uiWidget {
 public:
  eng::Ref<uiWidget> UICash, UIShop, UISpecialPack1;

  void initCash(const std::string& _text, eng::Ref<uiWidget> _UICash);
  void initShop(const std::string& _text, eng::Ref<uiWidget> _UIShop);
  void initSpecialPack1(const std::string& _text, eng::Ref<uiWidget> _UISpecialPack1);
  void btnClose();
  void hide();

 protected:
  // The box's own label and the name of its child.
  virtual eng::Ref<eng::Text>& label() = 0;
  virtual const char* labelName() const = 0;

 private:
  void show(const std::string& _text);
};

class uiMsgPurchaseFailed : public uiPanel<uiMsgPurchaseFailed, uiMsgStoreReply> {
 public:
  eng::Ref<eng::Text> txtError;

 protected:
  eng::Ref<eng::Text>& label() override { return txtError; }
  const char* labelName() const override { return "txtError"; }
};

class uiMsgSuccessPurchase : public uiPanel<uiMsgSuccessPurchase, uiMsgStoreReply> {
 public:
  eng::Ref<eng::Text> txtProduct;

 protected:
  eng::Ref<eng::Text>& label() override { return txtProduct; }
  const char* labelName() const override { return "txtProduct"; }
};
