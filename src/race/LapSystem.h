#pragma once
// Counts the player's completed laps from checkpoints touched in strict order.
#include <string>

#include "platform/engine/Component.h"

namespace brim {

class GameObject;
class Transform;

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

  // Whether a car touching the finish trigger `line` finishes: it has driven the laps the
  // race asks for (for a sprint, the route to the finish) in order, and it is going forward
  // through the line. Reversing over the line never finishes. `car` may be any part of the
  // car; `why` tells what is missing when it does not.
  static bool MayFinish(GameObject* car, const Transform& line, std::string* why = nullptr);

};

}  // namespace brim
