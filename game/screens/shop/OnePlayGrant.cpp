/*
 * Hands an instrument or a band member to grant:: with the fixed contract kind 5, and does nothing
 * while there is no player.
 */
#include "screens/shop/OnePlayGrant.h"

#include "services/ContractGrant.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace onePlay {
namespace {
constexpr int kOnePlay = 5;
}  // namespace

void giveEquipment(EquipmentData& e) {
  if (PlayerData* p = GameAPI::player()) grant::equipment(*p, e, kOnePlay);
}

void giveMember(BandMemberData& m) {
  if (PlayerData* p = GameAPI::player()) grant::member(*p, m, kOnePlay);
}
}  // namespace onePlay
