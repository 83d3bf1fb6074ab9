#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Resources.h"
#include "engine/ui/Text.h"
#include "screens/band/BandScreens.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiWidget.h"

class PlayerData;
struct QuestData;
class uiMsgBoxNotEnoughMoney;
class uiMsgSuccess;
class uiMsgUpgrade;

// What the band members and equipment screens share: a contract bought or an upgrade paid with game cash, the
// box that follows (too little cash, success, quest progress, the upgrade offer), the row put in its slot, the
// list of entries, the cash label and the way out. Each screen brings its own box codes and what a purchase
// gives.
class uiContractScreen : public uiWidget, public uiMsgCaller {
 public:
  // The codes a screen's boxes carry: they pick the boxes' texts and the way back to the screen.
  struct Codes {
    int success;         // the success box
    int shortToBuy;      // too little cash to hire or rent
    int shortToUpgrade;  // too little cash to upgrade
    int upgradeOffer;    // the upgrade box
    int questProgress;   // the quest progress box
    int backdrop;        // the screen's own stage backdrop
  };

  eng::Ref<eng::Text> txtTotalCash;
  eng::Ref<uiMsgBoxNotEnoughMoney> NotEnoughCashMsgBox;
  eng::Ref<uiMsgSuccess> SuccessMsgBox;
  eng::Ref<uiMsgUpgrade> UpgradeMsgBox;
  eng::Ref<uiWidget> QuestProgressMsgBox;
  // The entry template of the list and the parent of its entries.
  std::shared_ptr<const eng::Template> CardAsset;
  eng::Ref<eng::Object> GridWithElements;
  bool FromPlayUi = false;

  explicit uiContractScreen(const Codes& codes) : codes_(codes) {}

  // A met quest shows its progress box and hides the screen; should that box not load, the success box tells
  // of the purchase.
  void showQuestProgress(std::shared_ptr<QuestData> qd);
  void shoxMsgSuccess();
  void deactivateMsg() override;
  void show() override;
  void hide() override;

 protected:
  // What a purchase gives once it is paid for; the quest it met, if any.
  using Take = std::function<std::shared_ptr<QuestData>(PlayerData&)>;

  void tooLittleCash(const std::string& name, bool upgrade);

  // Contract `kind` at its price in `prices`: refused while a box is open, for a kind on no offer, and short of
  // cash (the box says so). Paid: `take`, then the quest progress or the success box, and the screen refreshes.
  bool buy(const std::array<int, 5>& prices, int kind, const std::string& name, const Take& take);

  // The upgrade box for the row's next level; `chosen` keeps the row for the box's OK. At the top level there
  // is nothing to offer.
  template <class Row>
  void offerUpgrade(const std::shared_ptr<Row>& row, std::shared_ptr<Row>& chosen) {
    if (!row || row->Level >= band::kMaxLevel) return;
    auto bonus = row->getNextUpgradeBonus();
    if (openUpgrade(row->Level + 1, bonus ? bonus->Description : std::string(), row->getNextUpgradeCost()))
      chosen = row;
  }

  // The upgrade box's OK: pays the next level's cost of the row and has `raise(player, row)` raise it.
  template <class Row, class Raise>
  void upgrade(const std::shared_ptr<Row>& row, Raise raise) {
    MessageActive = false;
    if (!row || row->Level >= band::kMaxLevel) return;
    pay(row->getNextUpgradeCost(), row->Name, true, [&](PlayerData& p) { return raise(p, *row); });
  }

  // The row takes its slot (on stage, equipped) by `put`, unless a box is open; the screen refreshes.
  void takeSlot(const std::function<void(PlayerData&)>& put);

  // The list made again: an entry from the entry template per row, each named by its row's id so that the
  // entries can be told apart.
  template <class Entry, class Row>
  void buildList(std::vector<eng::Ref<Entry>>& entries, const std::vector<std::shared_ptr<Row>>& rows) {
    for (const auto& e : entries)
      if (e) e->destroy();
    entries.clear();
    if (!CardAsset || !GridWithElements) return;
    for (const auto& row : rows) {
      auto o = eng::Resources::instantiate(*CardAsset, GridWithElements.get());
      auto entry = o ? o->getComponent<Entry>() : eng::Ref<Entry>();
      if (!entry) continue;
      o->name = "entry" + std::to_string(row->Id);
      entry->init(row);
      o->transform.localScale = eng::Vec3::one();
      entries.push_back(entry);
    }
  }

  // Back from a collected reward: the flag cleared, the screen's backdrop and glow, the cash.
  void backFromReward();
  // The boxes go with the screen; back to the line-up check or the main menu.
  void close();

 private:
  bool pay(int cost, const std::string& name, bool upgrade, const Take& take);
  bool openUpgrade(int nextLevel, const std::string& bonus, int cost);

  Codes codes_;
};
