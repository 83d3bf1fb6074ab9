#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The desktop stand-in for a phone's in-app purchase store: consumable products, an asynchronous set-up with
// a listener, purchases with a transaction id each, and results delivered on the main thread in a later
// frame. Tests (and a desktop player) choose what the "store" answers.
namespace store {

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
const char* toString(InitFailure f);

enum class PurchaseFailure {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
const char* toString(PurchaseFailure f);

enum class ProcessResult { Complete, Pending };

struct ProductDefinition {
  ProductDefinition() = default;
  ProductDefinition(std::string _id, ProductType _type = ProductType::Consumable, std::string _listedPrice = "")
      : id(std::move(_id)), type(_type), listedPrice(std::move(_listedPrice)) {}
  std::string id;
  ProductType type = ProductType::Consumable;
  // The price the product is listed at in the store ("" gives a default "$0.99").
  std::string listedPrice;
};

struct Product {
  ProductDefinition definition;
  std::string storeSpecificId;
  bool availableToPurchase = true;
  std::string localizedPriceString;
  std::string transactionID;  // of the purchase being delivered
};

class Controller;

// What the game implements to hear from the store.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnInitialized(std::shared_ptr<Controller> controller) = 0;
  virtual void OnInitializeFailed(InitFailure reason) = 0;
  virtual ProcessResult ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailure reason) = 0;
};

// The store's controller, handed over when the set-up is done.
class Controller {
 public:
  // The product with this id, or null.
  const Product* withID(const std::string& id) const;
  void InitiatePurchase(const Product& product);
  const std::vector<Product>& all() const { return products_; }

 private:
  friend class Service;
  std::vector<Product> products_;
};

// What the stand-in store does next; tests set it, the default approves everything.
struct Behaviour {
  bool initSucceeds = true;
  InitFailure initFailure = InitFailure::PurchasingUnavailable;
  // Empty: purchases succeed. Otherwise every purchase fails with this reason.
  std::vector<PurchaseFailure> failNext;
  // Deliver a successful purchase twice (as a store may after a crash before it was confirmed).
  bool deliverTwice = false;
  // The game's confirmation of a delivered purchase goes missing, so the store delivers it once more.
  bool confirmationLost = false;
  // Prices shown for the products, by id, in place of their listed prices.
  std::vector<std::pair<std::string, std::string>> prices;
  int framesToAnswer = 1;
};

class Service {
 public:
  // Starts the set-up; the listener hears the outcome in a later frame.
  static void Initialize(std::weak_ptr<Listener> listener, std::vector<ProductDefinition> products);
  static Behaviour& behaviour();
  // Products unavailable in this store (they exist but cannot be bought).
  static void setUnavailable(const std::string& id, bool unavailable);
  // Transactions delivered so far, for tests.
  static const std::vector<std::string>& deliveredTransactions();
  static void reset();
};

}  // namespace store
}  // namespace eng
