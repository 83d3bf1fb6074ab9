#pragma once
#include <string>

// One quest: a goal with a cash reward. Fields a type does not use hold -1.
struct QuestData {
  int Type = 0;  // 1 to 13; 8 and 10 are never generated
  std::string Description;
  int CashReward = 0;
  int QtyX = -1;
  int InitialQtyX = -1;
  int QtyY = -1;
  int LocId = -1;
  int SongId = -1;  // -1 in a precision quest for any song
  int Difficulty = -1;
  int BandMemberType = -1;
  int LevelToUpgrade = -1;
  int EquipmentType = -1;
  int Score = 0;
  int NbPerfectNotes = 0;
  int Precision = 0;
  bool ReadyToCollect = false;

  QuestData() = default;
  QuestData(int _type, std::string _description, int _cashReward, int _qtyX, int _qtyY, int _locId, int _songId,
            int _diff, int _initialQtyX, int _bandMemberType, int _equipType, int _lvlToUpgrade)
      : Type(_type),
        Description(std::move(_description)),
        CashReward(_cashReward),
        QtyX(_qtyX),
        InitialQtyX(_initialQtyX),
        QtyY(_qtyY),
        LocId(_locId),
        SongId(_songId),
        Difficulty(_diff),
        BandMemberType(_bandMemberType),
        LevelToUpgrade(_lvlToUpgrade),
        EquipmentType(_equipType) {}

  void setWantedScore(int _wantedScore) { Score = _wantedScore; }
  void setPerfectNotes(int _perfectNotes) { NbPerfectNotes = _perfectNotes; }
  void setPrecision(int _precision) { Precision = _precision; }
};
