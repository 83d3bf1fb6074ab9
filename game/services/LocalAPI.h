#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/MirroredParts.h"

class PlayerData;

// The profile on the device: one text per part under a key beginning "api-" in the preferences store. Every
// save writes its keys and flushes once.
class LocalAPI {
 public:
  std::shared_ptr<PlayerData> Data;

  // Binds to the profile of the facade registered as Game::API.
  LocalAPI();

  // Identity, first-run flags, note statistics, the win and loss run and the special-offer date.
  void loadProfile();
  // The whole game progress, for offline play.
  void loadAllInfo();

  void saveProfile();
  void save();
  void saveDateDailyGift();
  void saveDateSpecialOffer();
  void saveCash();
  void saveFame();
  void saveTotalPoints();
  void saveWonBattles();
  void saveEquipment();
  void saveBandMember();
  void saveLuckyCharms();
  void saveQuests();
  void saveNbWonTours();
  void savePrecision();
  void saveLastBattlesIds();
  void saveLastPlayersIds();
  void saveConsecutiveBattleResults();
  void saveNotesStats();
  void ratedGame();

  // A mirrored part whose last save has not reached the account service carries a mark here, with the
  // account it belongs to, so that the next login keeps the device's value instead of the reply's. The mark
  // is written without a flush: the part's own save, which follows, flushes both at once.
  void markUnsent(Mirrored part);
  // The service took the part's save made under `unid`: the mark goes, unless another account made it.
  void markSent(Mirrored part, const std::string& unid);
  // The parts marked for `unid`, in the order of the mirror.
  std::vector<Mirrored> unsent(const std::string& unid) const;
  // Gives the marks of saves made before there was an account to the account `unid`.
  void adoptUnsent(const std::string& unid);
  // The device now holds the profile's account, loaded in place of `left`: every mirrored part is written as
  // the profile holds it, the left account's marks go (its texts are no longer the device's), and the profile
  // keys are saved, all in one flush.
  void takeAccount(const std::string& left);
  // The device holds the profile's account as it is now (a login has read it): every mirrored part but those
  // in `unsent` (still marked: the device's texts stand), and the profile keys, in one flush.
  void holdAccount(const std::vector<Mirrored>& unsent);
  // Puts the device's texts of `parts` into an account layout whose band title is field `first`.
  void keepLocal(std::vector<std::string>& account, size_t first, const std::vector<Mirrored>& parts) const;

  bool haveRatedGame() const;
  void resetData() {}

 private:
  // Writes the part's texts and flushes once.
  void savePart(Mirrored part);
  void putPart(const MirroredPart& part);
};
