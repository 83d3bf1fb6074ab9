// The text forms of the profile. Every reader parses its whole line first and applies it only when every item
// is well formed, so a bad line (from the device or from the account service) leaves the profile as it was.
#include <algorithm>
#include <cmath>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Numbers.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/ProfileText.h"

using eng::num::formatInt;
using eng::num::parseInt;
using profiletext::refuse;
using profiletext::split;

namespace {
// One item of an instrument or band-member line, checked.
struct HoldingItem {
  int entry = 0, level = 1, kind = 0, timesLeft = 0;
  eng::DateTime expire;
};

// Parses the items up to the first empty one; false (with why) on the first malformed item.
bool parseHoldings(std::string_view line, char sep, int rows, std::vector<HoldingItem>& out, std::string& why) {
  for (std::string_view item : split(line, '|')) {
    if (item.empty()) break;
    if (static_cast<int>(out.size()) >= rows) {
      why = "more items than the catalogue has rows";
      return false;
    }
    auto f = split(item, sep);
    std::string at = "item " + formatInt(static_cast<long long>(out.size()));
    if (f.size() < 3) {
      why = at + " has fewer than 3 fields";
      return false;
    }
    auto entry = parseInt(f[0]), level = parseInt(f[1]), kind = parseInt(f[2]);
    if (!entry || !level || !kind) {
      why = at + " has a field that is not a number";
      return false;
    }
    if (*level < 1 || *level > 5) {
      why = at + " has a level outside 1 to 5";
      return false;
    }
    HoldingItem h{*entry, *level, *kind, 0, {}};
    if (h.kind == 2) {
      auto times = f.size() >= 4 ? parseInt(f[3]) : std::nullopt;
      if (!times) {
        why = at + " has no number of plays";
        return false;
      }
      h.timesLeft = *times;
    } else if (h.kind == 1) {
      auto date = profiletext::dateOf(f, 3);
      if (!date) {
        why = at + " has no valid end date";
        return false;
      }
      h.expire = *date;
    }
    out.push_back(h);
  }
  return true;
}

std::string holdingItem(int entry, int level, const RentContract& c, char sep) {
  std::string s = formatInt(entry) + sep + formatInt(level) + sep + formatInt(c.Type);
  if (c.Type == 2) s += sep + formatInt(c.TimesLeft);
  if (c.Type == 1) s += sep + profiletext::dateText(c.ExpireDate, sep);
  return s;
}

const char* instrumentReader(int type) { return type == 1 ? "parseGuitars" : type == 2 ? "parseBasses" : "parseDrums"; }
}  // namespace

// ---- Instruments and band members.

std::string PlayerData::outputEquipment(int type) const {
  std::vector<std::string> items;
  const std::vector<int>& list = *ownedList(type);
  RentContract none;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    auto row = GameEquipment::getEquipment(type, i);
    items.push_back(holdingItem(list[i], row ? row->Level : 1, row ? row->CurContract : none, ','));
  }
  return profiletext::join(items, '|');
}

std::string PlayerData::outputGuitars() const { return outputEquipment(1); }
std::string PlayerData::outputBasses() const { return outputEquipment(2); }
std::string PlayerData::outputDrums() const { return outputEquipment(3); }

bool PlayerData::parseEquipment(const std::string& line, int type, const char* reader) {
  std::vector<HoldingItem> items;
  std::string why;
  if (!parseHoldings(line, ',', GameEquipment::getTotalNumber(type), items, why)) return refuse(reader, why);
  if (items.empty()) return true;
  std::vector<int>& list = *ownedList(type);
  list.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const HoldingItem& h = items[i];
    list.push_back(h.entry);
    GameEquipment::setEquipmentLevel(type, i, h.level);
    if (h.kind == 2) GameEquipment::setEquipmentContractNbTimes(type, i, h.timesLeft);
    if (h.kind == 1) GameEquipment::setEquipmentContractDate(type, i, h.expire);
  }
  list.resize(std::max<size_t>(list.size(), GameEquipment::getTotalNumber(type)), 0);
  return true;
}

bool PlayerData::parseGuitars(const std::string& line) { return parseEquipment(line, 1, instrumentReader(1)); }
bool PlayerData::parseBasses(const std::string& line) { return parseEquipment(line, 2, instrumentReader(2)); }
bool PlayerData::parseDrums(const std::string& line) { return parseEquipment(line, 3, instrumentReader(3)); }

std::string PlayerData::outputBandMembers() const {
  std::vector<std::string> items;
  RentContract none;
  for (int i = 0; i < static_cast<int>(HasBandMember.size()); ++i) {
    auto row = GameBandMembers::getMember(i);
    items.push_back(holdingItem(HasBandMember[i], row ? row->Level : 1, row ? row->CurContract : none, '?'));
  }
  return profiletext::join(items, '|');
}

bool PlayerData::parseBandMembers(const std::string& line) {
  const char* reader = "parseBandMembers";
  std::vector<HoldingItem> items;
  std::string why;
  if (!parseHoldings(line, '?', GameBandMembers::getTotalMembersNumber(), items, why)) return refuse(reader, why);
  std::array<bool, 4> roleMarked{};
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].entry != 2) continue;
    int role = GameBandMembers::getMemberType(i);
    if (role < 1 || role > 4 || roleMarked[role - 1]) return refuse(reader, "two members of one role on stage");
    roleMarked[role - 1] = true;
  }
  if (items.empty()) return true;
  HasBandMember.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const HoldingItem& h = items[i];
    HasBandMember.push_back(h.entry);
    GameBandMembers::setMemberLevel(i, h.level);
    if (h.kind == 2) GameBandMembers::setMemberContractNbTimes(i, h.timesLeft);
    if (h.kind == 1) GameBandMembers::setMemberContractDate(i, h.expire);
    if (h.entry == 2) CurrentlyOnBand[GameBandMembers::getMemberType(i) - 1] = i;
  }
  HasBandMember.resize(std::max<size_t>(HasBandMember.size(), GameBandMembers::getTotalMembersNumber()), 0);
  return true;
}

// ---- Charm stock and number lists.

std::string PlayerData::outputNumbers(const std::vector<int>& list) {
  std::vector<std::string> items;
  for (int n : list) items.push_back(formatInt(n));
  return profiletext::join(items, '|');
}

bool PlayerData::parseNumbers(const std::string& line, std::vector<int>& list, const char* reader) {
  std::vector<int> read;
  for (std::string_view item : split(line, '|')) {
    if (item.empty()) break;
    auto n = parseInt(item);
    if (!n) return refuse(reader, "an item that is not a number");
    read.push_back(*n);
  }
  if (!read.empty()) list = std::move(read);
  return true;
}

std::string PlayerData::outputLuckyCharms() const { return outputNumbers(HasLuckyCharm); }

bool PlayerData::parseLuckyCharms(const std::string& line) {
  std::vector<int> read;
  if (!parseNumbers(line, read, "parseLuckyCharms")) return false;
  if (read.empty()) return true;
  size_t rows = GameLuckyCharms::getTotalLuckyCharmsNumber();
  if (read.size() > rows) return refuse("parseLuckyCharms", "more items than the catalogue has rows");
  read.resize(rows, 0);
  HasLuckyCharm = std::move(read);
  return true;
}

// ---- Precision record.

std::string PlayerData::outputPrecision() const {
  auto f = [](float v) { return eng::num::formatGeneral(v, 7); };
  return profiletext::join(
      {f(HitPrecision_Easy), f(TapPrecision_Easy), formatInt(NbBattlesEasy), f(HitPrecision_Normal),
       f(TapPrecision_Normal), formatInt(NbBattlesNormal), f(HitPrecision_Hard), f(TapPrecision_Hard),
       formatInt(NbBattlesHard), f(HitPrecision_Extreme), f(TapPrecision_Extreme), formatInt(NbBattlesExtreme),
       formatInt(TapPrecision_PERFECT), formatInt(TapPrecision_great), formatInt(TapPrecision_good),
       formatInt(TapPrecision_fair)},
      '|');
}

bool PlayerData::parsePrecision(const std::string& line) {
  auto items = split(line, '|');
  if (items.size() < 16) return true;
  // Item positions of the floats; the others are whole numbers.
  constexpr bool kIsMean[16] = {true,  true, false, true,  true,  false, true,  true,
                                false, true, true,  false, false, false, false, false};
  float means[16]{};
  int counts[16]{};
  for (int k = 0; k < 16; ++k) {
    if (kIsMean[k]) {
      auto v = eng::num::parseFloat(items[k]);
      if (!v || !std::isfinite(*v)) return refuse("parsePrecision", "an item that is not a number");
      means[k] = *v;
    } else {
      auto v = parseInt(items[k]);
      if (!v) return refuse("parsePrecision", "an item that is not a number");
      counts[k] = *v;
    }
  }
  HitPrecision_Easy = means[0], TapPrecision_Easy = means[1], NbBattlesEasy = counts[2];
  HitPrecision_Normal = means[3], TapPrecision_Normal = means[4], NbBattlesNormal = counts[5];
  HitPrecision_Hard = means[6], TapPrecision_Hard = means[7], NbBattlesHard = counts[8];
  HitPrecision_Extreme = means[9], TapPrecision_Extreme = means[10], NbBattlesExtreme = counts[11];
  TapPrecision_PERFECT = counts[12], TapPrecision_great = counts[13];
  TapPrecision_good = counts[14], TapPrecision_fair = counts[15];
  return true;
}

// ---- Dates, counters and runs.

namespace {
bool parseDate(const std::string& line, eng::DateTime& field, const char* reader) {
  auto items = split(line, '|');
  if (items.size() < 6) return true;
  auto d = profiletext::dateOf(items, 0);
  if (!d) return refuse(reader, "not a valid date");
  field = *d;
  return true;
}

bool parseCounters(const std::string& line, std::array<int, 4>& field, const char* reader) {
  auto items = split(line, '|');
  if (items.size() < 4) return true;
  std::array<int, 4> read{};
  for (int k = 0; k < 4; ++k) {
    auto v = parseInt(items[k]);
    if (!v) return refuse(reader, "an item that is not a number");
    read[k] = *v;
  }
  field = read;
  return true;
}

std::string countersText(const std::array<int, 4>& a) {
  return profiletext::join({formatInt(a[0]), formatInt(a[1]), formatInt(a[2]), formatInt(a[3])}, '|');
}
}  // namespace

std::string PlayerData::outputDateLastGift() const { return profiletext::dateText(LastDateDailyGift, '|'); }
std::string PlayerData::outputDateSpecialOffer() const { return profiletext::dateText(LastSpecialOffer, '|'); }
bool PlayerData::parseDateLastGift(const std::string& line) {
  return parseDate(line, LastDateDailyGift, "parseDateLastGift");
}
bool PlayerData::parseDateSpecialOffer(const std::string& line) {
  return parseDate(line, LastSpecialOffer, "parseDateSpecialOffer");
}

std::string PlayerData::outputNbWonTour() const { return countersText(NbWonTour); }
std::string PlayerData::outputNbWinBattlesOnMode() const { return countersText(NbWinBattlesOnMode); }
bool PlayerData::parseNbWonTour(const std::string& line) { return parseCounters(line, NbWonTour, "parseNbWonTour"); }
bool PlayerData::parseNbWinBattlesOnMode(const std::string& line) {
  return parseCounters(line, NbWinBattlesOnMode, "parseNbWinBattlesOnMode");
}

std::string PlayerData::outputConsecutiveBattleResults() const {
  return formatInt(ConsecutiveVictorys) + "|" + formatInt(ConsecutiveDefeats);
}

bool PlayerData::parseConsecutiveBattleResults(const std::string& line) {
  auto items = split(line, '|');
  if (items.size() < 2) return true;
  auto wins = parseInt(items[0]), losses = parseInt(items[1]);
  if (!wins || !losses) return refuse("parseConsecutiveBattleResults", "an item that is not a number");
  ConsecutiveVictorys = *wins;
  ConsecutiveDefeats = *losses;
  return true;
}

// ---- Quests.

std::string PlayerData::outputQuests() const {
  std::vector<std::string> items;
  for (const auto& q : CurQuests) {
    items.push_back(profiletext::join(
        {formatInt(q->Type), q->Description, formatInt(q->CashReward), formatInt(q->QtyX), formatInt(q->QtyY),
         formatInt(q->LocId), formatInt(q->SongId), formatInt(q->Difficulty), formatInt(q->InitialQtyX),
         formatInt(q->BandMemberType), formatInt(q->EquipmentType), formatInt(q->LevelToUpgrade),
         q->ReadyToCollect ? "1" : "0", formatInt(q->Score), formatInt(q->NbPerfectNotes), formatInt(q->Precision)},
        ','));
  }
  return profiletext::join(items, '|');
}

bool PlayerData::parseQuests(const std::string& line) {
  const char* reader = "parseQuests";
  std::vector<std::shared_ptr<QuestData>> read;
  for (std::string_view item : split(line, '|')) {
    if (item.empty()) break;
    auto f = split(item, ',');
    if (f.size() < 13 || f.size() > 16) return refuse(reader, "a quest without 13 to 16 fields");
    int n[16]{};
    for (size_t k = 0; k < f.size(); ++k) {
      if (k == 1) continue;  // the description
      auto v = parseInt(f[k]);
      if (!v) return refuse(reader, "a quest field that is not a number");
      n[k] = *v;
    }
    auto q = std::make_shared<QuestData>(n[0], std::string(f[1]), n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10],
                                         n[11]);
    if (n[12] == 1) q->ReadyToCollect = true;
    if (f.size() == 16) {
      q->setWantedScore(n[13]);
      q->setPerfectNotes(n[14]);
      q->setPrecision(n[15]);
    }
    read.push_back(std::move(q));
  }
  if (!read.empty()) CurQuests = std::move(read);
  return true;
}

// ---- Recent opponents.

namespace {
std::string joinIds(const std::vector<std::string>& ids, char sep) { return profiletext::join(ids, sep); }

void parseIds(const std::string& line, std::vector<std::string>& list) {
  std::vector<std::string> read;
  for (std::string_view item : split(line, '|')) {
    if (item.empty()) break;
    read.emplace_back(item);
  }
  if (!read.empty()) list = std::move(read);
}
}  // namespace

std::string PlayerData::outputLastBattlesIds() const { return joinIds(LastBattleIds, '|'); }
std::string PlayerData::outputLastPlayersIds() const { return joinIds(LastPlayerIds, '|'); }
bool PlayerData::parseLastBattlesIds(const std::string& line) {
  parseIds(line, LastBattleIds);
  return true;
}
bool PlayerData::parseLastPlayersIds(const std::string& line) {
  parseIds(line, LastPlayerIds);
  return true;
}
std::string PlayerData::getLastBattleIds() const { return joinIds(LastBattleIds, ','); }
std::string PlayerData::getLastPlayerIds() const { return joinIds(LastPlayerIds, ','); }

void PlayerData::addToLastBattleIds(const std::string& _battleId) {
  if (LastBattleIds.size() > 9) LastBattleIds.erase(LastBattleIds.begin());
  LastBattleIds.push_back(_battleId);
  GameAPI::saveIfRunning(&GameAPI::saveLastBattlesIds);
}

void PlayerData::addToLastPlayerIds(const std::string& _playerId) {
  if (LastPlayerIds.size() > 4) LastPlayerIds.erase(LastPlayerIds.begin());
  LastPlayerIds.push_back(_playerId);
  GameAPI::saveIfRunning(&GameAPI::saveLastPlayersIds);
}

// ---- Line-up summary.

std::string PlayerData::getSerializedItems() const {
  std::vector<std::string> parts;
  for (int type = 1; type <= 3; ++type) {
    int id = CurrentlyEquiped[type - 1];
    parts.push_back(formatInt(id));
    parts.push_back(formatInt(GameEquipment::getEquipmentLevel(type, id)));
  }
  for (int role = 0; role < 4; ++role) {
    int id = CurrentlyOnBand[role];
    parts.push_back(formatInt(id));
    parts.push_back(formatInt(GameBandMembers::getMemberLevel(id)));
  }
  parts.push_back(formatInt(LuckyCharmId));
  return profiletext::join(parts, ':');
}
