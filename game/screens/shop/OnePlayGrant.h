#pragma once

class EquipmentData;
class BandMemberData;

// The one-play contracts that the offers give (kind 5), as grant:: gives them: a contract held that leaves
// more than one play stays.
namespace onePlay {
void giveEquipment(EquipmentData& e);
void giveMember(BandMemberData& m);
}  // namespace onePlay
