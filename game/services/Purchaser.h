#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/store/PurchaseService.h"
#include "services/SpecialPackContents.h"

// The purchase controller: sets up the store with the game's four consumable products, starts purchases for
// the screens, grants what a completed purchase brings (the cash, and the special pack's contents, kept on the
// device since its purchase started) and tells the screen that started it how it ended. A purchase that cannot
// start is a failure told to the screen as well.
class Purchaser : public eng::store::Listener, public std::enable_shared_from_this<Purchaser> {
 public:
  static inline std::shared_ptr<eng::store::Controller> m_StoreController;
  // The store's extensions; the desktop store has none beyond its controller.
  static inline std::shared_ptr<eng::store::Controller> m_StoreExtensionProvider;
  static inline const std::string Product_1 = "cash1";
  static inline const std::string Product_2 = "cash2";
  static inline const std::string Product_3 = "cash3";
  static inline const std::string Product_4 = "specialpack1";

  // Makes the controller and registers it as Game::GamePurchaser.
  static std::shared_ptr<Purchaser> create();

  std::string State = "idle";
  std::string InitError;

  // The screen that started the last purchase: a handle that reads empty once the screen is destroyed, the
  // product it asked for (only that product's outcome is its answer), and how to tell it the outcome.
  struct ScreenSlot {
    eng::Ref<eng::Component> screen;
    std::string product;
    std::function<void(const std::string&)> success;
    std::function<void(const std::string&)> failed;
    explicit operator bool() const { return static_cast<bool>(screen); }
  };
  ScreenSlot UICash, UIShop, UISpecialPack1;

  void init();
  void InitializePurchasing();
  bool IsInitialized() const;

  template <class Screen>
  void BuyProductFromUICash(const std::string& productId, eng::Ref<Screen> _uicash) {
    remember(UICash, productId, _uicash, [](Screen& s, const std::string& n) { s.successfullPurchase(n); });
    BuyProductID(productId);
  }
  template <class Screen>
  void BuyProductFromUIShop(const std::string& productId, eng::Ref<Screen> _uishop) {
    remember(UIShop, productId, _uishop, [](Screen& s, const std::string& n) { s.successfullPurchase(n); });
    BuyProductID(productId);
  }
  // What the pack holds is kept before the purchase starts.
  template <class Screen>
  void BuyProductFromUISpecialPack1(const std::string& productId, eng::Ref<Screen> _uispecialPack,
                                    const SpecialPackContents& _contents) {
    keepSpecialPack(_contents);
    remember(UISpecialPack1, productId, _uispecialPack, [](Screen& s, const std::string&) { s.successfullPurchase(); });
    BuyProductID(productId);
  }
  void BuyProductID(const std::string& productId);
  std::string getPriceString(const std::string& _id) const;

  // The store's listener.
  void OnInitialized(std::shared_ptr<eng::store::Controller> controller) override;
  void OnInitializeFailed(eng::store::InitFailure reason) override;
  eng::store::ProcessResult ProcessPurchase(const eng::store::Product& product) override;
  void OnPurchaseFailed(const eng::store::Product& product, eng::store::PurchaseFailure reason) override;

  // Forgets the store's controller (a new run, or a test).
  static void resetStore();

  // The special pack kept on the device for its purchase, under this key; nothing when none is readable.
  static inline const std::string kSpecialPackKey = "purchase-special-pack";
  static void keepSpecialPack(const SpecialPackContents& _contents);
  static std::optional<SpecialPackContents> keptSpecialPack();

 private:
  Purchaser() = default;
  template <class Screen, class Success>
  void remember(ScreenSlot& slot, const std::string& productId, eng::Ref<Screen> s, Success success) {
    UICash = UIShop = UISpecialPack1 = ScreenSlot{};
    slot.screen = s;
    slot.product = productId;
    slot.success = [s, success](const std::string& n) {
      if (Screen* p = s.get()) success(*p, n);
    };
    slot.failed = [s](const std::string& text) {
      if (Screen* p = s.get()) p->purchaseFailed(text);
    };
  }
  // Tells the remembered screen when the outcome is of the product it asked for.
  void tellScreen(const std::string& productId, bool success, const std::string& text);
  void grantSpecialPack();
  // Transactions already granted in this run: a purchase the store delivers twice pays once.
  std::set<std::string> granted_;
};
