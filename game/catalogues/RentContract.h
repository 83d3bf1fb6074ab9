#pragma once
#include <array>
#include <string>

#include "engine/sys/DateTime.h"

// The rent or hire state shared by instruments and band members: none, until a date, or a number of plays.
// Testing it also ends it: the first test after its plays or its time ran out sets it back to none.
struct RentContract {
  int Type = 0;  // 0 none, 1 until ExpireDate, 2 for TimesLeft plays
  int TimesLeft = 0;
  eng::DateTime ExpireDate;

  void setContractNumberTimes(int _timesToPlay);
  void setContractDate(eng::DateTime _expireDate);
  // A dated contract is over once less than one minute of it is left.
  bool isContractValid();
  void play();
  std::string getDescriptionTimeLeft() const;
  // The contract of a kind (0 five plays, 1 one day, 2 ten plays, 3 twenty plays, 4 seven days, 5 one play),
  // replacing the current one; false, and nothing changed, for any other kind.
  bool applyKind(int _contractInd);

  // What is left, counted in plays, so that a dated contract and one of plays compare: the plays of a play
  // contract; of a dated one, the duels its whole minutes left hold back to back. 0 once it has ended (and,
  // like the validity test, an ended contract is set back to none).
  int playsLeft();
  // What a new contract of a kind holds, counted the same way; 0 for any other kind.
  static int playsOfKind(int _contractInd);
  // A duel, counted long: the longest song runs 4 min 50 s, with the versus countdown before it.
  static constexpr int kMinutesPerPlay = 5;
};

struct EquipmentRentContract : RentContract {
  void notRented() { Type = 0; }
};

struct BandMemberContract : RentContract {
  void notHired() { Type = 0; }
};

// The price of each contract kind 0 to 4 from the five-play price: [p5, 0, p10, p20, 0], each discount taken
// in single precision and rounded down.
std::array<int, 5> contractPrices(int p5);
