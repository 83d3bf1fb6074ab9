/*
 * Plays an in-app purchase store whose answers come from a queue of delayed callbacks.
 * Initialize() and InitiatePurchase() only queue work through later(); pump() counts the frames
 * down and runs each callback, which reads the chosen Behaviour and calls the listener. All of it
 * shares one State, where confirmed transaction ids decide whether a purchase may be delivered
 * again.
 */
#include "engine/store/PurchaseService.h"

#include <algorithm>
#include <deque>

#include "engine/scene/World.h"

namespace eng::store {
namespace {
struct Pending {
  int frames;
  std::function<void()> fn;
};
struct State {
  Behaviour behaviour;
  // Weak, so the store does not keep the game's listener alive; once it is gone, answers are
  // dropped.
  std::weak_ptr<Listener> listener;
  std::shared_ptr<Controller> controller;
  std::set<std::string> unavailable;
  std::set<std::string> confirmed;  // consumed transactions are never delivered again
  std::vector<std::string> delivered;
  std::deque<Pending> queue;
  long nextTransaction = 1;
  bool hooked = false;
};
State& st() {
  static State s;
  return s;
}

void pump() {
  size_t n = st().queue.size();
  // The count is fixed up front, so entries put back or added by a callback wait for the next
  // frame. The empty check covers a callback that resets the service.
  for (size_t i = 0; i < n && !st().queue.empty(); ++i) {
    Pending p = std::move(st().queue.front());
    st().queue.pop_front();
    // An entry queued with 3 goes back at 2 and at 1, and runs on the third pump.
    if (--p.frames > 0) {
      st().queue.push_back(std::move(p));
      continue;
    }
    p.fn();
  }
}

void later(std::function<void()> fn) {
  State& s = st();
  if (!s.hooked) {
    s.hooked = true;
    Engine::addFrameStep(Engine::BeforeHooks, 40, pump, "store.purchases");
    Engine::onReset([] { Service::reset(); }, "store.purchases");
  }
  // The delay is fixed here, while the rest of the Behaviour is read when the answer runs.
  s.queue.push_back({std::max(1, s.behaviour.framesToAnswer), std::move(fn)});
}

void deliver(Product p) {
  State& s = st();
  auto l = s.listener.lock();
  if (!l || s.confirmed.count(p.transactionID)) return;
  s.delivered.push_back(p.transactionID);
  // A Pending result leaves the id unconfirmed, so a further delivery of it reaches the listener
  // again.
  if (l->ProcessPurchase(p) == ProcessResult::Complete) s.confirmed.insert(p.transactionID);
}
}  // namespace

const char* toString(InitFailure f) {
  switch (f) {
    case InitFailure::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case InitFailure::NoProductsAvailable:
      return "NoProductsAvailable";
    case InitFailure::AppNotKnown:
      return "AppNotKnown";
  }
  // Reached only by a value outside the enum.
  return "";
}

const char* toString(PurchaseFailure f) {
  switch (f) {
    case PurchaseFailure::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailure::ExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailure::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailure::SignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailure::UserCancelled:
      return "UserCancelled";
    case PurchaseFailure::PaymentDeclined:
      return "PaymentDeclined";
    case PurchaseFailure::DuplicateTransaction:
      return "DuplicateTransaction";
    case PurchaseFailure::Unknown:
      return "Unknown";
  }
  return "";
}

// The pointer leads into this controller's list, so it is valid only while the controller lives.
const Product* Controller::withID(const std::string& id) const {
  for (const auto& p : products_)
    if (p.definition.id == id) return &p;
  return nullptr;
}

void Controller::InitiatePurchase(const Product& product) {
  Product p = product;
  // Taken at the call, so a purchase that later fails uses up a number too.
  p.transactionID = "T" + std::to_string(st().nextTransaction++);
  later([p] {
    State& s = st();
    if (!s.behaviour.failNext.empty()) {
      PurchaseFailure reason = s.behaviour.failNext.front();
      // Each listed reason fails one purchase: with a single UserCancelled, the next purchase
      // fails and the one after it goes through.
      s.behaviour.failNext.erase(s.behaviour.failNext.begin());
      if (auto l = s.listener.lock()) l->OnPurchaseFailed(p, reason);
      return;
    }
    deliver(p);
    // Reaches the listener only if the first delivery returned Pending; after Complete, deliver()
    // stops it.
    if (s.behaviour.deliverTwice) deliver(p);
    if (s.behaviour.confirmationLost) {
      // Forgetting the id lets even a completed purchase through again, so "T1" is then listed
      // twice as delivered.
      s.confirmed.erase(p.transactionID);
      deliver(p);
    }
  });
}

void Service::Initialize(std::weak_ptr<Listener> listener, std::vector<ProductDefinition> products) {
  st().listener = std::move(listener);
  later([products] {
    State& s = st();
    auto l = s.listener.lock();
    if (!l) return;
    if (!s.behaviour.initSucceeds) {
      l->OnInitializeFailed(s.behaviour.initFailure);
      return;
    }
    auto c = std::make_shared<Controller>();
    for (const auto& d : products) {
      Product p;
      p.definition = d;
      p.storeSpecificId = "desktop." + d.id;
      p.availableToPurchase = !s.unavailable.count(d.id);
      p.localizedPriceString = d.listedPrice.empty() ? "$0.99" : d.listedPrice;
      // Overrides both the listed price and the default; with several entries for one id the last
      // wins.
      for (const auto& [id, price] : s.behaviour.prices)
        if (id == d.id) p.localizedPriceString = price;
      c->products_.push_back(p);
    }
    s.controller = c;
    l->OnInitialized(c);
  });
}

Behaviour& Service::behaviour() { return st().behaviour; }
void Service::setUnavailable(const std::string& id, bool unavailable) {
  if (unavailable)
    st().unavailable.insert(id);
  else
    st().unavailable.erase(id);
}
const std::vector<std::string>& Service::deliveredTransactions() { return st().delivered; }
void Service::reset() {
  // Clears `hooked` as well, so the next request registers the frame step again.
  st() = State{};
  Engine::removeFrameStep("store.purchases");
}

}  // namespace eng::store
