/*
 * Grants a contract through the player's own add methods, then puts the held one back if it was
 * worth more.
 */
#include "services/ContractGrant.h"

#include "catalogues/BandMemberData.h"
#include "catalogues/EquipmentData.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace grant {
namespace {
template <class Row, class Add>
void give(Row& r, int kind, Add add, void (GameAPI::*save)()) {
  // Compared before add() can replace the contract: 12 plays left against a kind worth 10 keeps
  // the held one, 10 against 10 does not.
  bool keep = r.CurContract.playsLeft() > RentContract::playsOfKind(kind);
  auto held = r.CurContract;
  add();
  if (!keep) return;
  r.CurContract = held;
  GameAPI::saveIfRunning(save);
}
}  // namespace

void equipment(PlayerData& p, EquipmentData& e, int kind) {
  give(
      e, kind, [&] { p.addEquipment(e, kind); }, &GameAPI::saveEquipment);
}

void member(PlayerData& p, BandMemberData& m, int kind) {
  give(
      m, kind, [&] { p.addBandMember(m, kind); }, &GameAPI::saveBandMember);
}
}  // namespace grant
