#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One cash pack of the cash store; Cost 0 marks the free pack.
struct CashData {
  int Id = 0;
  std::string Name;
  float Cost = 0;
  int TotalCash = 0;
  std::string ProductId;

  CashData(int _id, std::string _name, float _cost, int _totalCash, std::string _productId)
      : Id(_id), Name(std::move(_name)), Cost(_cost), TotalCash(_totalCash), ProductId(std::move(_productId)) {}
};

// The special offer pack, with the fields of a cash pack.
struct SpecialPackData : CashData {
  using CashData::CashData;
};

class GameCash {
 public:
  static inline std::vector<std::shared_ptr<CashData>> Cash;
  // Whether the in-app purchase service is ready; the purchase controller sets it. Until then only the
  // free pack is offered.
  static inline std::function<bool()> isStoreInitialized;

  static void init();
  static void cash(int _id, std::string _name, float _cost, int _totCash, std::string _productId);
  static std::shared_ptr<CashData> getCash(int _id);
  // The cash that the pack with that product id grants (despite the name), 0 when none.
  static int getCashProductId(const std::string& _prodId);
  static std::string getCashProductName(const std::string& _prodId);
  static std::vector<std::shared_ptr<CashData>> getAllCash();
  static int getTotalCashNumber() { return static_cast<int>(Cash.size()); }
};

class GameSpecialPacks {
 public:
  static inline std::vector<std::shared_ptr<SpecialPackData>> SpecialPacks;

  static void init();
  static void specialPack(int _id, std::string _name, float _cost, int _totCash, std::string _productId);
  static std::shared_ptr<SpecialPackData> getSpecialPack(int _id);
  static int getCashProductId(const std::string& _prodId);
};
