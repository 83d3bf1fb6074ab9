#pragma once

class PlayerData;
class EquipmentData;
class BandMemberData;

// A contract the player is given or pays for (an offer's one play, the special pack's ten): the instrument
// becomes owned and the member hired, taking an empty slot of its type or role, as addEquipment and
// addBandMember do; but when the contract held leaves more than the new one gives (both counted in plays),
// the held one stays: nothing given or paid for shortens what the player has. Each saves its part of the
// profile.
namespace grant {
void equipment(PlayerData& p, EquipmentData& e, int kind);
void member(PlayerData& p, BandMemberData& m, int kind);
}  // namespace grant
