#include "race/VehiclePosition.h"

#include <algorithm>
#include <climits>
#include <glm/geometric.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "race/CheckPoint.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"

namespace brim {

namespace {

LevelModel* CurrentLevel() {
  LevelController* lc = LevelController::Instance;
  return lc ? lc->levelModel.get() : nullptr;
}

bool IsEliminationRace() {
  LevelModel* level = CurrentLevel();
  return level && level->leveltype == LevelModel::LevelType::Elimination;
}

int CheckpointIndexOf(const Ref<GameObject>& o) {
  CheckPoint* cp = o ? o->GetComponent<CheckPoint>() : nullptr;
  return cp ? cp->index : INT_MAX;  // a route object without its index sorts last
}

}  // namespace

const std::vector<EnumName>& VehiclePosition::CarTypeNames() {
  static const std::vector<EnumName> names{{"Player", 0}, {"AI", 1}};
  return names;
}

void VehiclePosition::Describe(Fields& f) { f.Enum("carType", carType, CarTypeNames()); }

void VehiclePosition::Start() {
  // Without a level the default of 0 stays, and no lap count matches it, because lapsCompleted is
  // raised before it is compared.
  if (LevelModel* level = CurrentLevel()) totalLaps = level->totalLaps;
  // Only the player's car gets the label. UpdateDirection returns early without one, so a missing
  // label costs the warning and nothing else.
  if (carType == CarType::Player) {
    GameObject* panel = engine().Find("Wrong Way");
    Text* label = panel ? panel->GetComponent<Text>() : nullptr;
    if (label) {
      wrongDirectionPanel = label;
      label->SetText("");
    } else {
      Log::Warning("Wrong Way text panel not found!");
    }
  }
  InitializeCheckpoints();
}

void VehiclePosition::InitializeCheckpoints() {
  if (checkpointsInitialized) return;
  // A failed attempt may have left tagged objects in the first list, so a retry has to start from
  // empty lists to avoid duplicates.
  checkpoints.clear();
  filteredCheckpoints.clear();
  for (GameObject* o : engine().FindGameObjectsWithTag("Checkpoint")) {
    checkpoints.emplace_back(o);
    // Only objects with exactly this name form the route; the other tagged ones stay in the first
    // list alone.
    if (o->name == "Checkpoint") filteredCheckpoints.emplace_back(o);
  }
  // The search by tag promises no order; the distance needs element k to be checkpoint k.
  std::stable_sort(filteredCheckpoints.begin(), filteredCheckpoints.end(),
                   [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
                     return CheckpointIndexOf(a) < CheckpointIndexOf(b);
                   });
  if (!filteredCheckpoints.empty()) {
    checkpointsInitialized = true;
    Log::Info("Found {} checkpoints for position tracking", filteredCheckpoints.size());
  } else if (engine().activeScene().name() != "UI") {
    Log::Error("No checkpoints found in the scene! Position tracking will not work correctly.");
  }
}

float VehiclePosition::GetDistanceToNextCheckpoint() {
  InitializeCheckpoints();
  if (filteredCheckpoints.empty()) return 0.0f;
  const int count = static_cast<int>(filteredCheckpoints.size());
  // The index must be in range before it is used on the vector. Finishing the last lap leaves it
  // equal to the route's size, so the next query comes through here and starts again from 0.
  if (nextCheckpointIndex < 0 || nextCheckpointIndex >= count) {
    Log::Warning("Invalid checkpoint index: {}. Resetting to 0.", nextCheckpointIndex);
    nextCheckpointIndex = 0;
  }
  GameObject* target = filteredCheckpoints[nextCheckpointIndex].get();
  if (!target) return 0.0f;  // destroyed since the route was built
  return glm::distance(transform().position(), target->transform().position());
}

void VehiclePosition::OnTriggerEnter(Collider* other) {
  InitializeCheckpoints();
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Checkpoint") return;
  // PositionManager leaves an eliminated player's car active, so it can still touch triggers; its
  // progress must stay as it was.
  if (status == kEliminated) return;
  CheckPoint* cp = o->GetComponent<CheckPoint>();
  if (!cp) {
    Log::Error("Checkpoint collider missing CheckPoint component!");
    return;
  }
  const int i = cp->index;
  // Shifted before UpdateDirection runs, which compares the new index with the one touched before
  // it.
  previousCheckpoint = currentCheckpoint;
  currentCheckpoint = i;
  UpdateDirection(i);
  UpdateProgress(i);
}

// Changes the text only when the direction flips, with the flag remembering the current state.
// Going from checkpoint 4 to 3 is backward, from 3 to 5 forward, and touching the same one again
// is neither.
void VehiclePosition::UpdateDirection(int i) {
  if (carType != CarType::Player || !wrongDirectionPanel) return;
  // With a single checkpoint this is 0, and touching it twice would look like a lap change; the
  // test for last > 0 below rules that out.
  const int last = static_cast<int>(filteredCheckpoints.size()) - 1;
  // Crossing from the last checkpoint to checkpoint 0 starts a new lap: that is forward.
  const bool lapChange = last > 0 && previousCheckpoint == last && i == 0;
  const bool backward = i < previousCheckpoint && !lapChange;
  const bool forward = i > previousCheckpoint || lapChange;
  if (backward && !isMovingInWrongDirection) {
    isMovingInWrongDirection = true;
    wrongDirectionPanel->SetText("WRONG WAY");
    Log::Info("WRONG POSITION! Player is moving in the wrong direction - previous: {}, current: {}",
              previousCheckpoint, i);
  } else if (forward && isMovingInWrongDirection) {
    isMovingInWrongDirection = false;
    wrongDirectionPanel->SetText("");
    Log::Info("Player is now moving in the correct direction - previous: {}, current: {}", previousCheckpoint,
              i);
  }
}

void VehiclePosition::UpdateProgress(int i) {
  const int n = nextCheckpointIndex;
  const int count = static_cast<int>(filteredCheckpoints.size());
  const bool elimination = IsEliminationRace();
  if (i < n - 1) {
    // Back to a checkpoint behind the one last passed: the car has now passed 0 … i of
    // this lap, which is where forward driving would have counted it (laps count apart).
    nextCheckpointIndex = i + 1;
    checkpointsPassed = i + 1;
    return;
  }
  if (i == n - 1) return;  // the checkpoint just passed, touched again
  checkpointsPassed += i - n + 1;  // skipped checkpoints count as passed
  nextCheckpointIndex = i + 1;
  if (i + 1 < count) return;

  if (elimination) {
    // Laps never end an elimination race; they only restart the count.
    nextCheckpointIndex = 0;
    ++lapsCompleted;
    checkpointsPassed = 0;
    return;
  }
  ++lapsCompleted;
  if (lapsCompleted == totalLaps) {
    if (carType == CarType::AI) {
      if (CarController* car = LevelController::CarControllerOf(gameObject())) car->StopEngine();
      // Parked across the road it would block the cars still racing.
      if (AIDriver* ai = gameObject()->GetComponentInChildren<AIDriver>(true)) ai->PullOver();
    }
    status = kCompleted;
    return;
  }
  nextCheckpointIndex = 0;
  checkpointsPassed = 0;
}

}  // namespace brim
