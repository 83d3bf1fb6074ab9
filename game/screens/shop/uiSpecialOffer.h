#pragma once
#include "engine/store/RewardedVideo.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

// The line-up check's offer when the line-up has gaps the cash cannot fill: a video watched to the end gives
// 50 cash and one play of the first member of each role and the first instrument of each type. Either way
// the line-up check comes back.
class uiSpecialOffer : public uiPanel<uiSpecialOffer>, public uiLineUpOffer {
 public:
  eng::Ref<eng::Object> btnNoThanks, btnWatchVideo;
  eng::Ref<uiWidget> BandEquipUi;

  void init(eng::Ref<uiWidget> _bandEquip) override;
  void btn_WatchVideo();
  void btn_NoThanks();
  void HandleShowResult(eng::store::ShowResult result);
  void done();

 private:
  bool videoRunning_ = false;
};
