#pragma once
#include <memory>
#include <string>

#include "core/Flow.h"
#include "ui/uiWidget.h"

struct QuestData;

// What a message box calls on the screen that opened it. A screen that opens boxes derives from this next to
// uiWidget and answers the calls it has; the others do nothing. A screen uses the inherited message flag
// (MessageActive, or MsgActive on the location and practice screens) and declares no flag of its own, since some
// boxes clear it directly.
class uiMsgCaller {
 public:
  bool MessageActive = false;
  bool MsgActive = false;

  virtual ~uiMsgCaller() = default;
  virtual void deactivateMsg() {}
  virtual void doneLockedMsg() {}
  virtual void tryToUpgrade() {}
  virtual void doneMsgHireRent() {}
  // The line-up offer has ended (declined, or the video's result is in).
  virtual void doneSpecialOffer() {}
  virtual void hide() {}
  // What the cash store and the quest progress box call when they hand the screen back.
  virtual void show() {}
  virtual void refresh() {}
  // A quest's reward, opened from this screen, has been collected.
  virtual void rewardCollected() {}
  // The location panel this screen has opened: the world map's LocationPanel, the tournament screen's
  // TourLocationPanel.
  virtual eng::Ref<uiWidget> locationPanel() { return {}; }
};

// The cash store as the not-enough-money box opens it: it keeps the parent id and the location screen to
// return to when it closes.
class uiCashStore {
 public:
  virtual ~uiCashStore() = default;
  virtual void init(int _parentId, eng::Ref<uiWidget> _locAllSongs) = 0;
  virtual void init2(int _parentId, eng::Ref<uiWidget> _locDuelTour) = 0;
};

// The rewarded-video line-up offer as the line-up check opens it: it keeps the line-up check to call back.
class uiLineUpOffer {
 public:
  virtual ~uiLineUpOffer() = default;
  virtual void init(eng::Ref<uiWidget> _bandEquip) = 0;
};

// The quest progress box as the equipment (ParentId 1) and band members (2) screens open it.
class uiQuestProgressBox {
 public:
  virtual ~uiQuestProgressBox() = default;
  virtual void init(std::shared_ptr<QuestData> _quest, int _parentId) = 0;
};

namespace msgbox {
// The panel as a box's caller; null when it is gone or does not answer boxes.
uiMsgCaller* caller(const eng::Ref<uiWidget>& panel);
// A screen the controller keeps (the map and its like) as a box's caller.
uiMsgCaller* mainScreen(FlowScreen field);
// The controller's screen that a ParentId names in a box's table (ids from 1; a null entry or an id past the
// table names nobody).
using ScreenField = FlowScreen;
template <size_t N>
uiMsgCaller* mainScreenByParent(int parentId, const ScreenField (&table)[N]) {
  if (parentId < 1 || parentId > static_cast<int>(N) || table[parentId - 1] == FlowScreen::None) return nullptr;
  return mainScreen(table[parentId - 1]);
}
// Hands back to the screen: the shop (ParentId 3) has its flag cleared directly, any other screen is called.
void handBack(uiMsgCaller* screen, int parentId);
// The location panel that a screen the controller keeps has open, or nothing.
eng::Ref<uiWidget> mainSubPanel(FlowScreen field);
}  // namespace msgbox
