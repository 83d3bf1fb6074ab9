/*
 * Holds and changes the band's progress in memory, and answers what the band owns, can afford or
 * can play. Holdings are number lists indexed by catalogue id, so the catalogues must be filled
 * before the profile is reset. The slots of the line-up sit beside them and hold ids, with -1 for
 * empty. Most mutators change the lists first and then ask GameAPI to save the part they touched.
 * Catalogue queries walk the shared rows through two helpers that pair each row with its list
 * entry, and the pointers they return are those same shared rows.
 */
#include "services/PlayerData.h"

#include "catalogues/BandMemberData.h"
#include "catalogues/EquipmentData.h"
#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "services/GameAPI.h"

namespace {
// The default of every profile date: long past, so everything paced by a date is due.
eng::DateTime longAgo() { return eng::DateTime::fromCivil(2018, 9, 24); }

// Ids reach the lists unchecked, including -1 from an empty slot, so list access by a caller's id
// goes through this test. With a list of 10, ids 0 to 9 pass, while -1 and 10 do not.
bool inRange(const std::vector<int>& list, int i) { return i >= 0 && i < static_cast<int>(list.size()); }
}  // namespace

// Sets what only the device keeps, then leaves the rest to resetAccountProgress, so the account
// defaults are written in one place.
void PlayerData::init() {
  Unid = "";
  diffLevel = 3;
  ConsecutiveVictorys = ConsecutiveDefeats = 0;
  ShowedTutorial = ShowedWelcome = 0;
  LastBattleIds.clear();
  LastPlayerIds.clear();
  LastTimeCreatedQuest = LastTimeViewedVideo = LastSpecialOffer = longAgo();
  // notesOf gives null pointers outside difficulties 1 to 4, so the loop must keep to these bounds
  // before it dereferences the lists.
  for (int d = 1; d <= 4; ++d)
    for (auto* list : notesOf(d)) list->clear();
  resetAccountProgress();
}

// Works in memory only and saves nothing. The band title and address go too, but Unid and the
// tutorial and welcome flags stay.
void PlayerData::resetAccountProgress() {
  Email = BandTitle = "";
  LuckyCharmId = -1;
  Cash = 200;
  FameLevel = TotalPoints = 0;
  NbBattlesEasy = NbBattlesNormal = NbBattlesHard = NbBattlesExtreme = 0;
  TapPrecision_PERFECT = TapPrecision_great = TapPrecision_good = TapPrecision_fair = 0;
  // The hit and tap means start from preset values, although the song counts above start at 0.
  HitPrecision_Easy = TapPrecision_Easy = 75;
  HitPrecision_Normal = TapPrecision_Normal = 70;
  HitPrecision_Hard = TapPrecision_Hard = 70;
  HitPrecision_Extreme = TapPrecision_Extreme = 60;
  // assign both sizes the list and wipes it. A catalogue that is still empty would give an empty
  // list, and later additions by id would then be dropped by inRange.
  HasGuitars.assign(GameEquipment::getTotalGuitarsNumber(), 0);
  HasBasses.assign(GameEquipment::getTotalBassesNumber(), 0);
  HasDrums.assign(GameEquipment::getTotalDrumsNumber(), 0);
  HasBandMember.assign(GameBandMembers::getTotalMembersNumber(), 0);
  HasLuckyCharm.assign(GameLuckyCharms::getTotalLuckyCharmsNumber(), 0);
  CurrentlyEquiped = {0, 0, 0};
  // The instrument with id 0 of each type is held from the start, to match the three slots set to
  // 0 just above. The empty check covers a type without catalogue rows.
  for (auto* list : {&HasGuitars, &HasBasses, &HasDrums})
    if (!list->empty()) (*list)[0] = 1;
  CurrentlyOnBand = {0, 1, 2, 3};
  // Members 0 to 3 fill the four roles in order, so they must count as hired. The second bound
  // keeps the loop inside a list shorter than four.
  for (int i = 0; i < 4 && i < static_cast<int>(HasBandMember.size()); ++i) HasBandMember[i] = 1;
  LastDateDailyGift = longAgo();
  NbWonBattles = 0;
  NbWonTour = {0, 0, 0, 0};
  NbWinBattlesOnMode = {0, 0, 0, 0};
  CurQuests.clear();
}

// Types other than 1 and 2 fall through to the drums, so a wrong type is not reported here.
// Callers check the range first, or pass the list to eachInstrument, which visits nothing for such
// a type.
std::vector<int>* PlayerData::ownedList(int _type) {
  return _type == 1 ? &HasGuitars : _type == 2 ? &HasBasses : &HasDrums;
}
const std::vector<int>* PlayerData::ownedList(int _type) const {
  return _type == 1 ? &HasGuitars : _type == 2 ? &HasBasses : &HasDrums;
}

// ---- Money, fame and points.

void PlayerData::addCash(int qty) {
  Cash += qty;
  GameAPI::saveIfRunning(&GameAPI::saveCash);
}

void PlayerData::addFame(int qty) {
  FameLevel += qty;
  GameAPI::saveIfRunning(&GameAPI::saveFame);
}

void PlayerData::addTotalPoints(int _totalPoints) {
  eng::Log::write("addTotalPoints----------------------------------");
  TotalPoints += _totalPoints;
  GameAPI::saveIfRunning(&GameAPI::saveTotalPoints);
}

// ---- Holdings and line-up.

void PlayerData::addEquipment(EquipmentData& _data, int _hireTimeInd) {
  // Leaves before any change, so an unknown type neither extends a contract nor causes a save.
  if (_data.Type < 1 || _data.Type > 3) return;
  std::vector<int>& list = *ownedList(_data.Type);
  if (inRange(list, _data.Id)) list[_data.Id] = 1;
  // The contract lives in the shared catalogue row, and the text forms read it from there, so it
  // must be updated before the save below.
  _data.addContract(_hireTimeInd);
  // A new instrument is equipped only when its slot is empty. One already in use stays.
  if (CurrentlyEquiped[_data.Type - 1] == -1) CurrentlyEquiped[_data.Type - 1] = _data.Id;
  GameAPI::saveIfRunning(&GameAPI::saveEquipment);
}

// A member who holds the stage slot of the role, taken now or held before, is stored as on stage (2): only
// that mark brings the stage back after a restart.
void PlayerData::addBandMember(BandMemberData& _data, int _hireTimeInd) {
  bool onStage = false;
  if (_data.Type >= 1 && _data.Type <= 4) {
    int& slot = CurrentlyOnBand[_data.Type - 1];
    // Takes the slot only when it is empty. With role 2 empty, hiring id 7 puts 7 in the slot and
    // stores 2 in its entry; with id 3 already there, 7 is stored as 1.
    if (slot == -1) slot = _data.Id;
    onStage = slot == _data.Id;
  }
  if (inRange(HasBandMember, _data.Id)) HasBandMember[_data.Id] = onStage ? 2 : 1;
  _data.addContract(_hireTimeInd);
  GameAPI::saveIfRunning(&GameAPI::saveBandMember);
}

void PlayerData::addLuckyCharm(int _id, int _qyt) {
  if (inRange(HasLuckyCharm, _id)) HasLuckyCharm[_id] += _qyt;
  GameAPI::saveIfRunning(&GameAPI::saveLuckyCharms);
}

void PlayerData::wearLuckyCharm(int _id) {
  // Stock is spent when the charm is put on, not when a song uses it up, so taking the charm off
  // in getAllActiveBonus does not touch the stock. An _id of -1 takes the charm off without
  // spending any.
  if (inRange(HasLuckyCharm, _id) && HasLuckyCharm[_id] > 0) --HasLuckyCharm[_id];
  LuckyCharmId = _id;
  GameAPI::saveIfRunning(&GameAPI::saveLuckyCharms);
}

// Changes the slot in memory without a save and without checking that the instrument is held.
// setCurrentlyEquiped is the variant that saves.
void PlayerData::doEquip(int _equipType, int _equipId) {
  if (_equipType >= 1 && _equipType <= 3) CurrentlyEquiped[_equipType - 1] = _equipId;
}

void PlayerData::putMemberOnStage(int _memberType, int _memberId) {
  if (_memberType >= 1 && _memberType <= 4) {
    int& slot = CurrentlyOnBand[_memberType - 1];
    // The previous holder is marked down to 1 before the slot is overwritten, since its id is lost
    // afterwards. Marking the new member 2 comes last, so putting the same member on again still
    // ends at 2.
    if (slot >= 0 && inRange(HasBandMember, slot)) HasBandMember[slot] = 1;
    slot = _memberId;
  }
  if (inRange(HasBandMember, _memberId)) HasBandMember[_memberId] = 2;
  GameAPI::saveIfRunning(&GameAPI::saveBandMember);
}

// Replaces all three slots together and saves once, without checking that the instruments are
// held.
void PlayerData::setCurrentlyEquiped(const std::array<std::shared_ptr<EquipmentData>, 3>& equip) {
  for (int i = 0; i < 3; ++i) CurrentlyEquiped[i] = equip[i] ? equip[i]->Id : -1;
  GameAPI::saveIfRunning(&GameAPI::saveEquipment);
}

void PlayerData::setCurrentlyOnBand(const std::array<std::shared_ptr<BandMemberData>, 4>& members) {
  for (int i = 0; i < 4; ++i) CurrentlyOnBand[i] = members[i] ? members[i]->Id : -1;
  GameAPI::saveIfRunning(&GameAPI::saveBandMember);
}

// ---- Counters, flags and dates.

void PlayerData::winBattle(int _diff) {
  // The total rises even for a difficulty outside 1 to 4, so it can exceed the sum of the four
  // counts by difficulty.
  ++NbWonBattles;
  if (_diff >= 1 && _diff <= 4) ++NbWinBattlesOnMode[_diff - 1];
  GameAPI::saveIfRunning(&GameAPI::saveWonBattles);
}

// Tournament sizes 4, 8, 16 and 32 map to places 0 to 3. Another size counts nowhere, though the
// save is still requested.
void PlayerData::winTournament(int _nbPlayers) {
  switch (_nbPlayers) {
    case 4:
      ++NbWonTour[0];
      break;
    case 8:
      ++NbWonTour[1];
      break;
    case 16:
      ++NbWonTour[2];
      break;
    case 32:
      ++NbWonTour[3];
      break;
    default:
      break;
  }
  GameAPI::saveIfRunning(&GameAPI::saveNbWonTours);
}

void PlayerData::showed_tutorial() {
  ShowedTutorial = 1;
  GameAPI::saveIfRunning(&GameAPI::save);
}

void PlayerData::showed_welcome() {
  ShowedWelcome = 1;
  GameAPI::saveIfRunning(&GameAPI::save);
}

void PlayerData::receivedDailyGift() {
  eng::DateTime now = eng::UtcClock::now();
  // Keeps only the UTC day, with the time cut to midnight: a gift taken at 15:40 is stored as
  // 00:00 of that day. Two gifts of one day therefore carry equal dates when installs are merged.
  LastDateDailyGift = eng::DateTime::fromCivil(now.year(), now.month(), now.day());
  GameAPI::saveIfRunning(&GameAPI::saveDateDailyGift);
}

void PlayerData::showedSpecialOffer() {
  LastSpecialOffer = eng::UtcClock::now().wholeSeconds();
  eng::Log::write("showedSpecialOffer LastSpecialOffer " + LastSpecialOffer.toIso());
  GameAPI::saveIfRunning(&GameAPI::saveDateSpecialOffer);
}

// Only sets the date in memory, as viewedVideo does; neither requests a save.
void PlayerData::createdQuest() { LastTimeCreatedQuest = eng::UtcClock::now().wholeSeconds(); }

void PlayerData::viewedVideo() { LastTimeViewedVideo = eng::UtcClock::now().wholeSeconds(); }

// ---- Queries.

bool PlayerData::hasEquipment(int _equipType, int _equipId) const {
  if (_equipType < 1 || _equipType > 3) return false;
  const std::vector<int>& list = *ownedList(_equipType);
  return inRange(list, _equipId) && list[_equipId] != 0;
}

// Compares with the slot alone, so an _equipId of -1 is true for an empty slot. Whether the
// instrument is held is a separate question for hasEquipment.
bool PlayerData::isEquipmentEquiped(int _equipType, int _equipId) const {
  return _equipType >= 1 && _equipType <= 3 && CurrentlyEquiped[_equipType - 1] == _equipId;
}

bool PlayerData::hasBandMember(int _memberId) const {
  return inRange(HasBandMember, _memberId) && HasBandMember[_memberId] != 0;
}

// Reads the line-up slot, not the on-stage mark in HasBandMember.
bool PlayerData::isMemberOnStage(int _memberType, int _memberId) const {
  return _memberType >= 1 && _memberType <= 4 && CurrentlyOnBand[_memberType - 1] == _memberId;
}

namespace {
// The instrument rows of a type with their entry in the profile's list; rows without an entry read as 0.
template <typename F>
void eachInstrument(const std::vector<int>& owned, int type, F&& f) {
  // This guard also covers the callers, which fetch their list with ownedList before the type has
  // been checked.
  if (type < 1 || type > 3) return;
  for (const EquipmentRow& e : GameEquipment::getAllEquipByType(type)) {
    int entry = inRange(owned, e->Id) ? owned[e->Id] : 0;
    // The callback returns true to stop the walk. It gets the row's pointer as well as its data,
    // so that a query can hand out the shared row itself.
    if (f(*e, entry, e)) return;
  }
}
template <typename F>
void eachMemberOfRole(const std::vector<int>& hired, int role, F&& f) {
  // Members of all roles share one list, so it is filtered by role here. A role no row carries
  // simply visits nothing and needs no guard.
  for (const BandMemberRow& m : GameBandMembers::Members) {
    if (m->Type != role) continue;
    int entry = inRange(hired, m->Id) ? hired[m->Id] : 0;
    if (f(*m, entry, m)) return;
  }
}
}  // namespace

bool PlayerData::hasEquipmentRank(int _equipType, int _equipRank) const {
  bool found = false;
  eachInstrument(*ownedList(_equipType), _equipType, [&](const EquipmentData& e, int entry, const EquipmentRow&) {
    // The assignment is also the return value: the first match sets found and ends the walk, while
    // a miss leaves it false and goes on.
    return found = entry == 1 && e.Rank == _equipRank;
  });
  return found;
}

bool PlayerData::hasEquipmentLevel(int _equipType, int _equipLevel) const {
  bool found = false;
  eachInstrument(*ownedList(_equipType), _equipType, [&](const EquipmentData& e, int entry, const EquipmentRow&) {
    return found = entry == 1 && e.Level >= _equipLevel;
  });
  return found;
}

// An instrument without an entry in the list reads as 0 and so counts as one to buy.
bool PlayerData::hasEquipmentToBuy(int _equipType) const {
  bool found = false;
  eachInstrument(*ownedList(_equipType), _equipType,
                 [&](const EquipmentData&, int entry, const EquipmentRow&) { return found = entry != 1; });
  return found;
}

// Gives the first match in catalogue order, not the cheapest, and null when nothing of that rank
// is both unheld and affordable.
std::shared_ptr<EquipmentData> PlayerData::getEquipRankToBuy(int _equipType, int _equipRank) const {
  EquipmentRow found;
  eachInstrument(*ownedList(_equipType), _equipType, [&](const EquipmentData& e, int entry, const EquipmentRow& row) {
    if (entry != 1 && e.Rank == _equipRank && e.Cost <= Cash) found = row;
    return found != nullptr;
  });
  return found;
}

std::shared_ptr<EquipmentData> PlayerData::getEquipToUpgrade(int _equipType, int _equipLevel) const {
  EquipmentRow found;
  // Keeps the index into UpgradeCosts between 0 and 4.
  if (_equipLevel < 1 || _equipLevel > 5) return found;
  eachInstrument(*ownedList(_equipType), _equipType, [&](const EquipmentData& e, int entry, const EquipmentRow& row) {
    // _equipLevel is the level to reach: for 3, the row must be at level 2 and UpgradeCosts[2]
    // must be within Cash.
    if (entry == 1 && e.Level + 1 == _equipLevel && e.UpgradeCosts[_equipLevel - 1] <= Cash) found = row;
    return found != nullptr;
  });
  return found;
}

int PlayerData::getEquipmentMaxLevel(int _equipType) const {
  // Starts at 1, so the answer is 1 even when no instrument of the type is held.
  int best = 1;
  eachInstrument(*ownedList(_equipType), _equipType, [&](const EquipmentData& e, int entry, const EquipmentRow&) {
    if (entry == 1 && e.Level > best) best = e.Level;
    return false;
  });
  return best;
}

bool PlayerData::hasBandMemberLevel(int _memberType, int _memberLevel) const {
  bool found = false;
  eachMemberOfRole(HasBandMember, _memberType, [&](const BandMemberData& m, int entry, const BandMemberRow&) {
    return found = entry == 1 && m.Level >= _memberLevel;
  });
  return found;
}

bool PlayerData::hasBandMemberToHire(int _memberType) const {
  bool found = false;
  // Tests for 0 rather than for anything but 1, because 2 means hired and on stage; such a member
  // is not for hire.
  eachMemberOfRole(HasBandMember, _memberType,
                   [&](const BandMemberData&, int entry, const BandMemberRow&) { return found = entry == 0; });
  return found;
}

bool PlayerData::hasBandMemberToUpgrade(int _memberType, int _memberLevel) const {
  bool found = false;
  eachMemberOfRole(HasBandMember, _memberType, [&](const BandMemberData& m, int entry, const BandMemberRow&) {
    return found = entry == 1 && m.Level < _memberLevel;
  });
  return found;
}

std::shared_ptr<BandMemberData> PlayerData::getBandMemberToUpgrade(int _memberType, int _memberLevel) const {
  BandMemberRow found;
  // The same bounds as in getEquipToUpgrade, for the same index into UpgradeCosts.
  if (_memberLevel < 1 || _memberLevel > 5) return found;
  eachMemberOfRole(HasBandMember, _memberType, [&](const BandMemberData& m, int entry, const BandMemberRow& row) {
    if (entry == 1 && m.Level + 1 == _memberLevel && m.UpgradeCosts[_memberLevel - 1] <= Cash) found = row;
    return found != nullptr;
  });
  return found;
}

int PlayerData::getBandMemberMaxLevel(int _memberType) const {
  int best = 1;
  eachMemberOfRole(HasBandMember, _memberType, [&](const BandMemberData& m, int entry, const BandMemberRow&) {
    if (entry == 1 && m.Level > best) best = m.Level;
    return false;
  });
  return best;
}

std::vector<std::shared_ptr<EquipmentData>> PlayerData::getAllMyEquipment(int _equipmentType) const {
  std::vector<EquipmentRow> out;
  eachInstrument(*ownedList(_equipmentType), _equipmentType,
                 [&](const EquipmentData&, int entry, const EquipmentRow& row) {
                   if (entry == 1) out.push_back(row);
                   return false;
                 });
  return out;
}

// Lists unheld instruments of exactly this level whatever they cost, so the caller has to compare
// prices with Cash.
std::vector<std::shared_ptr<EquipmentData>> PlayerData::getAllShopEquipment(int _equipmentType, int _level) const {
  std::vector<EquipmentRow> out;
  eachInstrument(*ownedList(_equipmentType), _equipmentType,
                 [&](const EquipmentData& e, int entry, const EquipmentRow& row) {
                   if (entry != 1 && e.Level == _level) out.push_back(row);
                   return false;
                 });
  return out;
}

int PlayerData::getLuckyCharmQty(int _id) const { return inRange(HasLuckyCharm, _id) ? HasLuckyCharm[_id] : 0; }

std::vector<std::shared_ptr<LuckyCharmData>> PlayerData::getMyLuckyCharms() const {
  std::vector<LuckyCharmRow> out;
  for (const LuckyCharmRow& c : GameLuckyCharms::getAllLuckyCharms())
    if (getLuckyCharmQty(c->Id) > 0) out.push_back(c);
  return out;
}

// Wearing the last piece of a charm brings its stock to 0, so that charm is listed here while it
// is still worn.
std::vector<std::shared_ptr<LuckyCharmData>> PlayerData::getLuckyCharmsNotInStock() const {
  std::vector<LuckyCharmRow> out;
  for (const LuckyCharmRow& c : GameLuckyCharms::getAllLuckyCharms())
    if (getLuckyCharmQty(c->Id) == 0) out.push_back(c);
  return out;
}

// Fame, instrument and band member are checked in turn, and the first unmet demand locks the song.
// A needed type of 0 or less means no such demand.
bool PlayerData::isSongLocked(const MusicData& _data) const {
  if (FameLevel < _data.FameLvlNeeded) return true;
  if (_data.EquipmentTypeNeeded > 0) {
    // A rank below 1 means the song asks for one particular instrument by id; otherwise any held
    // instrument of exactly that rank will do. The member check below makes the same choice by
    // level.
    bool held = _data.EquipmentRankNeeded < 1 ? hasEquipment(_data.EquipmentTypeNeeded, _data.EquipementIdNeeded)
                                              : hasEquipmentRank(_data.EquipmentTypeNeeded, _data.EquipmentRankNeeded);
    if (!held) return true;
  }
  if (_data.BandMemberTypeNeeded > 0) {
    bool hired = _data.BandMemberLvlNeeded < 1
                     ? hasBandMember(_data.BandMemberIdNeeded)
                     : hasBandMemberLevel(_data.BandMemberTypeNeeded, _data.BandMemberLvlNeeded);
    if (!hired) return true;
  }
  return false;
}

// Not a plain query: outside a tournament it clears the worn charm, so a second call no longer
// includes the charm's bonus. Call it once per song and keep the result.
std::vector<std::shared_ptr<BonusData>> PlayerData::getAllActiveBonus(bool onTournament) {
  std::vector<std::shared_ptr<BonusData>> out;
  for (int type = 1; type <= 3; ++type)
    if (auto e = GameEquipment::getEquipment(type, CurrentlyEquiped[type - 1]))
      if (e->Bonus) out.push_back(e->Bonus);
  if (LuckyCharmId >= 0) {
    if (auto c = GameLuckyCharms::getLuckyCharm(LuckyCharmId))
      if (c->Bonus) out.push_back(c->Bonus);
    // Runs even when the charm has no catalogue row or no bonus, so such a charm is taken off as
    // well.
    if (!onTournament) LuckyCharmId = -1;
  }
  return out;
}
