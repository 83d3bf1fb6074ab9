#pragma once
#include <array>
#include <string>
#include <vector>

class PlayerData;

// The eleven profile parts that the account service keeps too, in the order of its calls.
enum class Mirrored {
  DateDailyGift,
  Cash,
  Fame,
  TotalPoints,
  Equipment,
  BandMember,
  LuckyCharms,
  Quests,
  WonBattles,
  NbWonTours,
  Precision
};

// One part: the call that posts it, its log lines, and its texts. Each text is the same on the device, on the
// wire and in the login reply, so a part can travel between the three unchanged.
struct MirroredPart {
  Mirrored id;
  const char* path;
  const char* okLog;
  const char* errLog;
  // The local key that says the part's last save has not reached the service; it holds the account's id.
  const char* unsentKey;
  // Kept with the mark: the account's texts of the part as the device last knew them, joined by ";" (which no
  // text holds), that the device's change is counted from.
  const char* baseKey;
  struct Text {
    const char* field;     // the form field of the call
    const char* localKey;  // where the device keeps it
    int loginField;        // its place in the account layout, counted from the band title
    std::string (*read)(const PlayerData&);
    bool (*take)(PlayerData&, const std::string&);  // false, and nothing changed, for a text that does not read
  };
  std::array<Text, 3> texts;
  int textCount;
};

const std::array<MirroredPart, 11>& mirroredParts();
const MirroredPart& mirroredPart(Mirrored id);

// A part's texts, in the order of its row.
using PartTexts = std::vector<std::string>;
// The part's texts in an account layout whose band title is field `first`; empty when the layout is too short.
PartTexts textsIn(const MirroredPart& part, const std::vector<std::string>& account, size_t first);
// Puts the texts into the layout, where it has room for them.
void putTexts(const MirroredPart& part, const PartTexts& texts, std::vector<std::string>& account, size_t first);
