#pragma once
// In-app purchases of consumable products. The game registers its products, is told when
// the store is ready (or why not), starts purchases through the store controller, and is
// handed every paid purchase until it answers that processing is complete. A purchase whose
// processing was not completed is handed over again at the next initialisation.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

enum class ProductType { Consumable, NonConsumable, Subscription };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
// Numbered as the reason codes the shop explains to the player.
enum class PurchaseFailureReason {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};
enum class PurchaseProcessingResult { Complete, Pending };

const char* ReasonName(InitializationFailureReason r);
const char* ReasonName(PurchaseFailureReason r);

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

struct Product {
  std::string id;
  std::string transactionID;
};

struct PurchaseEvent {
  Product purchasedProduct;
};

struct PurchaseFailureDescription {
  std::string productId;
  PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  std::string message;
};

class StoreController {
 public:
  virtual ~StoreController() = default;
  virtual void InitiatePurchase(const std::string& productId) = 0;
  // The store's own price text for a product ("$0.99"); empty when it has none.
  virtual std::string PriceOf(const std::string& productId) const {
    (void)productId;
    return {};
  }
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(StoreController* controller) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason, const std::optional<std::string>& message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
  virtual void OnPurchaseFailed(const Product& product, const PurchaseFailureDescription& description) = 0;
};

class PurchaseService {
 public:
  virtual ~PurchaseService() = default;
  // `owner` bounds the listener's life: once it is destroyed nothing more is delivered to it.
  // Initialising again (a new listener) replaces the old one.
  virtual void Initialize(StoreListener* listener, const Object* owner, std::vector<ProductDefinition> products) = 0;
  // Main thread, start of a frame: delivers what the store has to report.
  virtual void Poll(double unscaledNow) = 0;
};

// Scriptable store for tests and `--services test`: purchases are paid at once; failures and
// pending answers can be scripted; completions are recorded.
class TestPurchaseService : public PurchaseService, public StoreController {
 public:
  std::optional<InitializationFailureReason> failInit;
  std::optional<std::string> failInitMessage;
  std::optional<PurchaseFailureReason> failNextPurchase;
  std::vector<std::string> completed;      // transactions the game completed
  std::vector<std::string> purchasesAsked;  // product ids passed to InitiatePurchase
  std::vector<Product> unfinished;          // handed over again at the next initialisation
  std::map<std::string, std::string> prices;  // product id -> price text

  void Initialize(StoreListener* listener, const Object* owner, std::vector<ProductDefinition> products) override;
  void Poll(double unscaledNow) override;
  void InitiatePurchase(const std::string& productId) override;
  std::string PriceOf(const std::string& productId) const override {
    auto it = prices.find(productId);
    return it == prices.end() ? std::string() : it->second;
  }
  bool initialized() const { return initialized_; }

 private:
  bool Alive() const { return listener_ && owner_ && owner_->alive; }
  void Deliver(const Product& p);
  StoreListener* listener_ = nullptr;
  std::shared_ptr<LifeToken> owner_;
  std::vector<ProductDefinition> products_;
  bool initPending_ = false;
  bool initialized_ = false;
  std::vector<Product> paid_;
  std::vector<std::string> failures_;
  int serial_ = 0;
};

}  // namespace brim
