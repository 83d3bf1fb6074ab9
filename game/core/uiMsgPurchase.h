#pragma once
#include <string>

#include "core/uiWidget.h"

// The two boxes of a store purchase's result, over the store screen that asked: the cash store, the shop or the
// special pack (exactly one is set). The init variants name the store.

class uiMsgPurchaseFailed : public uiWidget {
 public:
  static inline eng::Ref<uiMsgPurchaseFailed> Instance;
  eng::Ref<eng::Text> txtError;
  eng::Ref<uiWidget> UICash, UIShop, UISpecialPack1;

  static eng::Ref<uiMsgPurchaseFailed> activate();
  void initCash(const std::string& _errorMsg, eng::Ref<uiWidget> _UICash);
  void initShop(const std::string& _errorMsg, eng::Ref<uiWidget> _UIShop);
  void initSpecialPack1(const std::string& _errorMsg, eng::Ref<uiWidget> _UISpecialPack1);
  void btnClose();
  void hide();

 private:
  void show(const std::string& _errorMsg);
};

class uiMsgSuccessPurchase : public uiWidget {
 public:
  static inline eng::Ref<uiMsgSuccessPurchase> Instance;
  eng::Ref<eng::Text> txtProduct;
  eng::Ref<uiWidget> UICash, UIShop, UISpecialPack1;

  static eng::Ref<uiMsgSuccessPurchase> activate();
  void initCash(const std::string& _prodName, eng::Ref<uiWidget> _UICash);
  void initShop(const std::string& _prodName, eng::Ref<uiWidget> _UIShop);
  void initSpecialPack1(const std::string& _prodName, eng::Ref<uiWidget> _UISpecialPack1);
  void btnClose();
  void hide();

 private:
  void show(const std::string& _prodName);
};
