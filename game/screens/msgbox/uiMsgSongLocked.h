#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/uiPanel.h"

class MusicData;

// Why a song cannot be played yet: the fame it needs and, for a song that asks for one, the instrument to rent
// or the member to hire or upgrade, each with a tick once met. Opened by the location screens, the practice
// screen and the tournament location screen; closing hands back to the first of them that is set.
class uiMsgSongLocked : public uiPanel<uiMsgSongLocked> {
 public:
  // Icon sprites by member id and by instrument id of each type, set in the template.
  std::vector<std::string> BandMembersIconSpriteList, GuitarsIconSpriteList, BassesIconSpriteList, DrumsIconSpriteList;
  std::shared_ptr<MusicData> Song;
  eng::Ref<uiWidget> UIPractice, UITourLoc, UILocAllSongs, UILocDuelTour;
  eng::Ref<eng::Text> songTitle, txtFameNeeded, txtActionTitle, txtAction, txtBandMemberEquipName;
  eng::Ref<eng::Image> bandMemberNeededImg, guitarNeededImg, bassNeededImg, drumNeededImg;
  eng::Ref<eng::Object> lockObjs, fameNeededObjs, actionNeededObjs, checkFame, checkAction;

  void init(int _songId, eng::Ref<uiWidget> _uiPractice, eng::Ref<uiWidget> _uiTourLoc);
  void init2(int _songId, eng::Ref<uiWidget> _uiLocAllSongs);
  void init3(int _songId, eng::Ref<uiWidget> _uiLocDuelTour);
  void setFields(int _songId);
  void btnClose();
  void hide();

 private:
  void findChildren();
};
