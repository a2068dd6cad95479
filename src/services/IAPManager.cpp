/*
 * Turns store callbacks into wallet changes and pop-ups. Start hands this object to the purchase
 * service as its listener, together with the product ids; OnInitialized later supplies the
 * controller, and until then BuyCoinsPack can only answer with an error. A purchase begun there
 * comes back through ProcessPurchase or an OnPurchaseFailed overload, not as a return value. The
 * pack index 0 to 4 ties product ids and token amounts together, while a list of transaction ids
 * in the prefs decides whether a delivery still has to be paid out.
 */
#include "services/IAPManager.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/services/Services.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
// Indexed by pack id, so the order must follow the cases of GetProductIdForPack: pack 2 is
// TOKENS_PACK_3 and pays 50000.
constexpr int kTokens[] = {10000, 30000, 50000, 100000, 300000};
constexpr const char* kCouldNotComplete = "Your purchase could not be completed. ";
constexpr const char* kTryLater = "Please try again later.";
constexpr const char* kStoreErrorTitle = "Store Error";
constexpr const char* kStoreErrorText = "Failed to initialize the store. Please try again later.";
}  // namespace

void IAPManager::Describe(Fields& f) {
  f.Field("popUpController", popUpController);
  f.Field("TOKENS_PACK_1", TOKENS_PACK_1);
  f.Field("TOKENS_PACK_2", TOKENS_PACK_2);
  f.Field("TOKENS_PACK_3", TOKENS_PACK_3);
  f.Field("TOKENS_PACK_4", TOKENS_PACK_4);
  f.Field("TOKENS_PACK_5", TOKENS_PACK_5);
}

void IAPManager::Methods(MethodTable& m) { m.AddInt("BuyCoinsPack", [this](int id) { BuyCoinsPack(id); }); }

void IAPManager::Start() {
  if (!popUpController) Log::Error("PopUpController reference is missing in IAPManager!");
  std::vector<ProductDefinition> products;
  // The count of five also stands in GetPackIdFromProductId and GetTokensForPack; another pack
  // needs all of them changed, plus a case in GetProductIdForPack and an amount in kTokens.
  for (int i = 0; i < 5; ++i) products.push_back({GetProductIdForPack(i), ProductType::Consumable});
  engine().System<Services>().purchases().Initialize(this, this, std::move(products));
}

std::string IAPManager::PriceOfPack(int packId) const {
  const std::string id = GetProductIdForPack(packId);
  return m_StoreController && !id.empty() ? m_StoreController->PriceOf(id) : std::string();
}

std::string IAPManager::GetProductIdForPack(int packId) const {
  switch (packId) {
    case 0: return TOKENS_PACK_1;
    case 1: return TOKENS_PACK_2;
    case 2: return TOKENS_PACK_3;
    case 3: return TOKENS_PACK_4;
    case 4: return TOKENS_PACK_5;
    default: return "";
  }
}

int IAPManager::GetPackIdFromProductId(const std::string& productId) const {
  // Ids must match exactly. If two packs carried the same id, the lower index would win and its
  // amount would be paid.
  for (int i = 0; i < 5; ++i)
    if (productId == GetProductIdForPack(i)) return i;
  return -1;
}

int IAPManager::GetTokensForPack(int packId) { return packId >= 0 && packId < 5 ? kTokens[packId] : 0; }

std::string IAPManager::FormatGrouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to write, this one included, are a multiple of three:
    // for 30000 that is at i = 2, where 5 - 2 = 3, giving "30,000". Testing i keeps 300000 from
    // starting with a comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

const char* IAPManager::ReasonText(int reasonCode) {
  // The codes are the numeric values of PurchaseFailureReason, cast in OnPurchaseFailed, so these
  // cases depend on the order of that enum. Each text is a full sentence because it follows
  // kCouldNotComplete.
  switch (reasonCode) {
    case 0: return "Purchasing is currently unavailable.";
    case 1: return "You have a pending purchase. Please try again later.";
    case 2: return "This token pack is currently unavailable.";
    case 3: return "There was an error verifying your purchase.";
    case 4: return "Purchase was cancelled.";
    case 5: return "Payment was declined.";
    case 6: return "This purchase has already been processed.";
    default: return kTryLater;
  }
}

void IAPManager::Show(const std::string& message, const std::string& title, bool success) {
  // Without a pop-up controller the message is dropped, but the purchase handling around it goes
  // on unchanged.
  if (popUpController)
    popUpController->ShowPopUp(message, title, success ? PopUpController::Tone::Success : PopUpController::Tone::Error);
}

void IAPManager::BuyCoinsPack(int packId) {
  // Checked first, so a player who is offline reads about the connection even when the pack id is
  // invalid or the store is not ready.
  if (!engine().System<Services>().reachability().reachable()) {
    Show("Please check your internet connection and try again.", "No Internet Connection");
    return;
  }
  const std::string productId = GetProductIdForPack(packId);
  if (productId.empty()) {
    Log::Error("Invalid pack ID: {}", packId);
    Show("The selected token pack is not available.", "Invalid Pack");
    return;
  }
  if (!m_StoreController) {
    // Asked before the store is ready (or after it failed to start): say so rather than
    // let the tap go nowhere.
    Show(kStoreErrorText, kStoreErrorTitle);
    return;
  }
  // Nothing is credited at this point; the tokens are added only when the store delivers the
  // purchase to ProcessPurchase.
  m_StoreController->InitiatePurchase(productId);
}

void IAPManager::OnInitialized(StoreController* controller) {
  Log::Info("In-App Purchasing successfully initialized");
  // A non-null controller is the ready sign that BuyCoinsPack and PriceOfPack test.
  m_StoreController = controller;
}

// The controller pointer is not touched here, so if it was never set, later taps on a pack get the
// same store error from BuyCoinsPack.
void IAPManager::OnInitializeFailed(InitializationFailureReason reason, const std::optional<std::string>& message) {
  std::string line = std::string("Purchasing failed to initialize. Reason: ") + ReasonName(reason) + ".";
  if (message) line += " More details: " + *message;
  Log::Info(line);
  Show(kStoreErrorText, kStoreErrorTitle);
}

bool IAPManager::AlreadyGranted(const Prefs& prefs, const std::string& transactionId) {
  // A purchase without an id is never taken as already granted, and RecordGranted stores nothing
  // for it.
  if (transactionId.empty()) return false;
  const std::string granted = prefs.GetString(PrefKeys::PrefGrantedPurchases, "");
  size_t start = 0;
  while (start <= granted.size()) {
    size_t end = granted.find('\n', start);
    if (end == std::string::npos) end = granted.size();
    // Compares whole entries between newlines, so a shared beginning is not a match: "A1" against
    // a list of "A12" and "A3" fails on both. After the last entry, start becomes size + 1 and the
    // loop ends.
    if (granted.compare(start, end - start, transactionId) == 0) return true;
    start = end + 1;
  }
  return false;
}

void IAPManager::RecordGranted(Prefs& prefs, const std::string& transactionId) {
  if (transactionId.empty()) return;
  std::vector<std::string> ids;
  const std::string granted = prefs.GetString(PrefKeys::PrefGrantedPurchases, "");
  size_t start = 0;
  while (start < granted.size()) {
    size_t end = granted.find('\n', start);
    if (end == std::string::npos) end = granted.size();
    // Empty entries are left out, so stray newlines disappear when the list is written back.
    if (end > start) ids.push_back(granted.substr(start, end - start));
    start = end + 1;
  }
  // Added at the end, which keeps the list ordered from oldest to newest; trimming from the front
  // relies on that. With 65 ids and 64 kept, just the first is erased.
  ids.push_back(transactionId);
  // A store hands a purchase over again only until it is told it is complete, which is the
  // next thing after this save; the newest few are all it can still send.
  if (ids.size() > kGrantedKept) ids.erase(ids.begin(), ids.end() - static_cast<long>(kGrantedKept));
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : "\n") + id;
  prefs.SetString(PrefKeys::PrefGrantedPurchases, out);
}

PurchaseProcessingResult IAPManager::ProcessPurchase(const PurchaseEvent& e) {
  const std::string& productId = e.purchasedProduct.id;
  const std::string& transactionId = e.purchasedProduct.transactionID;
  const int packId = GetPackIdFromProductId(productId);
  // A product that matches no pack skips the whole grant, credits nothing and is still answered
  // with Complete.
  if (packId >= 0) {
    const int tokens = GetTokensForPack(packId);
    Prefs& prefs = engine().prefs();
    if (AlreadyGranted(prefs, transactionId)) {
      // The tokens were saved but the game stopped before the store heard back: the store
      // is only told now, and the player is not paid twice.
      Log::Info("Purchase {} of {} is already in the profile; completing it without granting again", transactionId,
                productId);
      return PurchaseProcessingResult::Complete;
    }
    // The tokens and the mark that they were granted are saved in one commit: a crash either
    // keeps both or neither, so the store's next hand-over grants them exactly once.
    Wallet& wallet = Wallet::Of(engine());
    // Opened before the wallet and the id list change, so that one Commit covers both; a change
    // moved above this line would fall outside it.
    Prefs::Transaction grant(prefs);
    wallet.Add(0, tokens);
    RecordGranted(prefs, transactionId);
    if (!grant.Commit()) {
      // Undone in the profile; whoever shows the amounts hears them as stored again.
      wallet.changed.Invoke();
      Log::Error("The tokens of purchase {} ({}) could not be saved; it stays pending for the next start", transactionId,
                 productId);
      Show("Your " + FormatGrouped(tokens) +
               " tokens are paid for, but your profile could not be saved. They will be added the next time the "
               "game starts and can save.",
           "Purchase Pending");
      // Pending keeps the purchase open at the store. As the id was not saved either,
      // AlreadyGranted lets the repeated delivery through to be paid.
      return PurchaseProcessingResult::Pending;
    }
    // Reached only after a successful commit, so the player is not told of tokens that were not
    // saved.
    Show("Successfully purchased " + FormatGrouped(tokens) + " tokens!", "Purchase Successful", true);
  }
  Log::Info("Purchase Complete - Product: {}", productId);
  return PurchaseProcessingResult::Complete;
}

void IAPManager::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) {
  const int code = static_cast<int>(reason);
  Log::Info("Purchase failed - Product: '{}', Failure reason code: {}", product.id, code);
  Show(std::string(kCouldNotComplete) + ReasonText(code), "Purchase Failed");
}

// Unlike the overload with a bare reason, this one shows the description's own message and uses
// kTryLater when that is empty, giving "Your purchase could not be completed. Please try again
// later."
void IAPManager::OnPurchaseFailed(const Product& product, const PurchaseFailureDescription& description) {
  Log::Info("Purchase failed - Product: '{}', Purchase failure reason: {}, Purchase failure details: {}", product.id,
            ReasonName(description.reason), description.message);
  Show(std::string(kCouldNotComplete) + (description.message.empty() ? kTryLater : description.message),
       "Purchase Failed");
}

}  // namespace brim
