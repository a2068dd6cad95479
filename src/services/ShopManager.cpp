/*
 * Polls the store from Update until the price labels are filled, and passes purchases on by pack
 * number. ShowPrices is tried again each frame while a price is still unknown; its first true
 * result sets pricesShown_, which ends the polling.
 */
#include "services/ShopManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "services/IAPManager.h"

namespace brim {

void ShopManager::Describe(Fields& f) {
  f.Field("iapManager", iapManager);
  f.Field("priceLabels", priceLabels);
}

void ShopManager::Methods(MethodTable& m) { m.AddInt("buyCoinsPack", [this](int id) { buyCoinsPack(id); }); }

void ShopManager::Start() {
  if (!iapManager) Log::Error("IAPManager reference is missing in ShopManager!");
}

void ShopManager::Update() {
  // The store answers a little after start-up; until then the cards say BUY.
  if (!pricesShown_) pricesShown_ = ShowPrices();
}

bool ShopManager::ShowPrices() {
  if (!iapManager || priceLabels.empty()) return false;
  bool all = true;
  for (size_t i = 0; i < priceLabels.size(); ++i) {
    const std::string price = iapManager->PriceOfPack(static_cast<int>(i));
    // An empty price means not known yet: this label keeps its text, while the other cards still
    // get theirs.
    if (price.empty()) {
      all = false;
      continue;
    }
    if (Text* t = priceLabels[i].get()) t->SetText(price);
  }
  return all;
}

void ShopManager::buyCoinsPack(int CoinsPackID) {
  if (iapManager) iapManager->BuyCoinsPack(CoinsPackID);
}

}  // namespace brim
