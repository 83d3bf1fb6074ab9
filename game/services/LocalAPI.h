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
  // account it belongs to, so that the next login keeps the device's change instead of the reply's. A new mark
  // keeps its base: the account's texts of the part as the device knows them (the stored texts, which the last
  // login or the last save the service took left). Written without a flush: the part's own save, which follows,
  // flushes both at once.
  void markUnsent(Mirrored part);
  // The service took the part's save made under `unid`: the mark and its base go, unless another account made it.
  void markSent(Mirrored part, const std::string& unid);
  // The service took a save of the part made under `unid` while a newer one waits: the account holds `texts`,
  // the base of the mark from now on.
  void rebase(Mirrored part, const std::string& unid, const PartTexts& texts);
  // The parts marked for `unid`, in the order of the mirror.
  std::vector<Mirrored> unsent(const std::string& unid) const;
  // Gives the marks of saves made before there was an account to the account `unid`, without bases: nothing
  // but this device changed an account made just now.
  void adoptUnsent(const std::string& unid);

  // A marked part whose merged texts the account does not hold yet, with the account's texts it was merged
  // against.
  struct Resend {
    Mirrored part;
    PartTexts account;
  };
  // Merges the marked `parts` against the account's texts in `account`, whose band title is field `first`
  // (PartMerge): the merged texts take the place of the account's there. Returns the parts whose merged texts
  // the account does not hold, to send.
  std::vector<Resend> mergeUnsent(std::vector<std::string>& account, size_t first,
                                  const std::vector<Mirrored>& parts) const;
  // The device holds the profile's account as it is now (a login has read it, the marked parts merged): every
  // mirrored part as the profile holds it and the profile keys, in one flush. The parts in `resend` stay marked,
  // with the account's texts as their base; the account's other marks go, the profile holding its texts.
  void holdAccount(const std::vector<Resend>& resend);
  // The device now holds the profile's account, loaded in place of `left`: the left account's marks go (its
  // texts are no longer the device's), then as holdAccount.
  void takeAccount(const std::string& left, const std::vector<Resend>& resend);
  // As holdAccount for the profile's `marked` parts only, without the profile keys.
  void holdMerged(const std::vector<Mirrored>& marked, const std::vector<Resend>& resend);

  bool haveRatedGame() const;
  void resetData() {}

 private:
  // Writes the part's texts and flushes once.
  void savePart(Mirrored part);
  void putPart(const MirroredPart& part);
  // Writes `parts` as the profile holds them, with their marks' bases or without their marks; no flush.
  void putHeld(const std::vector<Mirrored>& parts, const std::vector<Resend>& resend);
};
