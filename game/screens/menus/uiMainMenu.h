#pragma once
#include <memory>

#include "ui/uiPanel.h"

class uiQuestsBtn;
class uiEquipmentBtn;
class uiBandBtn;

// The home screen: the band's status, the buttons to every other screen, the download gate for the music
// packs the player's fame has reached, and the daily-gift, special-offer and new-quest tests.
class uiMainMenu : public uiPanel<uiMainMenu> {
 public:
  eng::Ref<eng::Object> btnDailyGift, btnSpecialOffer;
  // The quests, equipment and band buttons with their marks.
  eng::Ref<uiQuestsBtn> btnQuests;
  eng::Ref<uiEquipmentBtn> btn_Equipment;
  eng::Ref<uiBandBtn> btn_Band;
  eng::Ref<eng::Object> btn_Play, btn_Practice, btn_Shop;
  eng::Ref<eng::Text> txtPlayerCash, txtPlayerFame, txtBandName, txtPlayerTotalPoints, txtDownloadMusic;
  eng::Ref<eng::Object> DownloadProgress;
  bool doneDownload = true;
  int CurLocMusicLoading = 0;

  void init();
  void show();
  void hide();
  void needsToDownload();
  void setBtnsAndDownload();
  void verifyDailyGift();
  void verifySpecialOffer();
  void verifyQuests();
  void setBandIcons() {}
  void Update() override;

  void btnCareer();
  void btnWorldMap();
  void btnEquipment();
  void btnPractice();
  void btnTournament();
  void btnShop();
  void btnBand();
  void btnHallOfFame();
  void btnConfig();
};
