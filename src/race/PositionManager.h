#pragma once
// Ranks the race's cars every frame from their checkpoint progress and, in elimination
// races, knocks out the last car at each expiry of a shrinking countdown.
#include <string>
#include <vector>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class GamePlayModel;

class PositionManager : public Component {
  BRIM_COMPONENT(PositionManager)
 public:
  // The cars still racing, sorted by rank (index 0 leads). Authored: the opponents, with
  // a placeholder at index 0 that becomes the player's car at start.
  std::vector<Ref<GameObject>> cars;
  // Every car of the race, eliminated ones included; never re-sorted.
  std::vector<Ref<GameObject>> allCars;
  // Set at creation; reset when this instance goes, so a later scene never reaches a dead one.
  static ClassInstance<PositionManager> instance;  // owned by the engine; see ClassInstance.h
  bool isEliminationMode = true;
  float eliminationInterval = 0.0f;
  RoutineHandle eliminationCoroutine;
  float countdownTimer = 0.0f;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void UpdatePositions();
  void StartElimination();
  void EliminateLastCar();

  // The race scene's configuration (through the scene driver when there is one).
  static GamePlayModel* RaceModel(Engine& engine);

 private:
  Routine EliminationRoutine();
  void StopElimination();
  void SetEliminationText(const std::string& text);
};

}  // namespace brim
