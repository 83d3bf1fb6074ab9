#pragma once
#include <memory>

#include "catalogues/SmallRecords.h"
#include "ui/uiPanel.h"

class uiIcons;

// The gift of the day, drawn when the box opens and granted when it closes: a sum of cash, or one lucky
// charm. Players with little cash always get cash.
class uiDailyGift : public uiPanel<uiDailyGift> {
 public:
  // The charm picture component, set on the panel template.
  eng::Ref<uiIcons> LuchyCharmsIcons;
  eng::Ref<eng::Text> txtTotalCash, txtLuckyCharmName, txtQuantity, txtDescription;
  eng::Ref<eng::Object> cashObjs, luckyCharmObjs;
  std::shared_ptr<DailyGiftData> DailyGift;

  void init();
  void setAGift();
  void btnClose();

 private:
  bool granted_ = false;
};
