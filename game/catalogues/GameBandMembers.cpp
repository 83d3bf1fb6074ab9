/*
 * Holds the fixed table of sixteen band members and answers questions about their level, role and
 * contract. init turns the constant rows into shared BandMemberData objects; the other methods
 * work on that one static list, so init has to run first. Setters find a row through memberOf and
 * change it in place, so a handle obtained from getMember shows the change. Members found without
 * a valid contract are reported to the PlayerFacts that CatalogueHooks supplies, when there is
 * one.
 */
#include "catalogues/GameBandMembers.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/PlayerFacts.h"
#include "engine/sys/Random.h"

namespace {
struct MemberRow {
  const char* name;
  const char* description;
  // init hands this on as _toHireCost5x.
  int p5;
  // Ids from the fame and cash ranges of GameBonus, 275 to 334. The first one of JONNHY, 276,
  // works out as 5 + floor(2.5 * 1) = 7, so "+7% FAME on a victory".
  std::array<int, 5> bonusIds;
  std::array<int, 5> upgradeCosts;
};
// By id; the role is id mod 4 + 1 and the rank id div 4 + 1.
const MemberRow kMembers[16] = {
    {"JONNHY", "let's rock!", 100, {276, 278, 280, 282, 284}, {0, 100, 200, 300, 400}},
    {"TIFFANY", "born to be wild!", 50, {275, 308, 310, 312, 314}, {0, 100, 200, 300, 400}},
    {"THEODORE", "will get you hooked!", 40, {310, 306, 307, 308, 309}, {0, 50, 100, 150, 200}},
    {"PHILIP", "firestarter!", 30, {309, 276, 277, 278, 279}, {0, 50, 100, 150, 200}},
    {"SCARLET", "sings like a bird!", 400, {314, 284, 286, 288, 290}, {0, 500, 600, 700, 800}},
    {"DEAN", "feeling good!", 300, {313, 314, 316, 318, 320}, {0, 500, 600, 700, 800}},
    {"LILY", "beautiful princess", 200, {276, 309, 310, 311, 312}, {0, 250, 300, 350, 400}},
    {"LUNA", "the devil is on the floor!", 100, {311, 279, 280, 281, 282}, {0, 250, 300, 350, 400}},
    {"DAVE", "hard metal", 1200, {281, 290, 292, 294, 296}, {0, 1000, 1200, 1400, 1600}},
    {"ROXY", "classy girl", 600, {278, 320, 322, 324, 326}, {0, 1000, 1200, 1400, 1600}},
    {"LUKE", "PERFECT pitch", 400, {316, 312, 313, 314, 315}, {0, 500, 600, 700, 800}},
    {"TEMPEST", "let's get crazy", 300, {277, 282, 283, 284, 285}, {0, 500, 600, 700, 800}},
    {"FLORENCE", "gipsy magic", 2000, {285, 296, 298, 300, 302}, {0, 2000, 3000, 4000, 5000}},
    {"ACE", "fingers in flames", 1500, {324, 326, 328, 330, 332}, {0, 2000, 3000, 4000, 5000}},
    {"RAVEN", "let the thunder strike", 1000, {280, 315, 316, 317, 318}, {0, 1000, 1500, 2000, 2500}},
    {"ROBIN", "the timemachine!", 800, {279, 285, 286, 287, 288}, {0, 1000, 1500, 2000, 2500}},
};
}  // namespace

void GameBandMembers::init() {
  // Handles given out before a repeated init keep their old rows alive, but those rows no longer
  // belong to the catalogue.
  Members.clear();
  for (int id = 0; id < 16; ++id) {
    const MemberRow& m = kMembers[id];
    // Id 6 (LILY) gets role 6 % 4 + 1 = 3 and rank 6 / 4 + 1 = 2. Rows go in by ascending id,
    // which lets memberOf and play use the id as a position.
    member(id, id % 4 + 1, id / 4 + 1, 1, m.name, m.description, 0, m.bonusIds, m.upgradeCosts, m.p5);
  }
}

void GameBandMembers::resetLevelsAndContracts() {
  for (const BandMemberRow& m : Members) {
    m->setMemberLevel(1);
    // The row object itself stays, so handles held elsewhere see the reset too.
    m->CurContract = {};
  }
}

void GameBandMembers::member(int _id, int _memberType, int _memberRank, int _level, std::string _name,
                             std::string _desc, int _cost, std::array<int, 5> _bonusIds,
                             std::array<int, 5> _upgradeCost, int _toHireCost5x) {
  Members.push_back(std::make_shared<BandMemberData>(_id, _memberType, _memberRank, _level, std::move(_name),
                                                     std::move(_desc), _cost, _bonusIds, _upgradeCost, _toHireCost5x));
}

namespace {
// The catalogue's handle of the row with that id, or null. The catalogue puts each row at its id's position;
// the walk covers any other list. Looked up in place: the profile's readers and writers visit every row, and a
// copy of the handle each time costs two atomic counts.
const BandMemberRow* memberOf(int id) {
  // The result points into this vector, so it holds only until the list is refilled or grows;
  // callers use it at once.
  const auto& rows = GameBandMembers::Members;
  if (id >= 0 && id < static_cast<int>(rows.size()) && rows[id]->Id == id) return &rows[id];
  for (const BandMemberRow& m : rows)
    if (m->Id == id) return &m;
  return nullptr;
}
}  // namespace

BandMemberRow GameBandMembers::getMember(int _id) {
  const BandMemberRow* m = memberOf(_id);
  return m ? *m : nullptr;
}

void GameBandMembers::setMemberLevel(int _id, int _level) {
  // An unknown id is ignored, as in the contract setters below.
  if (auto* m = memberOf(_id)) (*m)->setMemberLevel(_level);
}

int GameBandMembers::getMemberLevel(int _id) {
  auto* m = memberOf(_id);
  return m ? (*m)->Level : 1;
}

int GameBandMembers::getMemberType(int _id) {
  auto* m = memberOf(_id);
  return m ? (*m)->Type : 1;
}

void GameBandMembers::setMemberContractDate(int _id, eng::DateTime _expireDate) {
  if (auto* m = memberOf(_id)) (*m)->setContractDate(_expireDate);
}

void GameBandMembers::setMemberContractNbTimes(int _id, int _nbTimes) {
  if (auto* m = memberOf(_id)) (*m)->setContractNumberTimes(_nbTimes);
}

void GameBandMembers::setMemberContract(int _id, int _type) {
  if (auto* m = memberOf(_id)) (*m)->addContract(_type);
}

bool GameBandMembers::isBandMemberContractValid(int _id) {
  auto* m = memberOf(_id);
  return m && (*m)->isContractValid();
}

std::vector<BandMemberRow> GameBandMembers::getMembersByType(int _type) {
  std::vector<BandMemberRow> out;
  // Rows stand in id order, so the result runs from rank 1 to rank 4: role 2 gives ids 1, 5, 9 and
  // 13.
  for (const BandMemberRow& m : Members)
    if (m->Type == _type) out.push_back(m);
  return out;
}

BandMemberRow GameBandMembers::getBestMembersByType(int _type) {
  if (_type < 1 || _type > 4) return nullptr;
  PlayerFacts* player = CatalogueHooks::player();
  BandMemberRow firstDated, firstPlays;
  for (const BandMemberRow& m : Members) {
    if (m->Type != _type) continue;
    if (m->isContractValid()) {
      // The member on stage wins even over a dated contract found earlier. The walk ends here, so
      // later rows are neither tested nor withdrawn by this call.
      if (player && player->onBandId(_type) == m->Id) return m;
      // Type 1 is the dated contract; a valid contract of another type goes to firstPlays. The
      // first of each kind is kept, which is the one with the lowest id.
      if (m->CurContract.Type == 1) {
        if (!firstDated) firstDated = m;
      } else if (!firstPlays) {
        firstPlays = m;
      }
    } else if (player) {
      player->setBandMemberNotAvailable(_type, m->Id);
    }
  }
  return firstDated ? firstDated : firstPlays;
}

BandMemberRow GameBandMembers::getMemberForPack(int _type) {
  auto list = getMembersByType(_type);
  int count = static_cast<int>(list.size());
  // With four members in a role the bounds are 1 and 3, so position 0, the rank 1 member, is left
  // out. The cast drops the fraction: 2.7 becomes 2.
  int index = static_cast<int>(eng::Random::range(1.0f, static_cast<float>(count - 1)));
  // A role without members has count 0, so no index passes this test and the result is empty.
  if (index < 0 || index >= count) return nullptr;
  return list[index];
}

void GameBandMembers::play() {
  if (PlayerFacts* player = CatalogueHooks::player()) {
    for (int slot = 0; slot < 4; ++slot) {
      int id = player->onBandId(slot + 1);
      if (id < 0 || id >= static_cast<int>(Members.size())) continue;  // no member on stage in that role
      // The id serves as a position without a search, which relies on the order in which init adds
      // the rows.
      Members[id]->play();
    }
  }
  // Told once after the loop, not once per member, and also when there is no player.
  CatalogueHooks::tell(CatalogueTable::BandMembers);
}

void GameBandMembers::refreshContractStatus() {
  PlayerFacts* player = CatalogueHooks::player();
  // The validity test stands before the player test so that contracts that have run out lapse even
  // without a player.
  for (const BandMemberRow& m : Members)
    if (!m->isContractValid() && player) player->setBandMemberNotAvailable(m->Type, m->Id);
}
