/*
 * Names the failure reasons and plays a store held in memory. Initialize and InitiatePurchase just
 * note what was asked; Poll later reports it to the listener, initialisation first, then paid
 * purchases, then failures. A purchase answered with Pending stays in unfinished until an
 * initialisation succeeds again.
 */
#include "platform/services/PurchaseService.h"

namespace brim {

const char* ReasonName(InitializationFailureReason r) {
  switch (r) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown";
}

const char* ReasonName(PurchaseFailureReason r) {
  switch (r) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

void TestPurchaseService::Initialize(StoreListener* listener, const Object* owner, std::vector<ProductDefinition> products) {
  listener_ = listener;
  // A null owner leaves Alive() false, so Poll then delivers nothing.
  owner_ = owner ? owner->life() : nullptr;
  products_ = std::move(products);
  initialized_ = false;
  initPending_ = true;
}

void TestPurchaseService::Deliver(const Product& p) {
  if (listener_->ProcessPurchase({p}) == PurchaseProcessingResult::Complete)
    completed.push_back(p.transactionID);
  else
    unfinished.push_back(p);
}

void TestPurchaseService::Poll(double) {
  if (!Alive()) return;
  if (initPending_) {
    initPending_ = false;
    if (failInit) {
      listener_->OnInitializeFailed(*failInit, failInitMessage);
      return;
    }
    initialized_ = true;
    listener_->OnInitialized(this);
    // Deliver puts a Pending purchase back into unfinished, so the loop runs over a moved-out
    // list; the clear makes the moved-from vector surely empty.
    auto again = std::move(unfinished);
    unfinished.clear();
    for (auto& p : again) Deliver(p);
  }
  // A purchase started while this list is delivered lands in the emptied paid_ and waits for the
  // next Poll.
  auto paid = std::move(paid_);
  paid_.clear();
  for (auto& p : paid) Deliver(p);
  auto failed = std::move(failures_);
  failures_.clear();
  for (auto& id : failed) listener_->OnPurchaseFailed(Product{id, ""}, *failNextPurchase);
  if (!failed.empty()) failNextPurchase.reset();
}

void TestPurchaseService::InitiatePurchase(const std::string& productId) {
  purchasesAsked.push_back(productId);
  if (failNextPurchase) {
    failures_.push_back(productId);
    return;
  }
  // The first paid purchase gets "test-1", the next "test-2"; a scripted failure uses up no
  // number.
  paid_.push_back({productId, "test-" + std::to_string(++serial_)});
}

}  // namespace brim
