#pragma once

class EquipmentData;
class BandMemberData;

// The one-play contracts that the offers give (kind 5): the instrument becomes owned and the member hired,
// taking an empty slot of its type or role, but a longer contract already held stays: a gift never shortens
// what the player has. Each saves its part of the profile.
namespace onePlay {
void giveEquipment(EquipmentData& e);
void giveMember(BandMemberData& m);
}  // namespace onePlay
