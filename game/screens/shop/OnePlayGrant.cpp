#include "screens/shop/OnePlayGrant.h"

#include "catalogues/BandMemberData.h"
#include "catalogues/EquipmentData.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace onePlay {
namespace {
constexpr int kOnePlay = 5;

// A contract still running that outlasts one play: a dated one, or more than one play left.
template <class Row>
bool outlastsOnePlay(Row& r) {
  if (!r.isContractValid()) return false;
  return r.CurContract.Type == 1 || (r.CurContract.Type == 2 && r.CurContract.TimesLeft > 1);
}

template <class Row, class Add>
void give(Row& r, Add add, void (GameAPI::*save)()) {
  bool keep = outlastsOnePlay(r);
  auto held = r.CurContract;
  add();
  if (!keep) return;
  r.CurContract = held;
  GameAPI::saveIfRunning(save);
}
}  // namespace

void giveEquipment(EquipmentData& e) {
  PlayerData* p = GameAPI::player();
  if (!p) return;
  give(
      e, [&] { p->addEquipment(e, kOnePlay); }, &GameAPI::saveEquipment);
}

void giveMember(BandMemberData& m) {
  PlayerData* p = GameAPI::player();
  if (!p) return;
  give(
      m, [&] { p->addBandMember(m, kOnePlay); }, &GameAPI::saveBandMember);
}
}  // namespace onePlay
