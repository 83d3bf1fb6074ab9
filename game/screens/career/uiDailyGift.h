#pragma once
#include <memory>

#include "catalogues/SmallRecords.h"
#include "ui/uiWidget.h"

class uiIcons;

// The gift of the day, drawn when the box opens and granted when it closes: a sum of cash, or one lucky
// charm. Players with little cash always get cash.
class uiDailyGift : public uiWidget {
 public:
  // The charm picture component, set on the panel template.
  eng::Ref<uiIcons> LuchyCharmsIcons;
  static inline eng::Ref<uiDailyGift> Instance;
  eng::Ref<eng::Text> txtTotalCash, txtLuckyCharmName, txtQuantity, txtDescription;
  eng::Ref<eng::Object> cashObjs, luckyCharmObjs;
  std::shared_ptr<DailyGiftData> DailyGift;

  static eng::Ref<uiDailyGift> activate();
  void init();
  void setAGift();
  void btnClose();

 private:
  bool granted_ = false;
};
