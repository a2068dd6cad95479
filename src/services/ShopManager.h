#pragma once
// The shop screen's front: the pack buttons call it, it hands the purchase to IAPManager.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class IAPManager;

class ShopManager : public Component {
  BRIM_COMPONENT(ShopManager)

 public:
  Ref<IAPManager> iapManager;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void buyCoinsPack(int CoinsPackID);
};

}  // namespace brim
