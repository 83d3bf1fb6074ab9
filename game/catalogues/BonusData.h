#pragma once
#include <string>

// One bonus that an instrument level, a band-member level or a lucky charm gives. Handed out as copies: the
// holder marks on its own copy whose icon the in-song bonus card shows.
struct BonusData {
  int BonusId = 0;
  // 0 points on long notes, 1 PERFECT, 2 GREAT, 3 GOOD, 4 FAIR, 5 fame on a victory, 6 cash on a victory.
  int BonusType = 0;
  std::string Description;
  std::string DescInGameCard;
  // Types 0 to 4: the factor on a note's points; 5 and 6: the share of the song's reward added on a victory.
  float MultiplierNb = 0;
  int BonusIconType = 0;  // 0 none, 1 instrument, 2 lucky charm, 3 band member
  int BonusIconId = 0;
  int BonusIconEquipType = 0;

  BonusData() = default;
  BonusData(int _bonusId, int _bonusType, std::string _bonusDesc, std::string _bonusDescInGameCard, float _multiplierNb)
      : BonusId(_bonusId),
        BonusType(_bonusType),
        Description(std::move(_bonusDesc)),
        DescInGameCard(std::move(_bonusDescInGameCard)),
        MultiplierNb(_multiplierNb) {}
};
