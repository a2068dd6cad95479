#pragma once
// Track trigger that swaps the start object for the finish object once the player enters
// the last lap. The swap is never undone.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class ChangedStartPointToFinishPoint : public Component {
  BRIM_COMPONENT(ChangedStartPointToFinishPoint)
 public:
  Ref<GameObject> startPoint;
  Ref<GameObject> finishPoint;

  void Describe(Fields& f) override;
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace brim
