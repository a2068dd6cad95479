#pragma once
// Finish trigger that completes any race for the player's car: time trials, and circuits
// on the object shown for the last lap.
#include "platform/engine/Component.h"

namespace brim {

class FinishLineTT : public Component {
  BRIM_COMPONENT(FinishLineTT)
 public:
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace brim
