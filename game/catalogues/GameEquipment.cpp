/*
 * Holds the guitars, basses and drums in three static lists and manages their levels and rental
 * contracts. init combines the constant name and price table with computed bonus ids and upgrade
 * costs, and has to run before the other methods find a row. Rows are shared objects changed in
 * place, so handles given out earlier see new levels and contracts. Validity tests sort the rows
 * into usable and rentable ones, and two of the methods also withdraw rows without a valid
 * contract from the player's profile. Playing uses up contracts and then tells CatalogueHooks
 * about the table.
 */
#include "catalogues/GameEquipment.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/PlayerFacts.h"
#include "engine/sys/Random.h"

namespace {
// One instrument of each type per id: name, five-play price and level-1 bonus id.
struct Instrument {
  const char* name;
  int p5;
  // May belong to another note kind than the bonuses of the later levels: guitar 0 starts with 56,
  // +2% on PERFECT notes, and goes on with ids 2 to 5 for LONG notes.
  int bonus1;
};
struct InstrumentRow {
  // The three share their id and with it the rank and the upgrade costs; name, price and first
  // bonus are set for each one.
  Instrument guitar, bass, drums;
};
constexpr InstrumentRow kInstruments[16] = {
    {{"Flaming star", 50, 56}, {"Red Jewel", 30, 224}, {"Pink thunder", 20, 114}},
    {{"Black soul", 100, 171}, {"Blue bubbles", 60, 57}, {"Royal beat", 40, 226}},
    {{"Blue thunder", 150, 119}, {"Classic spirit", 90, 174}, {"Hypnotic buzz", 60, 174}},
    {{"Dancing spirit", 200, 11}, {"Shiny heart", 120, 121}, {"Black skull", 80, 60}},
    {{"Yellow buzz", 250, 59}, {"Cold flames", 150, 9}, {"Meteor sound", 100, 124}},
    {{"Sharp sound", 300, 176}, {"Bloddy sound", 180, 60}, {"Peace and love", 120, 11}},
    {{"Old soul", 350, 124}, {"Lava explosion", 210, 179}, {"Mega buzz", 140, 61}},
    {{"Metal sound", 400, 16}, {"Hippie buzz", 240, 126}, {"Dragon flames", 160, 179}},
    {{"Green dragon", 500, 61}, {"Hot sun", 300, 239}, {"Blue spikes", 200, 129}},
    {{"Golden heart", 600, 181}, {"Tiger star", 350, 61}, {"Toxic buzz", 240, 14}},
    {{"Black eagle", 700, 129}, {"Sharp sound", 400, 184}, {"Timemachine", 280, 62}},
    {{"Blue metal", 800, 24}, {"Pink metal", 450, 127}, {"Black Beast", 320, 131}},
    {{"Old times", 900, 64}, {"Black thunder", 500, 23}, {"Clear buzz", 360, 244}},
    {{"Purple star", 1000, 29}, {"Eletronic buzz", 550, 66}, {"Blue flames", 400, 27}},
    {{"Golden star", 1100, 194}, {"Green heart", 600, 135}, {"High sound", 440, 65}},
    {{"Classic heart", 1200, 69}, {"Orange lines", 750, 194}, {"Perfect beat", 500, 139}},
};

// Levels 2 to 5 give four consecutive bonus ids from b: long notes for guitars, PERFECT notes for basses
// (bass 0 alone starts at 56), GREAT notes for drums.
int upperBonusStart(int type, int id) {
  // Guitar 5 starts at 2 + 3 * 5 = 17, so its ids 17 to 20 give +18% to +21%. Starts lie 3 apart
  // while four ids are used, so the last id of one guitar is the first of the next. Guitar 15 ends
  // at 50, still inside the LONG range, which stops at 54.
  if (type == 1) return 2 + 3 * id;
  if (type == 2) return id == 0 ? 56 : 57 + 3 * id;
  // The last drums, id 15, use 157 to 160, inside the GREAT range of 110 to 164; more ids per type
  // would need a check against that limit.
  return 112 + 3 * id;
}

// Upgrade step s: 50 for id 0, 80 for id 1, then 100 rising by 20.
int upgradeStep(int id) { return id == 0 ? 50 : id == 1 ? 80 : 100 + 20 * (id - 2); }
}  // namespace

void GameEquipment::init() {
  Guitars.clear();
  Basses.clear();
  Drums.clear();
  for (int type = 1; type <= 3; ++type) {
    for (int id = 0; id < 16; ++id) {
      const InstrumentRow& row = kInstruments[id];
      const Instrument& it = type == 1 ? row.guitar : type == 2 ? row.bass : row.drums;
      int b = upperBonusStart(type, id);
      // Id 5 has the step 100 + 20 * 3 = 160, so its costs are 0, 160, 320, 480 and 640, whatever
      // the type.
      int s = upgradeStep(id);
      // The inner loop adds ids in ascending order, so position and id agree in each list; findRow
      // gains its direct hit from that, and play depends on it.
      equipment(id, type, id / 4 + 1, 1, it.name, type == 1 ? "Guitar description" : "Bass description", 0,
                {it.bonus1, b, b + 1, b + 2, b + 3}, {0, s, 2 * s, 3 * s, 4 * s}, it.p5);
    }
  }
}

void GameEquipment::resetLevelsAndContracts() {
  for (int type = 1; type <= 3; ++type)
    for (const EquipmentRow& e : listOf(type)) {
      e->setEquipmentLevel(1);
      // Assigning an empty contract clears the old one whole, so nothing of a former rental is
      // left on the row.
      e->CurContract = {};
    }
}

void GameEquipment::equipment(int _id, int _equipmentType, int _rank, int _level, std::string _name, std::string _desc,
                              int _cost, std::array<int, 5> _bonusId, std::array<int, 5> _upgradeCosts,
                              int _toRentCost5x) {
  listOf(_equipmentType)
      .push_back(std::make_shared<EquipmentData>(_id, _equipmentType, _rank, _level, std::move(_name), std::move(_desc),
                                                 _cost, _bonusId, _upgradeCosts, _toRentCost5x));
}

std::vector<EquipmentRow>& GameEquipment::listOf(int _equipmentType) {
  if (_equipmentType == 1) return Guitars;
  if (_equipmentType == 2) return Basses;
  // Any type other than 1 and 2 ends here, so a method that has to turn such a type away tests the
  // range before it calls.
  return Drums;
}

int GameEquipment::getTotalNumber(int _equipmentType) {
  if (_equipmentType < 1 || _equipmentType > 3) return 0;
  return static_cast<int>(listOf(_equipmentType).size());
}

namespace {
// The catalogue's handle of the row with that id, or null: the one at the id's position, where the catalogue
// puts it, else the first match. Looked up in place: the profile's readers and writers visit every row, and a
// copy of the handle each time costs two atomic counts.
const EquipmentRow* findRow(const std::vector<EquipmentRow>& list, int id) {
  // The bounds come before the access, and comparing the Id sends a list in some other order on to
  // the walk.
  if (id >= 0 && id < static_cast<int>(list.size()) && list[id]->Id == id) return &list[id];
  for (const EquipmentRow& e : list)
    if (e->Id == id) return &e;
  return nullptr;
}

EquipmentData* rowOf(int type, int id) {
  // Repeats the choice made in listOf, which is private and out of reach for a free function; the
  // two have to stay in step. The pointer returned does not own the row.
  auto* row = findRow(type == 1   ? GameEquipment::Guitars
                      : type == 2 ? GameEquipment::Basses
                                  : GameEquipment::Drums,
                      id);
  return row ? row->get() : nullptr;
}
}  // namespace

EquipmentRow GameEquipment::getEquipment(int _equipmentType, int _id) {
  if (_equipmentType < 1 || _equipmentType > 3) return nullptr;
  const EquipmentRow* row = findRow(listOf(_equipmentType), _id);
  return row ? *row : nullptr;
}

void GameEquipment::setEquipmentLevel(int _equipmentType, int _id, int _level) {
  // An id without a row changes nothing. The type is expected to be 1 to 3, as rowOf takes other
  // values for drums; the contract setters below work the same way.
  if (auto* e = rowOf(_equipmentType, _id)) e->setEquipmentLevel(_level);
}

int GameEquipment::getEquipmentLevel(int _equipmentType, int _id) {
  // The range is tested here because rowOf alone would answer a type such as 7 with the level of a
  // drum row.
  auto* e = _equipmentType < 1 || _equipmentType > 3 ? nullptr : rowOf(_equipmentType, _id);
  return e ? e->Level : 1;
}

void GameEquipment::setEquipmentContractDate(int _equipmentType, int _id, eng::DateTime _expireDate) {
  if (auto* e = rowOf(_equipmentType, _id)) e->CurContract.setContractDate(_expireDate);
}

void GameEquipment::setEquipmentContractNbTimes(int _equipmentType, int _id, int _nbTimes) {
  if (auto* e = rowOf(_equipmentType, _id)) e->CurContract.setContractNumberTimes(_nbTimes);
}

void GameEquipment::setEquipRentContract(int _equipmentType, int _id, int _contractType) {
  if (auto* e = rowOf(_equipmentType, _id)) e->addContract(_contractType);
}

bool GameEquipment::isEquipmentContractValid(int _equipmentType, int _id) {
  auto* e = rowOf(_equipmentType, _id);
  return e && e->isContractValid();
}

// The vector is a copy, so adding or removing entries leaves the catalogue alone, but the handles
// in it lead to the catalogue's own rows.
std::vector<EquipmentRow> GameEquipment::getAllEquipByType(int _equipmentType) { return listOf(_equipmentType); }

std::vector<EquipmentRow> GameEquipment::getAllEquipByTypeAndRank(int _equipmentType, int _rank) {
  std::vector<EquipmentRow> out;
  // Rank is id / 4 + 1, so rank 2 yields the rows with ids 4 to 7.
  for (const EquipmentRow& e : listOf(_equipmentType))
    if (e->Rank == _rank) out.push_back(e);
  return out;
}

std::vector<EquipmentRow> GameEquipment::getMyEquipByType(int _equipmentType) {
  std::vector<EquipmentRow> out;
  if (_equipmentType < 1 || _equipmentType > 3) return out;
  // The test can lapse a contract, so this query may change rows. It does not itself withdraw them
  // from the profile, as getBestEquipmentByType does.
  for (const EquipmentRow& e : listOf(_equipmentType))
    if (e->isContractValid()) out.push_back(e);
  return out;
}

std::vector<EquipmentRow> GameEquipment::getEquipToRentByType(int _equipmentType) {
  std::vector<EquipmentRow> out;
  if (_equipmentType < 1 || _equipmentType > 3) return out;
  // The complement of getMyEquipByType: a row whose contract has just run out moves from that list
  // to this one.
  for (const EquipmentRow& e : listOf(_equipmentType))
    if (!e->isContractValid()) out.push_back(e);
  return out;
}

EquipmentRow GameEquipment::getBestEquipmentByType(int _equipmentType) {
  if (_equipmentType < 1 || _equipmentType > 3) return nullptr;
  PlayerFacts* player = CatalogueHooks::player();
  EquipmentRow firstDated, firstPlays;
  for (const EquipmentRow& e : listOf(_equipmentType)) {
    if (e->isContractValid()) {
      // The equipped row wins over any candidate noted so far. Returning here leaves the rows
      // after it untested; refreshContractStatus is the method that visits them all.
      if (player && player->equippedId(_equipmentType) == e->Id) return e;
      // A dated contract (type 1) is preferred to one counted in plays, so the two candidates are
      // kept apart until the walk is over.
      if (e->CurContract.Type == 1) {
        if (!firstDated) firstDated = e;
      } else if (!firstPlays) {
        firstPlays = e;
      }
    } else if (player) {
      player->setEquipmentNotAvailable(_equipmentType, e->Id);
    }
  }
  return firstDated ? firstDated : firstPlays;
}

EquipmentRow GameEquipment::randomRow(int _equipmentType, int low, int highFromEnd) {
  const auto& list = listOf(_equipmentType);
  int count = static_cast<int>(list.size());
  // Both bounds are positions. With 16 rows, low 4 and highFromEnd 1 they are 4 and 15, and the
  // cast cuts a draw of 7.9 to 7.
  int index = static_cast<int>(eng::Random::range(static_cast<float>(low), static_cast<float>(count - highFromEnd)));
  // Covers an empty list too: count is then 0 and no index passes.
  if (index < 0 || index >= count) return nullptr;
  return list[index];
}

// Starting at position 4 leaves out the four instruments of rank 1.
EquipmentRow GameEquipment::getEquipmentForPack(int _equipmentType) { return randomRow(_equipmentType, 4, 1); }
EquipmentRow GameEquipment::getEquipmentForVictoryOffer(int _equipmentType) { return randomRow(_equipmentType, 2, 1); }
EquipmentRow GameEquipment::getEquipmentForConsolationOffer(int _equipmentType) {
  // The upper bound is 16 - 8 = 8, which keeps the offer to the lower half of the list and the
  // first row of rank 3.
  return randomRow(_equipmentType, 1, 8);
}

void GameEquipment::play() {
  if (PlayerFacts* player = CatalogueHooks::player()) {
    for (int slot = 0; slot < 3; ++slot) {
      const auto& list = listOf(slot + 1);
      int id = player->equippedId(slot + 1);
      if (id < 0 || id >= static_cast<int>(list.size())) continue;  // nothing equipped of that type
      // Has to be a reference: with a copy the play would be taken from a temporary and the row
      // would keep its count.
      RentContract& c = list[id]->CurContract;
      // Type 2 is the contract counted in plays, so 3 plays left become 2; a dated contract is
      // left as it is. Whether the contract has run out is not decided here but by the next
      // validity test.
      if (c.Type == 2) --c.TimesLeft;
    }
  }
  CatalogueHooks::tell(CatalogueTable::Equipment);
}

void GameEquipment::refreshContractStatus() {
  // May be null. The validity test below comes before the player test, so contracts lapse in
  // either case and just the withdrawal is skipped.
  PlayerFacts* player = CatalogueHooks::player();
  for (int type = 1; type <= 3; ++type)
    for (const EquipmentRow& e : listOf(type))
      if (!e->isContractValid() && player) player->setEquipmentNotAvailable(type, e->Id);
}
