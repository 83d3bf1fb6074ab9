#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BandMemberData.h"

using BandMemberRow = std::shared_ptr<BandMemberData>;

// The 16 band members: role = Id mod 4 + 1, rank = Id div 4 + 1. Every validity test lapses a contract
// that has run out.
class GameBandMembers {
 public:
  static inline std::vector<BandMemberRow> Members;

  static void init();
  // Every row back to level 1 without a contract, as the catalogue starts: no band's hires on them.
  static void resetLevelsAndContracts();
  static void member(int _id, int _memberType, int _memberRank, int _level, std::string _name, std::string _desc,
                     int _cost, std::array<int, 5> _bonusIds, std::array<int, 5> _upgradeCost, int _toHireCost5x);

  static BandMemberRow getMember(int _id);  // empty when no row has the id
  static void setMemberLevel(int _id, int _level);
  static int getMemberLevel(int _id);  // 1 when absent
  static int getMemberType(int _id);   // 1 when absent
  static void setMemberContractDate(int _id, eng::DateTime _expireDate);
  static void setMemberContractNbTimes(int _id, int _nbTimes);
  static void setMemberContract(int _id, int _type);
  static bool isBandMemberContractValid(int _id);
  static std::vector<BandMemberRow> getAllMembers() { return Members; }
  static std::vector<BandMemberRow> getMembersByType(int _type);
  static int getTotalMembersNumber() { return static_cast<int>(Members.size()); }
  // The member on stage while the contract runs; else the first dated contract, else the first play contract.
  // Every member of the role without a valid contract is withdrawn from the profile on the way. Role 1 to 4.
  static BandMemberRow getBestMembersByType(int _type);
  static BandMemberRow getMemberForPack(int _type);
  static void play();
  static void refreshContractStatus();
};
