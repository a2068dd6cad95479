/*
 * Turns contacts with checkpoint triggers into completed laps and rules on whether a car at a
 * finish line may finish. Start takes the checkpoint count and lap target; each accepted contact
 * moves nextCheckpoint on, and its return to zero raises currentLap. MayFinish then reads those
 * totals from the car.
 */
#include "race/LapSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "race/CheckPoint.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/VehiclePosition.h"

namespace brim {

void LapSystem::Describe(Fields& f) { f.Field("currentLap", currentLap); }

int LapSystem::CountRouteCheckpoints(Engine& engine) {
  int n = 0;
  for (GameObject* o : engine.FindGameObjectsWithTag("Checkpoint"))
    if (o->name == "Checkpoint") ++n;
  return n;
}

void LapSystem::Start() {
  checkpointCount = CountRouteCheckpoints(engine());
  LevelController* lc = LevelController::Instance;
  if (lc && lc->levelModel) totalLaps = lc->levelModel->totalLaps;
}

void LapSystem::OnTriggerEnter(Collider* other) {
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Checkpoint") return;
  CheckPoint* cp = o->GetComponent<CheckPoint>();
  if (!cp) return;
  // A car that started before the level existed counted nothing; count again.
  if (checkpointCount == 0) checkpointCount = CountRouteCheckpoints(engine());
  // Touching the same checkpoint twice, or one out of turn, leaves the state as it is.
  const int i = cp->index;
  if (i != nextCheckpoint) return;  // strict order, none skipped
  nextCheckpoint = i + 1;
  // With 10 checkpoints, index 9 raises nextCheckpoint to 10, so the lap counts at the last
  // checkpoint, not at the finish line.
  if (nextCheckpoint < checkpointCount) return;
  nextCheckpoint = 0;
  ++currentLap;
  LevelController* lc = LevelController::Instance;
  const bool elimination =
      lc && lc->levelModel && lc->levelModel->leveltype == LevelModel::LevelType::Elimination;
  if (!elimination) Log::Info("Lap: {}", currentLap);
}

bool LapSystem::MayFinish(GameObject* car, const Transform& line, std::string* why) {
  if (!car) return false;
  // The lookup climbs the parents because the touching object may be a wheel or body part.
  if (LapSystem* laps = car->GetComponentInParent<LapSystem>()) {
    if (laps->currentLap < laps->totalLaps) {
      if (why) *why = "lap " + std::to_string(laps->currentLap) + " of " + std::to_string(laps->totalLaps) + " driven";
      return false;
    }
  } else if (VehiclePosition* vp = car->GetComponentInParent<VehiclePosition>()) {
    // A car without a lap counter goes by its route progress.
    if (vp->status != VehiclePosition::kCompleted) {
      if (why) *why = "route not completed";
      return false;
    }
  }
  if (Rigidbody* rb = car->GetComponentInParent<Rigidbody>()) {
    // A negative dot product means motion against the line's forward direction; a car at rest
    // gives zero and passes.
    if (glm::dot(rb->velocity(), line.forward()) < 0.0f) {
      if (why) *why = "crossing backwards";
      return false;
    }
  }
  return true;
}

}  // namespace brim
