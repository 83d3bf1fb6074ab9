#pragma once
#include <memory>
#include <vector>

#include "catalogues/GameLuckyCharms.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class uiIcons;

// What the lucky-charm cards hand a charm to: the screen that embeds the panel, the shop (mode 1, it only
// buys) or the charm choice before a song (mode 2, it buys and wears). The controller keeps them in its
// fields Shop and WearCharm.
class uiLuckyCharmBuyer {
 public:
  virtual ~uiLuckyCharmBuyer() = default;
  virtual void tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) = 0;
  virtual void wearLuckyCharm(std::shared_ptr<LuckyCharmData>) {}
};

// One lucky charm: its picture, name, bonus, price and stock, and the button of the mode.
class uiLuckyCharmCard : public uiWidget {
 public:
  std::shared_ptr<LuckyCharmData> Data;
  eng::Ref<eng::Text> txtName, txtDescription, txtPrice, txtInStock;
  eng::Ref<eng::Object> cashImg, btnBuy, btnWear;
  eng::Ref<uiIcons> LuckyCharmIcon;
  int TypeUI = 0;

  void init(std::shared_ptr<LuckyCharmData> _data, int _typeUi);
  void refresh();
  void btnBuyLuckyCharm();
  void btnWearLuckyCharm();
  void destroy();

 private:
  void showButtons(int stock);
};

// One row of the grid: two cards, the second hidden when the row has one charm.
class uiLuckyCharmListElement : public uiWidget {
 public:
  std::shared_ptr<const eng::Template> CardAsset;
  eng::Ref<uiLuckyCharmCard> Card1, Card2;
  int NbOfActiveCards = 0;

  void init(int _luckyCharmIndex1, int _luckyCharmIndex2, int _typeUi);
  void refresh();
  void destroy();
};

// A component that does nothing.
class uiLuckyCharmListElement1 : public eng::Component {};

// The grid of the thirty lucky charms, two to a row, those in stock first. It is embedded in a screen as the
// child "uiLuckyCharmPanel" and shows a page of rows at a time, with arrows between pages.
class uiLuckyCharmPanel : public uiWidget {
 public:
  std::vector<eng::Ref<uiLuckyCharmListElement>> LuckyCharmListElements;
  eng::Ref<eng::Object> GridWithElements;
  std::shared_ptr<const eng::Template> ListElementAsset;
  int TypeUi = 0;
  // Rows on a page (set in the template; 0: all on one page) and the page shown, from 0.
  int RowsPerPage = 3;
  int Page = 0;

  void init(int _typeUi);
  void refresh();
  void hide();
  void btnPrevPage();
  void btnNextPage();
  int pageCount() const;

 private:
  void showPage(int page);
};
