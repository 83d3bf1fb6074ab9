#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/EquipmentData.h"

using EquipmentRow = std::shared_ptr<EquipmentData>;

// The 48 instruments, 16 of each type; in each list the row at position p has Id p.
// Types are 1 guitars, 2 basses, 3 drums. Every validity test lapses a contract that has run out.
class GameEquipment {
 public:
  static inline std::vector<EquipmentRow> Guitars;
  static inline std::vector<EquipmentRow> Basses;
  static inline std::vector<EquipmentRow> Drums;

  static void init();
  // Every row back to level 1 without a contract, as the catalogue starts: no band's holdings on them.
  static void resetLevelsAndContracts();
  static void equipment(int _id, int _equipmentType, int _rank, int _level, std::string _name, std::string _desc,
                        int _cost, std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts, int _toRentCost5x);

  // Empty for a type outside 1 to 3 or an id that no row has.
  static EquipmentRow getEquipment(int _equipmentType, int _id);
  static int getTotalGuitarsNumber() { return static_cast<int>(Guitars.size()); }
  static int getTotalBassesNumber() { return static_cast<int>(Basses.size()); }
  static int getTotalDrumsNumber() { return static_cast<int>(Drums.size()); }
  // The list size of a type, 0 outside 1 to 3.
  static int getTotalNumber(int _equipmentType);

  static void setEquipmentLevel(int _equipmentType, int _id, int _level);
  static int getEquipmentLevel(int _equipmentType, int _id);  // 1 when there is no such row
  static void setEquipmentContractDate(int _equipmentType, int _id, eng::DateTime _expireDate);
  static void setEquipmentContractNbTimes(int _equipmentType, int _id, int _nbTimes);
  static void setEquipRentContract(int _equipmentType, int _id, int _contractType);
  static bool isEquipmentContractValid(int _equipmentType, int _id);

  static std::vector<EquipmentRow> getAllEquipByType(int _equipmentType);
  static std::vector<EquipmentRow> getAllEquipByTypeAndRank(int _equipmentType, int _rank);
  static std::vector<EquipmentRow> getMyEquipByType(int _equipmentType);
  static std::vector<EquipmentRow> getEquipToRentByType(int _equipmentType);
  // The equipped instrument while its contract runs; else the first dated contract, else the first play
  // contract. Every row without a valid contract is withdrawn from the profile on the way. Type 1 to 3.
  static EquipmentRow getBestEquipmentByType(int _equipmentType);

  static EquipmentRow getEquipmentForPack(int _equipmentType);
  static EquipmentRow getEquipmentForVictoryOffer(int _equipmentType);
  static EquipmentRow getEquipmentForConsolationOffer(int _equipmentType);

  // Spends one play of each equipped instrument on a play contract, then saves once.
  static void play();
  static void refreshContractStatus();

 private:
  // The list of a type: guitars, basses, else drums.
  static std::vector<EquipmentRow>& listOf(int _equipmentType);
  static EquipmentRow randomRow(int _equipmentType, int low, int highFromEnd);
};
