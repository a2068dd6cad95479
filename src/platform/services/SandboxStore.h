#pragma once
// The desktop's purchase service: a sandbox store that asks the player to confirm each
// purchase in its own overlay ("Buy 10,000 tokens for $0.99?"), keeps a ledger of every
// transaction in SQLite in the data directory, and behaves like a real store: a paid
// purchase stays "paid" until the game says it is processed, and is handed over again at
// every initialisation until then. No money moves; prices are the sandbox's own.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/services/Overlay.h"
#include "platform/services/PurchaseService.h"

struct sqlite3;

namespace brim {

class Engine;
class GameObject;

class SandboxStore : public PurchaseService, public StoreController {
 public:
  struct CatalogueEntry {
    std::string id;
    std::string title;  // "10,000 tokens"
    std::string price;  // "$0.99"
  };
  // `ledgerPath` is the SQLite file (":memory:" for a ledger that ends with the run).
  SandboxStore(Engine& engine, std::string ledgerPath);
  ~SandboxStore() override;

  void Initialize(StoreListener* listener, const Object* owner, std::vector<ProductDefinition> products) override;
  void Poll(double unscaledNow) override;
  void InitiatePurchase(const std::string& productId) override;
  std::string PriceOf(const std::string& productId) const override;

  // The overlay's two answers (its buttons call these).
  void ConfirmBuy();
  void ConfirmCancel();
  GameObject* overlay() const { return overlay_.get(); }
  // Transactions in the ledger that are paid and not yet processed.
  std::vector<Product> Unfinished() const;
  int CountInLedger(const std::string& state) const;
  const std::vector<CatalogueEntry>& catalogue() const { return catalogue_; }

  // Reads the sandbox's product list; on failure `why` names the file and the fault.
  static bool ReadCatalogue(const std::string& path, std::vector<CatalogueEntry>& out, std::string& why);

  static constexpr const char* kOverlayResource = "SandboxStore";
  static constexpr const char* kCatalogueFile = "services/sandbox_store.json";

 private:
  struct Outcome {
    enum class Kind { InitOk, InitFailed, Deliver, Failed, FailedDescribed } kind;
    InitializationFailureReason initReason{};
    std::optional<std::string> message;
    Product product;
    PurchaseFailureReason reason{};
  };
  bool OpenLedger(std::string& why);
  bool LoadCatalogue(std::string& why);
  const CatalogueEntry* Find(const std::string& id) const;
  bool Defined(const std::string& id) const;
  bool ListenerAlive() const { return listener_ && owner_ && owner_->alive; }
  void CloseOverlay();
  void Deliver(const Product& p);

  Engine& engine_;
  std::string ledgerPath_;
  sqlite3* db_ = nullptr;
  std::vector<CatalogueEntry> catalogue_;
  StoreListener* listener_ = nullptr;
  std::shared_ptr<LifeToken> owner_;
  std::vector<ProductDefinition> products_;
  bool initialized_ = false;
  std::vector<Outcome> outbox_;
  Ref<GameObject> overlay_;
  std::string overlayProduct_;
  long serial_ = 0;
};

}  // namespace brim
