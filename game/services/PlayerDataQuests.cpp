// Quest progress: adding and removing open quests, marking those that renting, upgrading and hiring
// complete, and telling which open quest about instruments or members the player's cash can complete now.
#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameSongs.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace {
bool inRange(const std::vector<int>& list, int i) { return i >= 0 && i < static_cast<int>(list.size()); }
// An index outside the list reads as 0, the same as a row that is not held, so callers can pass a
// catalogue id without first checking how long the list is.
int entryOf(const std::vector<int>& list, int i) { return inRange(list, i) ? list[i] : 0; }

// ReadyToCollect, InitialQtyX, BandMemberType, EquipmentType and LevelToUpgrade take no part in
// the comparison. A copy taken before the quest was marked ready therefore still matches it, while
// a copy with another QtyX does not. Quests that differ only in the omitted fields count as the
// same one.
bool sameQuest(const QuestData& a, const QuestData& b) {
  return a.Type == b.Type && a.Description == b.Description && a.CashReward == b.CashReward && a.QtyX == b.QtyX &&
         a.QtyY == b.QtyY && a.LocId == b.LocId && a.SongId == b.SongId && a.Difficulty == b.Difficulty &&
         a.Score == b.Score && a.NbPerfectNotes == b.NbPerfectNotes && a.Precision == b.Precision;
}

// The song of an open, not yet collected type-5 quest; empty otherwise or when the song id has no row.
std::shared_ptr<MusicData> songToUnlock(const QuestData& q) {
  if (q.Type != 5 || q.ReadyToCollect) return nullptr;
  return GameSongs::getMusicData(q.SongId);
}
}  // namespace

// Null is dropped here because the verify methods dereference the entries of CurQuests without a
// test. The save is requested either way.
void PlayerData::addQuest(std::shared_ptr<QuestData> _qd) {
  if (_qd) CurQuests.push_back(std::move(_qd));
  GameAPI::saveIfRunning(&GameAPI::saveQuests);
}

// Matching is by value, so the caller may pass a copy or the listed quest itself: _qd is not read
// again after the erase. Only the first match goes, and the save is requested even when nothing
// matched.
void PlayerData::removeQuest(const QuestData& _qd) {
  for (auto it = CurQuests.begin(); it != CurQuests.end(); ++it) {
    if (sameQuest(**it, _qd)) {
      CurQuests.erase(it);
      // The erase invalidates the iterator, so the loop has to end here instead of advancing it.
      break;
    }
  }
  GameAPI::saveIfRunning(&GameAPI::saveQuests);
}

// Hands out the listed object, not a copy, so a change made through the result shows in CurQuests.
// Null when nothing matches.
std::shared_ptr<QuestData> PlayerData::findQuest(const QuestData& _qd) const {
  for (const auto& q : CurQuests)
    if (q && sameQuest(*q, _qd)) return q;
  return nullptr;
}

// The first hit in list order ends the search, so one call marks at most one quest. A type-9 hit
// is marked ready, but a type-5 hit comes back unmarked; the Type of the result tells the two
// apart.
std::shared_ptr<QuestData> PlayerData::verifyQuestsRentEquip(const EquipmentData& _equipData) {
  for (const auto& q : CurQuests) {
    if (q->Type == 9 && q->EquipmentType == _equipData.Type) {
      q->ReadyToCollect = true;
      return q;
    }
    if (q->Type == 5) {
      auto song = GameSongs::getMusicData(q->SongId);
      // The rank has to be equal, not just high enough: a song that needs rank 3 is not matched by
      // an instrument of rank 4.
      if (song && song->EquipmentTypeNeeded == _equipData.Type && song->EquipmentRankNeeded == _equipData.Rank)
        return q;
    }
  }
  return nullptr;
}

// _equipData must carry the level already reached. instrumentForQuest offers a quest with
// LevelToUpgrade 3 while the instrument is at level 2, and the match here needs Level 3.
std::shared_ptr<QuestData> PlayerData::verifyQuestsUpgradeEquip(const EquipmentData& _equipData) {
  for (const auto& q : CurQuests) {
    if (q->Type == 10 && q->EquipmentType == _equipData.Type && q->LevelToUpgrade == _equipData.Level) {
      q->ReadyToCollect = true;
      return q;
    }
    if (q->Type == 5) {
      auto song = GameSongs::getMusicData(q->SongId);
      if (song && song->EquipmentTypeNeeded == _equipData.Type && song->EquipementLevelNeeded == _equipData.Level)
        return q;
    }
  }
  return nullptr;
}

std::shared_ptr<QuestData> PlayerData::verifyQuestsHireBandMember(const BandMemberData& _memberData) {
  for (const auto& q : CurQuests) {
    if (q->Type == 7 && q->BandMemberType == _memberData.Type) {
      q->ReadyToCollect = true;
      return q;
    }
    if (q->Type == 5) {
      auto song = GameSongs::getMusicData(q->SongId);
      // The song asks for one particular member, so the id is compared as well as the type.
      if (song && song->BandMemberTypeNeeded == _memberData.Type && song->BandMemberIdNeeded == _memberData.Id)
        return q;
    }
  }
  return nullptr;
}

// Does not stop at the first match as the hire check does: each type-8 quest for this type and
// level is marked. Type-5 quests are not looked at, and the caller gets no quest back.
void PlayerData::verifyQuestsUpgradeBandMember(const BandMemberData& _memberData) {
  for (const auto& q : CurQuests)
    if (q->Type == 8 && q->BandMemberType == _memberData.Type && q->LevelToUpgrade == _memberData.Level)
      q->ReadyToCollect = true;
}

namespace {
// The first instrument of the quest's type that a type-9 (rent) or type-10 (upgrade) quest can use now.
EquipmentRow instrumentForQuest(const PlayerData& p, const QuestData& q) {
  if ((q.Type != 9 && q.Type != 10) || q.ReadyToCollect) return nullptr;
  // The choice of list below falls through to drums, so any other type has to be turned away
  // first.
  if (q.EquipmentType < 1 || q.EquipmentType > 3) return nullptr;
  const std::vector<int>& owned = q.EquipmentType == 1 ? p.HasGuitars : q.EquipmentType == 2 ? p.HasBasses : p.HasDrums;
  for (const EquipmentRow& e : GameEquipment::getAllEquipByType(q.EquipmentType)) {
    int entry = entryOf(owned, e->Id);
    // The first affordable row in catalogue order wins, not the cheapest. A cost equal to Cash is
    // enough.
    if (q.Type == 9 && entry != 1 && e->Cost <= p.Cash) return e;
    // With LevelToUpgrade 3, the instrument must be held at level 2 and UpgradeCosts[2] must be
    // within Cash. Testing the range 2 to 5 first keeps the cost index between 1 and 4.
    if (q.Type == 10 && entry == 1 && q.LevelToUpgrade >= 2 && q.LevelToUpgrade <= 5 &&
        e->Level + 1 == q.LevelToUpgrade && e->UpgradeCosts[q.LevelToUpgrade - 1] <= p.Cash)
      return e;
  }
  return nullptr;
}

// The first member that a type-7 (hire) or type-8 (upgrade) quest can use now.
BandMemberRow memberForQuest(const PlayerData& p, const QuestData& q) {
  if ((q.Type != 7 && q.Type != 8) || q.ReadyToCollect) return nullptr;
  for (const BandMemberRow& m : GameBandMembers::Members) {
    if (m->Type != q.BandMemberType) continue;
    int entry = entryOf(p.HasBandMember, m->Id);
    // Hiring wants an entry of exactly 0, whereas renting an instrument accepts any entry but 1.
    if (q.Type == 7 && entry == 0 && m->Cost <= p.Cash) return m;
    if (q.Type == 8 && entry == 1 && q.LevelToUpgrade >= 2 && q.LevelToUpgrade <= 5 &&
        m->Level + 1 == q.LevelToUpgrade && m->UpgradeCosts[q.LevelToUpgrade - 1] <= p.Cash)
      return m;
  }
  return nullptr;
}
}  // namespace

// instrumentForQuest gives null for a type-5 quest and songToUnlock gives null for other types, so
// a quest can pass only one of the two checks and their order does not affect the result.
bool PlayerData::canQuestEqmtConditionsBeMet() const {
  for (const auto& q : CurQuests) {
    if (instrumentForQuest(*this, *q)) return true;
    auto song = songToUnlock(*q);
    if (!song || song->EquipmentTypeNeeded <= 0) continue;
    int type = song->EquipmentTypeNeeded;
    // A needed rank below 1 means the song asks for a level instead. A requirement the player
    // already meets is not reported, since nothing is left to buy.
    if (song->EquipmentRankNeeded < 1) {
      if (!hasEquipmentLevel(type, song->EquipementLevelNeeded) && getEquipToUpgrade(type, song->EquipementLevelNeeded))
        return true;
    } else if (!hasEquipmentRank(type, song->EquipmentRankNeeded) &&
               getEquipRankToBuy(type, song->EquipmentRankNeeded)) {
      return true;
    }
  }
  return false;
}

bool PlayerData::canQuestBandConditionsBeMet() const {
  for (const auto& q : CurQuests) {
    if (memberForQuest(*this, *q)) return true;
    auto song = songToUnlock(*q);
    if (!song || song->BandMemberTypeNeeded <= 0) continue;
    // Below level 1 the song wants one member, by id, to be hired; from 1 up it wants a member of
    // the type at that level.
    if (song->BandMemberLvlNeeded < 1) {
      auto m = GameBandMembers::getMember(song->BandMemberIdNeeded);
      if (m && entryOf(HasBandMember, m->Id) == 0 && m->Cost <= Cash) return true;
    } else if (!hasBandMemberLevel(song->BandMemberTypeNeeded, song->BandMemberLvlNeeded) &&
               getBandMemberToUpgrade(song->BandMemberTypeNeeded, song->BandMemberLvlNeeded)) {
      return true;
    }
  }
  return false;
}

// The result holds instrument id, quest type, action and instrument type. For a song the action is
// 1 to upgrade or 0 to get the needed rank; it is -1 for type 9 and 10, where the quest type
// already tells. {7, 5, 1, 2} means upgrading instrument 7 of type 2 for a song. Four times -1
// means no quest fits.
std::array<int, 4> PlayerData::getEquipDataToCompleteQuest() const {
  for (const auto& q : CurQuests) {
    if (auto song = songToUnlock(*q); song && song->EquipmentTypeNeeded >= 1) {
      int type = song->EquipmentTypeNeeded;
      if (song->EquipmentRankNeeded < 1) {
        if (!hasEquipmentLevel(type, song->EquipementLevelNeeded))
          if (auto e = getEquipToUpgrade(type, song->EquipementLevelNeeded)) return {e->Id, 5, 1, type};
      } else if (!hasEquipmentRank(type, song->EquipmentRankNeeded)) {
        if (auto e = getEquipRankToBuy(type, song->EquipmentRankNeeded)) return {e->Id, 5, 0, type};
      }
    }
    if (auto e = instrumentForQuest(*this, *q)) return {e->Id, q->Type, -1, q->EquipmentType};
  }
  return {-1, -1, -1, -1};
}

// The third value runs opposite to the instrument version: for a song, 1 means hire and 0 means
// upgrade.
std::array<int, 3> PlayerData::getBandMembersDataToCompleteQuest() const {
  for (const auto& q : CurQuests) {
    if (auto song = songToUnlock(*q); song && song->BandMemberTypeNeeded > 0) {
      if (song->BandMemberLvlNeeded <= 0) {
        auto m = GameBandMembers::getMember(song->BandMemberIdNeeded);
        if (m && entryOf(HasBandMember, m->Id) == 0 && m->Cost <= Cash) return {m->Id, 5, 1};
      } else if (auto m = getBandMemberToUpgrade(song->BandMemberTypeNeeded, song->BandMemberLvlNeeded)) {
        return {m->Id, 5, 0};
      }
    }
    if (auto m = memberForQuest(*this, *q)) return {m->Id, q->Type, -1};
  }
  return {-1, -1, -1};
}

// Clears the holding and also empties the slot if this instrument was in it, so the slot does not
// point at something no longer held. Type 2 uses slot 1. No save is requested here.
void PlayerData::setEquipmentNotAvailable(int _type, int _index) {
  std::vector<int>& list = *ownedList(_type);
  if (inRange(list, _index)) list[_index] = 0;
  if (_type >= 1 && _type <= 3 && CurrentlyEquiped[_type - 1] == _index) CurrentlyEquiped[_type - 1] = -1;
}

// HasBandMember is one list for all roles, indexed by member id, so _type only picks the stage
// slot.
void PlayerData::setBandMemberNotAvailable(int _type, int _index) {
  if (inRange(HasBandMember, _index)) HasBandMember[_index] = 0;
  if (_type >= 1 && _type <= 4 && CurrentlyOnBand[_type - 1] == _index) CurrentlyOnBand[_type - 1] = -1;
}
