#pragma once
// Finish trigger of sprint races: completes the race for the player's car and shows the
// confetti. Touched in any other race type it only shows the confetti.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class FinishLineSprint : public Component {
  BRIM_COMPONENT(FinishLineSprint)
 public:
  std::vector<Ref<GameObject>> confetti;

  void Describe(Fields& f) override;
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace brim
