/*
 * Holds the cash packs and the special offer in two separate static lists, each filled from a
 * constant table by its own init. Lookups walk one list and return the first match, by id or by
 * product id. Ids count from 0 in both lists, so an id names a pack only together with its list.
 */
#include "catalogues/GameCash.h"

namespace {
struct PackRow {
  const char* name;
  float cost;
  int totalCash;
  const char* productId;
};
// By pack id. The trailing blank of the briefcase is part of its name.
const PackRow kCashPacks[4] = {
    {"Wallet", 0.0f, 100, ""},
    {"Pile of cash", 1.99f, 2000, "cash1"},
    {"Stack of cash", 5.99f, 8000, "cash2"},
    {"Briefcase of cash ", 19.99f, 30000, "cash3"},
};
// The loop in GameSpecialPacks::init has its bound written out as 1, so it has to change along
// with this table.
const PackRow kSpecialPacks[1] = {
    {"Special Offer 1", 6.99f, 1000, "specialpack1"},
};
}  // namespace

void GameCash::init() {
  Cash.clear();
  for (int id = 0; id < 4; ++id)
    cash(id, kCashPacks[id].name, kCashPacks[id].cost, kCashPacks[id].totalCash, kCashPacks[id].productId);
}

void GameCash::cash(int _id, std::string _name, float _cost, int _totCash, std::string _productId) {
  Cash.push_back(std::make_shared<CashData>(_id, std::move(_name), _cost, _totCash, std::move(_productId)));
}

std::shared_ptr<CashData> GameCash::getCash(int _id) {
  for (const auto& c : Cash)
    if (c->Id == _id) return c;
  return nullptr;
}

int GameCash::getCashProductId(const std::string& _prodId) {
  for (const auto& c : Cash)
    if (c->ProductId == _prodId) return c->TotalCash;
  // Special offers end up here as well, since they stand only in the other list: "specialpack1"
  // gives 0 here and 1000 from GameSpecialPacks.
  return 0;
}

std::string GameCash::getCashProductName(const std::string& _prodId) {
  for (const auto& c : Cash)
    if (c->ProductId == _prodId) return c->Name;
  return "";
}

std::vector<std::shared_ptr<CashData>> GameCash::getAllCash() {
  // Calling an empty std::function throws, so it is tested first; while no function is set, the
  // store counts as not ready and the list holds just the Wallet.
  bool storeReady = isStoreInitialized && isStoreInitialized();
  std::vector<std::shared_ptr<CashData>> out;
  for (const auto& c : Cash)
    if (storeReady || c->Cost == 0) out.push_back(c);
  return out;
}

void GameSpecialPacks::init() {
  SpecialPacks.clear();
  for (int id = 0; id < 1; ++id)
    specialPack(id, kSpecialPacks[id].name, kSpecialPacks[id].cost, kSpecialPacks[id].totalCash,
                kSpecialPacks[id].productId);
}

void GameSpecialPacks::specialPack(int _id, std::string _name, float _cost, int _totCash, std::string _productId) {
  SpecialPacks.push_back(
      std::make_shared<SpecialPackData>(_id, std::move(_name), _cost, _totCash, std::move(_productId)));
}

std::shared_ptr<SpecialPackData> GameSpecialPacks::getSpecialPack(int _id) {
  for (const auto& p : SpecialPacks)
    if (p->Id == _id) return p;
  return nullptr;
}

int GameSpecialPacks::getCashProductId(const std::string& _prodId) {
  for (const auto& p : SpecialPacks)
    if (p->ProductId == _prodId) return p->TotalCash;
  return 0;
}
