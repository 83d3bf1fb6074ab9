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

using profiletext::forEachItem;
using profiletext::intOf;
using profiletext::refuse;
using profiletext::Writer;

namespace {
// One item of an instrument or band-member line, checked.
struct HoldingItem {
  // kind is the contract type and decides which of the other fields counts: 2 fills timesLeft, 1
  // fills expire, and any other value leaves both at their defaults.
  int entry = 0, level = 1, kind = 0, timesLeft = 0;
  eng::DateTime expire;
};

// Parses the items up to the first empty one; false (with why) on the first malformed item. At most `rows`
// items, so `out` never grows past the catalogue.
bool parseHoldings(std::string_view line, char sep, int rows, std::vector<HoldingItem>& out, const char*& why) {
  // In the callback, "return ok = false" does two things at once: it stops the walk and records
  // the failure. The plain "return false" on an empty item stops the walk but keeps the line
  // valid.
  bool ok = true;
  out.reserve(rows);
  forEachItem(line, [&](std::string_view item) {
    if (item.empty()) return false;
    // Tested before the item is parsed, so an item beyond the last row refuses the whole line
    // instead of being cut off.
    if (static_cast<int>(out.size()) >= rows) {
      why = "more items than the catalogue has rows";
      return ok = false;
    }
    // Nine is the longest item: entry, level and kind, followed by the six parts of a date. The
    // date uses the same separator as the fields, so its parts arrive as fields 3 to 8.
    auto f = profiletext::split<9>(item, sep);
    if (f.count < 3) {
      why = "an item with fewer than 3 fields";
      return ok = false;
    }
    auto entry = intOf(f.at[0]), level = intOf(f.at[1]), kind = intOf(f.at[2]);
    if (!entry || !level || !kind) {
      why = "a field that is not a number";
      return ok = false;
    }
    // The setters called later receive this level as it is, so the range is enforced here, before
    // anything is applied.
    if (*level < 1 || *level > 5) {
      why = "a level outside 1 to 5";
      return ok = false;
    }
    HoldingItem h{*entry, *level, *kind, 0, {}};
    if (h.kind == 2) {
      // The count is tested before field 3 is read, so a play contract cut short ends in the
      // refusal below.
      auto times = f.count >= 4 ? intOf(f.at[3]) : std::nullopt;
      if (!times) {
        why = "a play contract without a number of plays";
        return ok = false;
      }
      h.timesLeft = *times;
    } else if (h.kind == 1) {
      auto date = profiletext::dateOf(f, 3);
      if (!date) {
        why = "a dated contract without a valid end";
        return ok = false;
      }
      h.expire = *date;
    }
    out.push_back(h);
    return true;
  });
  return ok;
}

// The counterpart of parseHoldings, so field order and contract types must change in both
// together. Entry 1 at level 3 with 7 plays left becomes "1,3,2,7" when the separator is a comma.
// A contract that is neither type 1 nor type 2 ends after three fields.
void appendHolding(Writer& out, int entry, int level, const RentContract& c, char sep) {
  out.num(entry).put(sep).num(level).put(sep).num(c.Type);
  if (c.Type == 2) out.put(sep).num(c.TimesLeft);
  if (c.Type == 1) out.put(sep).date(c.ExpireDate, sep);
}

const char* instrumentReader(int type) { return type == 1 ? "parseGuitars" : type == 2 ? "parseBasses" : "parseDrums"; }

void appendInts(Writer& out, const int* v, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // The bar goes before each number but the first, so {3, 0} becomes "3|0" with none at the end.
    if (i) out.put('|');
    out.num(v[i]);
  }
}

std::string intsText(const int* v, size_t n) {
  Writer out;
  appendInts(out, v, n);
  return out.take();
}
}  // namespace

// ---- Instruments and band members.

std::string PlayerData::outputEquipment(int type) const {
  // The position in the line is the instrument's id; no id is written. Each list entry therefore
  // needs its item, even when it is not held.
  const std::vector<int>& list = *ownedList(type);
  Writer out(list.size() * 24);
  const RentContract none;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (i) out.put('|');
    // An id without a catalogue row is written with level 1, because parseHoldings would refuse
    // the whole line for a level outside 1 to 5.
    auto row = GameEquipment::getEquipment(type, i);
    appendHolding(out, list[i], row ? row->Level : 1, row ? row->CurContract : none, ',');
  }
  return out.take();
}

std::string PlayerData::outputGuitars() const { return outputEquipment(1); }
std::string PlayerData::outputBasses() const { return outputEquipment(2); }
std::string PlayerData::outputDrums() const { return outputEquipment(3); }

// Works in two steps: parseHoldings fills a local list, and only when that succeeds are the owned
// list and the catalogue rows touched. A line without items returns true and changes nothing.
bool PlayerData::parseEquipment(const std::string& line, int type, const char* reader) {
  std::vector<HoldingItem> items;
  const char* why = "";
  if (!parseHoldings(line, ',', GameEquipment::getTotalNumber(type), items, why)) return refuse(reader, why);
  if (items.empty()) return true;
  std::vector<int>& list = *ownedList(type);
  list.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const HoldingItem& h = items[i];
    list.push_back(h.entry);
    // Level and contract live in the catalogue row, not in the owned list, so loading a profile
    // writes to both. Only kinds 1 and 2 set a contract.
    GameEquipment::setEquipmentLevel(type, i, h.level);
    if (h.kind == 2) GameEquipment::setEquipmentContractNbTimes(type, i, h.timesLeft);
    if (h.kind == 1) GameEquipment::setEquipmentContractDate(type, i, h.expire);
  }
  // One entry per row again, also after an empty item cut the line short.
  list.resize(std::max<size_t>(list.size(), GameEquipment::getTotalNumber(type)), 0);
  return true;
}

bool PlayerData::parseGuitars(const std::string& line) { return parseEquipment(line, 1, instrumentReader(1)); }
bool PlayerData::parseBasses(const std::string& line) { return parseEquipment(line, 2, instrumentReader(2)); }
bool PlayerData::parseDrums(const std::string& line) { return parseEquipment(line, 3, instrumentReader(3)); }

std::string PlayerData::outputBandMembers() const {
  Writer out(HasBandMember.size() * 24);
  const RentContract none;
  for (int i = 0; i < static_cast<int>(HasBandMember.size()); ++i) {
    if (i) out.put('|');
    auto row = GameBandMembers::getMember(i);
    appendHolding(out, HasBandMember[i], row ? row->Level : 1, row ? row->CurContract : none, '?');
  }
  return out.take();
}

// Works like parseEquipment, but with '?' between fields and an extra check that spans several
// items.
bool PlayerData::parseBandMembers(const std::string& line) {
  const char* reader = "parseBandMembers";
  std::vector<HoldingItem> items;
  const char* why = "";
  if (!parseHoldings(line, '?', GameBandMembers::getTotalMembersNumber(), items, why)) return refuse(reader, why);
  // Entry 2 puts a member on stage, and CurrentlyOnBand has one slot per role. If members 4 and 9
  // both had entry 2 and role 3, the line would be refused. This pass must run before
  // HasBandMember is cleared, or a refusal would leave the profile half changed.
  std::array<bool, 4> roleMarked{};
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].entry != 2) continue;
    int role = GameBandMembers::getMemberType(i);
    // Refusing a role outside 1 to 4 also keeps the index valid here and where CurrentlyOnBand is
    // filled below.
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
  // A line shorter than the catalogue is filled up with 0, so there is again an entry for each
  // member id.
  HasBandMember.resize(std::max<size_t>(HasBandMember.size(), GameBandMembers::getTotalMembersNumber()), 0);
  return true;
}

// ---- Charm stock and number lists.

std::string PlayerData::outputNumbers(const std::vector<int>& list) { return intsText(list.data(), list.size()); }

// An empty item ends the line without an error: "4|7||9" gives {4, 7}. A line with no items
// returns true and keeps the old list.
bool PlayerData::parseNumbers(const std::string& line, std::vector<int>& list, const char* reader) {
  // Checked whole first; then read a second time straight into the list, which keeps its memory.
  size_t count = 0;
  bool ok = true;
  forEachItem(line, [&](std::string_view item) {
    if (item.empty()) return false;
    if (!intOf(item)) return ok = false;
    ++count;
    return true;
  });
  if (!ok) return refuse(reader, "an item that is not a number");
  if (count == 0) return true;
  list.clear();
  forEachItem(line, [&](std::string_view item) {
    list.push_back(*intOf(item));
    // Stops right after the last counted item, so the second pass does not reach an item the first
    // pass left unchecked, and dereferencing intOf above is valid.
    return list.size() < count;
  });
  return true;
}

std::string PlayerData::outputLuckyCharms() const { return outputNumbers(HasLuckyCharm); }

bool PlayerData::parseLuckyCharms(const std::string& line) {
  // Read into a local list because the row limit can only be tested after parseNumbers has
  // finished; HasLuckyCharm stays untouched until then.
  std::vector<int> read;
  read.reserve(GameLuckyCharms::getTotalLuckyCharmsNumber());
  if (!parseNumbers(line, read, "parseLuckyCharms")) return false;
  if (read.empty()) return true;
  size_t rows = GameLuckyCharms::getTotalLuckyCharmsNumber();
  if (read.size() > rows) return refuse("parseLuckyCharms", "more items than the catalogue has rows");
  // With five catalogue rows, "1|2" becomes {1, 2, 0, 0, 0}, so each charm id has an entry.
  read.resize(rows, 0);
  HasLuckyCharm = std::move(read);
  return true;
}

// ---- Precision record.

std::string PlayerData::outputPrecision() const {
  Writer out;
  // Both helpers add a bar after their value, which also separates the last count from the grades;
  // appendInts then ends the line without one. The result has 16 items: hit mean, tap mean and
  // battle count for four difficulties, then four grade values.
  auto mean = [&](float v) { out.text(eng::num::formatGeneral(v, 7)).put('|'); };
  auto whole = [&](int v) { out.num(v).put('|'); };
  mean(HitPrecision_Easy), mean(TapPrecision_Easy), whole(NbBattlesEasy);
  mean(HitPrecision_Normal), mean(TapPrecision_Normal), whole(NbBattlesNormal);
  mean(HitPrecision_Hard), mean(TapPrecision_Hard), whole(NbBattlesHard);
  mean(HitPrecision_Extreme), mean(TapPrecision_Extreme), whole(NbBattlesExtreme);
  const int grades[4] = {TapPrecision_PERFECT, TapPrecision_great, TapPrecision_good, TapPrecision_fair};
  appendInts(out, grades, 4);
  return out.take();
}

bool PlayerData::parsePrecision(const std::string& line) {
  auto items = profiletext::split<16>(line, '|');
  // A line with too few items counts as nothing to read: it returns true and changes nothing. Only
  // a full line with a bad item is refused.
  if (items.count < 16) return true;
  // Item positions of the means; the others are whole numbers.
  constexpr bool kIsMean[16] = {true,  true, false, true,  true,  false, true,  true,
                                false, true, true,  false, false, false, false, false};
  float means[16]{};
  int counts[16]{};
  for (int k = 0; k < 16; ++k) {
    if (kIsMean[k]) {
      auto v = eng::num::parseFloat(items.at[k]);
      // A float parser can accept infinity or NaN, which would spoil later arithmetic on the
      // means, so only finite values pass.
      if (!v || !std::isfinite(*v)) return refuse("parsePrecision", "an item that is not a number");
      means[k] = *v;
    } else {
      auto v = intOf(items.at[k]);
      if (!v) return refuse("parsePrecision", "an item that is not a number");
      counts[k] = *v;
    }
  }
  // The positions follow outputPrecision: difficulty k, counted from 0, has its means at 3k and
  // 3k+1 and its count at 3k+2, so Hard (k = 2) uses 6, 7 and 8. All 16 items have been checked by
  // now, so the assignments cannot stop halfway.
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
std::string dateText(eng::DateTime d) { return Writer().date(d, '|').take(); }

// Tells two cases apart: fewer than six items leave the field alone and return true, while six
// items that form no valid date are refused.
bool parseDate(const std::string& line, eng::DateTime& field, const char* reader) {
  auto items = profiletext::split<6>(line, '|');
  if (items.count < 6) return true;
  auto d = profiletext::dateOf(items, 0);
  if (!d) return refuse(reader, "not a valid date");
  field = *d;
  return true;
}

bool parseCounters(const std::string& line, std::array<int, 4>& field, const char* reader) {
  auto items = profiletext::split<4>(line, '|');
  if (items.count < 4) return true;
  // Collected aside first, so a bad third item does not leave the first two already overwritten.
  std::array<int, 4> read{};
  for (int k = 0; k < 4; ++k) {
    auto v = intOf(items.at[k]);
    if (!v) return refuse(reader, "an item that is not a number");
    read[k] = *v;
  }
  field = read;
  return true;
}

std::string countersText(const std::array<int, 4>& a) { return intsText(a.data(), 4); }
}  // namespace

std::string PlayerData::outputDateLastGift() const { return dateText(LastDateDailyGift); }
std::string PlayerData::outputDateSpecialOffer() const { return dateText(LastSpecialOffer); }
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
  // Victories come first, and the reader takes them in the same order.
  const int runs[2] = {ConsecutiveVictorys, ConsecutiveDefeats};
  return intsText(runs, 2);
}

bool PlayerData::parseConsecutiveBattleResults(const std::string& line) {
  auto items = profiletext::split<2>(line, '|');
  if (items.count < 2) return true;
  auto wins = intOf(items.at[0]), losses = intOf(items.at[1]);
  if (!wins || !losses) return refuse("parseConsecutiveBattleResults", "an item that is not a number");
  ConsecutiveVictorys = *wins;
  ConsecutiveDefeats = *losses;
  return true;
}

// ---- Quests.

std::string PlayerData::outputQuests() const {
  // Each quest becomes 16 comma-separated fields, and parseQuests finds them by position, so a new
  // field can only go at the end and has to be added there too. ReadyToCollect is field 12,
  // counted from 0.
  Writer out;
  for (size_t i = 0; i < CurQuests.size(); ++i) {
    const QuestData& q = *CurQuests[i];
    if (i) out.put('|');
    out.num(q.Type).put(',').text(q.Description);
    for (int v : {q.CashReward, q.QtyX, q.QtyY, q.LocId, q.SongId, q.Difficulty, q.InitialQtyX, q.BandMemberType,
                  q.EquipmentType, q.LevelToUpgrade, q.ReadyToCollect ? 1 : 0, q.Score, q.NbPerfectNotes, q.Precision})
      out.put(',').num(v);
  }
  return out.take();
}

// The quests are built in a separate list that replaces CurQuests only if the whole line is good,
// so one bad quest refuses all of them. A line without quests leaves the current ones in place.
bool PlayerData::parseQuests(const std::string& line) {
  std::vector<std::shared_ptr<QuestData>> read;
  read.reserve(CurQuests.size());  // a new line mostly holds as many quests as the old one
  // Doubles as the failure flag: an empty item also stops the walk, but leaves this null, so the
  // quests read up to there are kept.
  const char* why = nullptr;
  forEachItem(line, [&](std::string_view item) {
    if (item.empty()) return false;
    auto f = profiletext::split<16>(item, ',');
    // Thirteen fields reach up to the ready mark; the wanted score, perfect notes and precision
    // are the three optional ones. The upper limit also keeps k inside n in the loop below.
    if (f.count < 13 || f.count > 16) {
      why = "a quest without 13 to 16 fields";
      return false;
    }
    int n[16]{};
    for (size_t k = 0; k < f.count; ++k) {
      // n[1] stays 0 and is not used; the text is taken from f.at[1] when the quest is built.
      if (k == 1) continue;  // the description
      auto v = intOf(f.at[k]);
      if (!v) {
        why = "a quest field that is not a number";
        return false;
      }
      n[k] = *v;
    }
    auto q = std::make_shared<QuestData>(n[0], std::string(f.at[1]), n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9],
                                         n[10], n[11]);
    if (n[12] == 1) q->ReadyToCollect = true;
    // The three extra values are applied only together. With 14 or 15 fields the additional ones
    // must still be numbers, but they are not used.
    if (f.count == 16) {
      q->setWantedScore(n[13]);
      q->setPerfectNotes(n[14]);
      q->setPrecision(n[15]);
    }
    read.push_back(std::move(q));
    return true;
  });
  if (why) return refuse("parseQuests", why);
  if (!read.empty()) CurQuests = std::move(read);
  return true;
}

// ---- Recent opponents.

namespace {
std::string joinIds(const std::vector<std::string>& ids, char sep) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += sep;
    out += ids[i];
  }
  return out;
}

// Ids are free text, so there is nothing to refuse and both callers return true. An empty item
// ends the line, and a line without ids keeps the old list.
void parseIds(const std::string& line, std::vector<std::string>& list) {
  // Counted first, then written over the list's own strings, which keep their memory.
  size_t count = 0;
  forEachItem(line, [&](std::string_view item) {
    if (item.empty()) return false;
    ++count;
    return true;
  });
  if (count == 0) return;
  list.resize(count);
  size_t i = 0;
  forEachItem(line, [&](std::string_view item) {
    // Resizing to count above and stopping at count below keep i within the list.
    list[i++].assign(item);
    return i < count;
  });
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
// The same ids as in the stored form, but joined with commas; the stored form needs '|' because
// parseIds reads it back.
std::string PlayerData::getLastBattleIds() const { return joinIds(LastBattleIds, ','); }
std::string PlayerData::getLastPlayerIds() const { return joinIds(LastPlayerIds, ','); }

void PlayerData::addToLastBattleIds(const std::string& _battleId) {
  // Drops the oldest id once ten are held, so the new one makes ten again. Just one id is dropped
  // per call, and an id that is already listed is added again.
  if (LastBattleIds.size() > 9) LastBattleIds.erase(LastBattleIds.begin());
  LastBattleIds.push_back(_battleId);
  GameAPI::saveIfRunning(&GameAPI::saveLastBattlesIds);
}

void PlayerData::addToLastPlayerIds(const std::string& _playerId) {
  // The same scheme with a limit of five.
  if (LastPlayerIds.size() > 4) LastPlayerIds.erase(LastPlayerIds.begin());
  LastPlayerIds.push_back(_playerId);
  GameAPI::saveIfRunning(&GameAPI::saveLastPlayersIds);
}

// ---- Line-up summary.

std::string PlayerData::getSerializedItems() const {
  // Builds 15 numbers separated by colons: id and level for three instruments, id and level for
  // four members, then the charm id. Guitar 3 at level 2 starts the text with "3:2:". Each pair
  // ends with a colon, so the charm id can close the text without one.
  Writer out;
  for (int type = 1; type <= 3; ++type) {
    int id = CurrentlyEquiped[type - 1];
    out.num(id).put(':').num(GameEquipment::getEquipmentLevel(type, id)).put(':');
  }
  for (int role = 0; role < 4; ++role) {
    int id = CurrentlyOnBand[role];
    out.num(id).put(':').num(GameBandMembers::getMemberLevel(id)).put(':');
  }
  out.num(LuckyCharmId);
  return out.take();
}
