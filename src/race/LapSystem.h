#pragma once
// Counts the player's completed laps from checkpoints touched in strict order.
#include "platform/engine/Component.h"

namespace brim {

class LapSystem : public Component {
  BRIM_COMPONENT(LapSystem)
 public:
  int totalLaps = 0;
  int currentLap = 0;
  int nextCheckpoint = 0;
  int checkpointCount = 0;

  void Describe(Fields& f) override;
  void Start() override;
  void OnTriggerEnter(Collider* other) override;

  // Objects tagged "Checkpoint" and named exactly "Checkpoint".
  static int CountRouteCheckpoints(Engine& engine);
};

}  // namespace brim
