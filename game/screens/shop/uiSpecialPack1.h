#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BandMemberData.h"
#include "catalogues/EquipmentData.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameLuckyCharms.h"
#include "services/SpecialPackContents.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class uiMsgSuccessPurchase;
class uiMsgPurchaseFailed;

// The special pack: a band member of each role, an instrument of each type and a lucky charm, drawn at each
// opening, with the pack's cash, for the store's price. The purchase controller keeps what was drawn when the
// purchase starts and grants it with the store's answer; closing the screen, or the box after a purchase,
// stamps the offer's time.
class uiSpecialPack1 : public uiPanel<uiSpecialPack1>, public uiMsgCaller {
 public:
  std::vector<std::string> BandMembersIconSpriteList, GuitarIconSpriteList, BassIconSpriteList, DrumIconSpriteList,
      LuckyCharmsSpriteList;
  eng::Ref<eng::Object> btnClose, btnBuyPack;
  eng::Ref<eng::Text> txtNameMember1, txtNameMember2, txtNameMember3, txtNameMember4, txtNameEquipment1,
      txtNameEquipment2, txtNameEquipment3, txtNameLuckyCharm;
  eng::Ref<eng::Text> txtBonusMember1, txtBonusMember2, txtBonusMember3, txtBonusMember4, txtBonusEquipment1,
      txtBonusEquipment2, txtBonusEquipment3, txtBonusLuckyCharm;
  eng::Ref<eng::Text> txtCost;
  eng::Ref<eng::Image> IconSinger, IconGuitarist, IconBassist, IconDrummer, IconGuitar, IconBass, IconDrums,
      IconLuckyCharm;
  std::shared_ptr<BandMemberData> Singer, Guitarist, Bassist, Drummer;
  std::shared_ptr<EquipmentData> Guitar, Bass, Drum;
  std::shared_ptr<LuckyCharmData> LuckyCharm;
  std::shared_ptr<SpecialPackData> SpecialPack;
  eng::Ref<uiMsgSuccessPurchase> PurchaseSuccessMsgBox;
  eng::Ref<uiMsgPurchaseFailed> PurchaseFailedMsgBox;

  void init();
  void btn_BuyPack();
  void btn_Close();
  void successfullPurchase();
  void purchaseFailed(const std::string& _errorMsg);
  void deactivateMsg() override;
  // What was drawn, by id.
  SpecialPackContents contents() const;

 private:
  void done();
};
