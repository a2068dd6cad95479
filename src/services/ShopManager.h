#pragma once
// The shop screen's front: the pack buttons call it, it hands the purchase to IAPManager.
// Each pack's card shows the store's price on its buy button once the store knows it.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class IAPManager;
class Text;

class ShopManager : public Component {
  BRIM_COMPONENT(ShopManager)

 public:
  Ref<IAPManager> iapManager;
  // The buy buttons' labels, in pack order.
  std::vector<Ref<Text>> priceLabels;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void Update() override;
  // Writes the known prices on the cards; true when every card has its price.
  bool ShowPrices();
  void buyCoinsPack(int CoinsPackID);

 private:
  bool pricesShown_ = false;
};

}  // namespace brim
