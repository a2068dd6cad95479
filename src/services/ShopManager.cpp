#include "services/ShopManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "services/IAPManager.h"

namespace brim {

void ShopManager::Describe(Fields& f) {
  f.Field("iapManager", iapManager);
}

void ShopManager::Methods(MethodTable& m) { m.AddInt("buyCoinsPack", [this](int id) { buyCoinsPack(id); }); }

void ShopManager::Start() {
  if (!iapManager) Log::Error("IAPManager reference is missing in ShopManager!");
}

void ShopManager::buyCoinsPack(int CoinsPackID) {
  if (iapManager) iapManager->BuyCoinsPack(CoinsPackID);
}

}  // namespace brim
