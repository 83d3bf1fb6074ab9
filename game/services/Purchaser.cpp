/*
 * Takes a purchase from a screen's request to the granted goods and the screen's answer. init asks
 * the store service for a controller, which OnInitialized keeps in static members; until then
 * BuyProductID answers with a failure. A started purchase comes back through ProcessPurchase,
 * which grants first and reports second, or through OnPurchaseFailed. Both report through
 * tellScreen, which relies on the slot filled before BuyProductID was called.
 */
#include "services/Purchaser.h"

#include "catalogues/GameCash.h"
#include "core/Game.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Prefs.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

using eng::Log;
namespace store = eng::store;

namespace {
// A new run sets the store up again: the controller of the last one is gone with it.
const bool kHooked = (eng::Engine::onReset([] { Purchaser::resetStore(); }, "game.Purchaser"), true);

// The price a product is listed at, from its catalogue row, in dollars; "" for a product of no row.
std::string listedPrice(const std::string& productId) {
  // The cash rows are searched before the special packs, and empty rows are skipped. The first row
  // with the product's id gives the price, so a Cost of 4.99 is listed as "$4.99".
  for (const auto& c : GameCash::Cash)
    if (c && c->ProductId == productId) return "$" + eng::num::formatFixed(c->Cost, 2);
  for (const auto& c : GameSpecialPacks::SpecialPacks)
    if (c && c->ProductId == productId) return "$" + eng::num::formatFixed(c->Cost, 2);
  return "";
}

// What a screen is told when its purchase cannot start.
const char* const kNotReady = "Purchasing Unavailable";
const char* const kNoProduct = "Product Unavailable";
}  // namespace

// The object must belong to a shared_ptr before InitializePurchasing runs, because that hands out
// weak_from_this. Setting up the store is left to a separate call of init.
std::shared_ptr<Purchaser> Purchaser::create() {
  std::shared_ptr<Purchaser> p(new Purchaser());
  Game::GamePurchaser = p;
  // The cash catalogue offers the paid packs only once the store is ready.
  GameCash::isStoreInitialized = [] { return Game::GamePurchaser && Game::GamePurchaser->IsInitialized(); };
  return p;
}

// Both pointers are static, so this takes the store away from the current Purchaser too:
// IsInitialized turns false and the next init sets the store up again.
void Purchaser::resetStore() {
  m_StoreController.reset();
  m_StoreExtensionProvider.reset();
}

void Purchaser::init() {
  Log::write("init purchaser --------------------------");
  State = "idle";
  InitError = "";
  // A controller already held is used as it is; only a missing one starts the set-up.
  if (!m_StoreController) InitializePurchasing();
}

void Purchaser::InitializePurchasing() {
  State = "initializing";
  if (IsInitialized()) return;
  std::vector<store::ProductDefinition> products;
  for (const std::string* id : {&Product_1, &Product_2, &Product_3, &Product_4})
    products.push_back({*id, store::ProductType::Consumable, listedPrice(*id)});
  // The service gets a weak pointer, so a set-up still under way does not by itself keep this
  // object alive.
  store::Service::Initialize(weak_from_this(), std::move(products));
}

bool Purchaser::IsInitialized() const { return m_StoreController && m_StoreExtensionProvider; }

// There is one key for the pack, so keeping a new one replaces the last. The flush comes before
// the purchase starts, so that the contents can still be read when the purchase completes later.
void Purchaser::keepSpecialPack(const SpecialPackContents& _contents) {
  eng::Prefs::setString(kSpecialPackKey, _contents.text());
  eng::Prefs::flush();
}

std::optional<SpecialPackContents> Purchaser::keptSpecialPack() {
  return SpecialPackContents::parse(eng::Prefs::getString(kSpecialPackKey));
}

// A purchase that cannot start is answered at once, so the screen never waits for a store that will not speak.
void Purchaser::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    Log::write("BuyProductID FAIL. Not initialized.");
    tellScreen(productId, false, kNotReady);
    return;
  }
  // An unknown id gives a null product, which is tested before its availability is read.
  const store::Product* product = m_StoreController->withID(productId);
  if (!product || !product->availableToPurchase) {
    Log::write("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    tellScreen(productId, false, kNoProduct);
    return;
  }
  Log::write("Purchasing product asychronously: '" + product->definition.id + "'");
  m_StoreController->InitiatePurchase(*product);
}

std::string Purchaser::getPriceString(const std::string& _id) const {
  if (!IsInitialized()) return "";
  const store::Product* product = m_StoreController->withID(_id);
  return product ? product->localizedPriceString : "";
}

// One controller fills both members, and IsInitialized needs both, so this is the moment from
// which purchases and price texts are available.
void Purchaser::OnInitialized(std::shared_ptr<store::Controller> controller) {
  m_StoreController = controller;
  m_StoreExtensionProvider = controller;
  State = "initialized";
}

void Purchaser::OnInitializeFailed(store::InitFailure reason) {
  Log::write(std::string("OnInitializeFailed InitializationFailureReason:") + store::toString(reason));
  State = "failed";
  InitError = store::toString(reason);
}

// remember clears the three slots before it fills one, so the first slot with a living screen is
// the only candidate. If that screen asked for "cash2" and the outcome is of "cash1", nobody is
// told. A destroyed screen's slot reads false and is passed over.
void Purchaser::tellScreen(const std::string& productId, bool success, const std::string& text) {
  for (ScreenSlot* slot : {&UICash, &UIShop, &UISpecialPack1}) {
    if (*slot) {
      if (slot->product == productId) (success ? slot->success : slot->failed)(text);
      return;
    }
  }
}

// The pack kept when its purchase started; without a readable one only the pack's cash comes.
void Purchaser::grantSpecialPack() {
  PlayerData* data = Game::API ? Game::API->Data.get() : nullptr;
  auto pack = keptSpecialPack();
  if (!pack) {
    Log::write("ProcessPurchase: no special pack kept for this purchase");
    return;
  }
  if (data) pack->grant(*data);
}

store::ProcessResult Purchaser::ProcessPurchase(const store::Product& product) {
  const std::string& id = product.definition.id;
  PlayerData* data = Game::API ? Game::API->Data.get() : nullptr;
  // insert reports false for an id already in the set, and the purchase is then completed without
  // a second grant or message. A product with an empty transaction id skips this test, since such
  // purchases could not be told apart.
  if (!product.transactionID.empty() && !granted_.insert(product.transactionID).second) {
    // Already granted: the store asks again only because it has not heard back.
    return store::ProcessResult::Complete;
  }
  // The table points at the ids themselves, which lets the loop recognise Product_4 by address and
  // look its cash up in the special packs instead of the cash catalogue.
  static const std::pair<const std::string*, const char*> kProducts[] = {{&Product_1, "You have purchased product 1!"},
                                                                         {&Product_2, "You have purchased product 2!"},
                                                                         {&Product_3, "You have purchased product 3!"},
                                                                         {&Product_4, "You have purchased product 4!"}};
  // -1 stands for no matching product. An amount of 0 is still a recognised purchase and goes on
  // to the grants and the success message.
  int amount = -1;
  for (const auto& [pid, line] : kProducts) {
    if (id != *pid) continue;
    Log::write(line);
    amount = pid == &Product_4 ? GameSpecialPacks::getCashProductId(id) : GameCash::getCashProductId(id);
    break;
  }
  if (amount < 0) {
    Log::write("ProcessPurchase: FAIL. Unrecognized product: '" + id + "'");
    if (data) data->addCash(0);
    tellScreen(id, false, kNoProduct);
    return store::ProcessResult::Complete;
  }
  if (data) data->addCash(amount);
  // The pack's contents come on top of the cash added above. The screen is told last, so its
  // handler finds the profile already changed.
  if (id == Product_4) grantSpecialPack();
  tellScreen(id, true, GameCash::getCashProductName(id));
  return store::ProcessResult::Complete;
}

void Purchaser::OnPurchaseFailed(const store::Product& product, store::PurchaseFailure reason) {
  Log::write("OnPurchaseFailed: FAIL. Product: '" + product.storeSpecificId +
             "', PurchaseFailureReason: " + store::toString(reason));
  using F = store::PurchaseFailure;
  static const std::pair<F, const char*> kTexts[] = {{F::PurchasingUnavailable, "Purchasing Unavailable"},
                                                     {F::ExistingPurchasePending, "Existing Purchase Pending"},
                                                     {F::ProductUnavailable, "Product Unavailable"},
                                                     {F::SignatureInvalid, "Signature Invalid"},
                                                     {F::UserCancelled, "User Cancelled"},
                                                     {F::PaymentDeclined, "Payment Declined"},
                                                     {F::Unknown, "Unknown Error"}};
  // A reason that is not in the table leaves the text empty, and the screen still hears of the
  // failure. The screen is found by definition.id, the id its slot remembers, while the log names
  // the store's own id.
  std::string text;
  for (const auto& [r, t] : kTexts)
    if (r == reason) text = t;
  tellScreen(product.definition.id, false, text);
}
