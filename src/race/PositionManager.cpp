/*
 * Keeps the race order and runs the elimination countdown. Every frame the list of cars is sorted
 * from first to last and the rank written back to the cars, where the headings and payouts read
 * it. The elimination coroutine relies on that order, since it removes the car at the back of the
 * list. When an elimination decides the race, the countdown is stopped and control passes to the
 * level controller, as a game over or a completed level.
 */
#include "race/PositionManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/VehiclePosition.h"

namespace brim {

ClassInstance<PositionManager> PositionManager::instance;

namespace {

VehiclePosition* PositionOf(const Ref<GameObject>& car) {
  return car ? car->GetComponent<VehiclePosition>() : nullptr;
}

// Any car type other than AI counts as the player; a missing component does not.
bool IsPlayer(const VehiclePosition* vp) { return vp && vp->carType != VehiclePosition::CarType::AI; }

}  // namespace

void PositionManager::Describe(Fields& f) {
  f.Field("cars", cars);
  f.Field("isEliminationMode", isEliminationMode);
}

void PositionManager::Methods(MethodTable& m) {
  m.Add("StartElimination", [this] { StartElimination(); });
  m.Add("UpdatePositions", [this] { UpdatePositions(); });
}

GamePlayModel* PositionManager::RaceModel(Engine& engine) {
  // The controller's own model comes first; the scene search serves when there is no controller or
  // its model is unset.
  if (GamePlayController* gpc = GamePlayController::Instance)
    if (GamePlayModel* model = gpc->gamePlayModel.get()) return model;
  return engine.FindObjectOfType<GamePlayModel>(true);
}

void PositionManager::Awake() { instance = this; }

void PositionManager::OnDestroy() {
  // Clears the pointer only while it still names this object, so a manager that has since taken
  // over stays registered.
  if (instance == this) instance = nullptr;
}

void PositionManager::Start() {
  GamePlayModel* model = RaceModel(engine());
  Ref<GameObject> player = model ? model->CurrentPlayerCar : Ref<GameObject>();
  // Slot 0 belongs to the player, so whatever the scene put there is replaced by the car chosen
  // for this race. An unset player leaves an empty entry that UpdatePositions drops.
  if (!cars.empty())
    cars[0] = player;
  else
    cars = {player};
  // A copy of the starting field: cars is reordered and loses eliminated entries, while this list
  // still knows them.
  allCars = cars;
}

void PositionManager::Update() { UpdatePositions(); }

void PositionManager::OnDisable() { StopElimination(); }

void PositionManager::UpdatePositions() {
  try {
    std::erase_if(cars, [](const Ref<GameObject>& c) { return !c; });
    if (cars.empty()) {
      Log::Warning("No cars found in the race!");
      return;
    }
    for (const Ref<GameObject>& car : cars) {
      // One car without the component abandons the whole pass and leaves the previous order and
      // ranks standing. The loops below dereference the component unchecked because of this test.
      if (!PositionOf(car)) {
        Log::Error("Car " + car->name + " is missing the VehiclePosition component!");
        return;
      }
    }
    // A finished car keeps the place it finished in: it ranks ahead of every car still
    // racing, in order of finishing. Cars finishing in the same frame keep the order they
    // had the frame before.
    int finished = 0;
    // Finds the highest finishing place given so far. The starting field is searched as well, so a
    // place held by a car no longer in cars is not handed out twice.
    for (const Ref<GameObject>& car : allCars)
      if (VehiclePosition* vp = PositionOf(car)) finished = std::max(finished, vp->finishPlace);
    for (const Ref<GameObject>& car : cars) {
      VehiclePosition* vp = PositionOf(car);
      finished = std::max(finished, vp->finishPlace);
    }
    std::vector<VehiclePosition*> arrivals;
    for (const Ref<GameObject>& car : cars) {
      VehiclePosition* vp = PositionOf(car);
      if (vp->status == VehiclePosition::kCompleted && vp->finishPlace == 0) arrivals.push_back(vp);
    }
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const VehiclePosition* a, const VehiclePosition* b) {
      // A car that has not been ranked yet holds 0; counting it as INT_MAX puts it behind the
      // ranked arrivals instead of ahead of them.
      const int pa = a->currentPosition > 0 ? a->currentPosition : INT_MAX;
      const int pb = b->currentPosition > 0 ? b->currentPosition : INT_MAX;
      return pa < pb;
    });
    // With two cars already home, two arrivals in one frame get places 3 and 4. The place is then
    // fixed, since later passes pick up only cars whose place is 0.
    for (VehiclePosition* vp : arrivals) vp->finishPlace = ++finished;

    // Distances are read once per car so the comparison stays consistent during the sort; a
    // finished car's next checkpoint means nothing any more.
    struct Entry {
      Ref<GameObject> car;
      VehiclePosition* vp;
      float distance;
    };
    std::vector<Entry> entries;
    entries.reserve(cars.size());
    for (const Ref<GameObject>& car : cars) {
      VehiclePosition* vp = PositionOf(car);
      entries.push_back({car, vp, vp->finishPlace > 0 ? 0.0f : vp->GetDistanceToNextCheckpoint()});
    }
    // Among cars still racing, laps decide first, then checkpoints, then the shorter way to the
    // next checkpoint: 2 laps and 1 checkpoint beats 1 lap and 9 checkpoints.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      const bool af = a.vp->finishPlace > 0, bf = b.vp->finishPlace > 0;
      if (af != bf) return af;
      if (af) return a.vp->finishPlace < b.vp->finishPlace;
      if (a.vp->lapsCompleted != b.vp->lapsCompleted) return a.vp->lapsCompleted > b.vp->lapsCompleted;
      if (a.vp->checkpointsPassed != b.vp->checkpointsPassed)
        return a.vp->checkpointsPassed > b.vp->checkpointsPassed;
      return a.distance < b.distance;
    });
    // The entries hold their own references, so cars can be overwritten in place. Ranks start at
    // 1, which leaves 0 to mean unranked for LevelController's payout.
    for (size_t k = 0; k < entries.size(); ++k) {
      cars[k] = entries[k].car;
      entries[k].vp->currentPosition = static_cast<int>(k) + 1;
    }
  } catch (const std::exception& e) {
    // No stack trace in C++; the place stands in for it.
    Log::Error(std::string("Error in updating positions: ") + e.what() + "\n  at PositionManager::UpdatePositions");
  }
}

void PositionManager::StartElimination() {
  if (!isEliminationMode) return;
  LevelController* lc = LevelController::Instance;
  LevelModel* level = lc ? lc->levelModel.get() : nullptr;
  // Without a level the first countdown is 30 seconds.
  eliminationInterval = level ? level->eliminationTimer : 30.0f;
  countdownTimer = eliminationInterval;
  StopElimination();  // a second start replaces the running countdown
  eliminationCoroutine = StartCoroutine(EliminationRoutine());
}

void PositionManager::StopElimination() {
  if (eliminationCoroutine) StopCoroutine(eliminationCoroutine);
  // The cleared handle is also a signal: EliminationRoutine tests it after an elimination to learn
  // that the race is over.
  eliminationCoroutine = {};
}

void PositionManager::SetEliminationText(const std::string& text) {
  GamePlayModel* model = RaceModel(engine());
  // A missing label is skipped, so the countdown runs with or without a display.
  if (model && model->eliminationText) model->eliminationText->SetText(text);
}

Routine PositionManager::EliminationRoutine() {
  countdownTimer = eliminationInterval;
  while (true) {
    if (countdownTimer > 0.0f) {
      // Rounded up, so a started second still shows: an interval of 22.5 begins at "23 S", shows
      // "1 S" at 0.5, and the elimination comes after 23 one-second waits.
      SetEliminationText("Eliminations IN " + std::to_string(static_cast<int>(std::ceil(countdownTimer))) + " S");
      co_await Wait{1.0f};
      countdownTimer -= 1.0f;
    } else {
      SetEliminationText("ELIMINATION NOW!");
      EliminateLastCar();
      // EliminateLastCar may have stopped this very routine; leaving here keeps it from going on
      // to another countdown.
      if (!eliminationCoroutine) co_return;  // the race has ended
      co_await Wait{2.0f};
      // Read again after the elimination, which may have shortened the interval.
      countdownTimer = eliminationInterval;
    }
  }
}

void PositionManager::EliminateLastCar() {
  std::erase_if(cars, [](const Ref<GameObject>& c) { return !c; });
  if (cars.size() < 2) return;
  // The back of the list is last place as of the latest UpdatePositions, so the ranking must have
  // run before this.
  Ref<GameObject> last = cars.back();
  VehiclePosition* vp = PositionOf(last);
  if (vp) vp->status = VehiclePosition::kEliminated;

  if (IsPlayer(vp)) {
    // The countdown ends before GameOver settles the race. GameOver reads the player's rank for
    // the payout.
    StopElimination();
    if (LevelController* lc = LevelController::Instance) lc->GameOver();
    return;  // the player's car stays in the standings
  }

  cars.pop_back();
  if (CarController* controller = LevelController::CarControllerOf(last.get())) controller->StopEngine();
  Log::Info("AI Car Eliminated");
  last->SetActive(false);

  // Each AI elimination cuts the wait by a quarter, down to 10 seconds: 30, 22.5, 16.875, 12.66,
  // then 10.
  eliminationInterval = std::max(eliminationInterval * 0.75f, 10.0f);
  Log::Info("Next elimination in {} seconds", eliminationInterval);

  if (cars.size() == 1) {
    VehiclePosition* survivor = PositionOf(cars[0]);
    if (IsPlayer(survivor)) {
      // Set before LevelComplete, which looks for a completed car without a finishing place and
      // calls UpdatePositions to give it one. With no earlier finisher the survivor gets place 1.
      survivor->status = VehiclePosition::kCompleted;
      StopElimination();
      if (LevelController* lc = LevelController::Instance) lc->LevelComplete();
    }
  }
}

}  // namespace brim
