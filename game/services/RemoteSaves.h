#pragma once

// The account service's side of the profile saves: the eleven parts that are also posted there. The facade
// calls it after the local write and never waits for, or reads, the outcome. The account client implements it.
class RemoteSaves {
 public:
  virtual ~RemoteSaves() = default;
  virtual void saveDateDailyGift() = 0;
  virtual void saveCash() = 0;
  virtual void saveFame() = 0;
  virtual void saveTotalPoints() = 0;
  virtual void saveWonBattles() = 0;
  virtual void saveEquipment() = 0;
  virtual void saveBandMember() = 0;
  virtual void saveLuckyCharms() = 0;
  virtual void saveQuests() = 0;
  virtual void saveNbWonTours() = 0;
  virtual void savePrecision() = 0;
};
