#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

struct QuestData;

// What the catalogues' rules read of the player's profile, and the few marks they leave on it. The profile
// (PlayerData, above the catalogues) answers it; the facade hands it over through CatalogueHooks.
class PlayerFacts {
 public:
  virtual ~PlayerFacts() = default;

  virtual int fameLevel() const = 0;
  virtual const std::vector<std::shared_ptr<QuestData>>& openQuests() const = 0;
  // The mean tap precision of the four difficulties, Easy first.
  virtual std::array<float, 4> tapPrecisions() const = 0;
  virtual float getPerfectNotePrecision(int _diff) const = 0;
  virtual int wonBattles() const = 0;
  // By tournament size (4, 8, 16, 32 bands), and by difficulty - 1.
  virtual const std::array<int, 4>& wonTournaments() const = 0;
  virtual const std::array<int, 4>& wonBattlesOnMode() const = 0;

  // What the player holds; -1 where nothing is equipped of a type or no member plays a role.
  virtual int equippedId(int _equipType) const = 0;
  virtual int onBandId(int _memberType) const = 0;
  virtual bool hasEquipment(int _equipType, int _equipId) const = 0;
  virtual bool hasEquipmentRank(int _equipType, int _equipRank) const = 0;
  virtual bool hasEquipmentToBuy(int _equipType) const = 0;
  virtual bool hasBandMember(int _memberId) const = 0;
  virtual bool hasBandMemberLevel(int _memberType, int _memberLevel) const = 0;
  virtual bool hasBandMemberToHire(int _memberType) const = 0;

  // A contract ran out: the row is taken off the player's stage.
  virtual void setEquipmentNotAvailable(int _type, int _index) = 0;
  virtual void setBandMemberNotAvailable(int _type, int _index) = 0;
  // The opponent a battle search found, so that the next searches skip it.
  virtual void addToLastBattleIds(const std::string& _battleId) = 0;
  virtual void addToLastPlayerIds(const std::string& _playerId) = 0;
};
