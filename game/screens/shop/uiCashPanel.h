#pragma once
#include <memory>
#include <vector>

#include "catalogues/GameCash.h"
#include "engine/scene/Resources.h"
#include "engine/store/RewardedVideo.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class uiCash;
class uiShop;
class uiIcons;

// One cash pack: a paid pack with the store's price and a Buy button, or the free pack with a button that
// shows a rewarded video, at most once in five minutes.
class uiBuyCashCard : public uiWidget {
 public:
  std::shared_ptr<CashData> Data;
  eng::Ref<eng::Text> txtName, txtCash, txtPrice, txtWatchVideo;
  eng::Ref<eng::Object> btnBuy, btnWatchVideo;
  eng::Ref<uiIcons> CashIcon;
  // The screen the card serves; one of the two is empty.
  eng::Ref<uiCash> UICash;
  eng::Ref<uiShop> UIShop;

  void init(std::shared_ptr<CashData> _data);
  // Bound to the shop or to the cash store, then filled.
  void initFromUiShop(std::shared_ptr<CashData> _data, eng::Ref<uiShop> _UIShop);
  void initFromUiCash(std::shared_ptr<CashData> _data, eng::Ref<uiCash> _UICash);
  void destroy();
  void btnBuyCash();
  void btn_watchVideo();
  void HandleShowResult(eng::store::ShowResult result);
};

// The cards of the cash packs, in the cash store and on the shop's cash tab, and a notice about the store
// while it is not ready. The cards are built once per panel.
class uiCashPanel : public uiWidget {
 public:
  std::vector<eng::Ref<uiBuyCashCard>> CashCards;
  eng::Ref<eng::Object> GridWithElements;
  std::shared_ptr<const eng::Template> CardAsset;
  std::vector<std::shared_ptr<CashData>> Cash;
  eng::Ref<uiCash> UICash;
  eng::Ref<uiShop> UIShop;
  eng::Ref<eng::Object> ErrorStoreObj;
  eng::Ref<eng::Text> txtErrorStore;

  void init();
  // Bound to the shop's cash tab or to the cash store, then filled.
  void initFromUiShop(eng::Ref<uiShop> _UIShop);
  void initFromUiCash(eng::Ref<uiCash> _UICash);
  void hide();
};
