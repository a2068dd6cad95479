#pragma once
// Sells the five token packs through the platform's purchase service: registers them as
// consumables, starts purchases, and credits the tokens when the store hands over a paid
// purchase. Every outcome is told to the player in the message pop-up.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/PurchaseService.h"

namespace brim {

class Prefs;
class PopUpController;

class IAPManager : public Component, public StoreListener {
  BRIM_COMPONENT(IAPManager)

 public:
  // Given by the purchase service once initialisation succeeded; it outlives this component.
  StoreController* m_StoreController = nullptr;
  Ref<PopUpController> popUpController;
  std::string TOKENS_PACK_1 = "CoinsPack1";
  std::string TOKENS_PACK_2 = "CoinsPack2";
  std::string TOKENS_PACK_3 = "CoinsPack3";
  std::string TOKENS_PACK_4 = "CoinsPack4";
  std::string TOKENS_PACK_5 = "CoinsPack5";

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;

  void BuyCoinsPack(int packId);
  // "" for a pack id outside 0..4.
  std::string GetProductIdForPack(int packId) const;
  // The store's price text of a pack; empty until the store is ready or when it has none.
  std::string PriceOfPack(int packId) const;
  // -1 for a product not in the table.
  int GetPackIdFromProductId(const std::string& productId) const;
  // 0 for a pack id outside 0..4.
  static int GetTokensForPack(int packId);
  // 300000 -> "300,000": whole number with English digit grouping.
  static std::string FormatGrouped(long long value);
  // The text the player reads for a purchase failure's reason code.
  static const char* ReasonText(int reasonCode);

  // Whether the profile already holds the tokens of this store transaction; recording one
  // keeps the newest kGrantedKept.
  static bool AlreadyGranted(const Prefs& prefs, const std::string& transactionId);
  static void RecordGranted(Prefs& prefs, const std::string& transactionId);
  static constexpr size_t kGrantedKept = 64;

  // The purchase service's listener.
  void OnInitialized(StoreController* controller) override;
  void OnInitializeFailed(InitializationFailureReason reason, const std::optional<std::string>& message) override;
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override;
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override;
  void OnPurchaseFailed(const Product& product, const PurchaseFailureDescription& description) override;

 private:
  void Show(const std::string& message, const std::string& title, bool success = false);
};

}  // namespace brim
