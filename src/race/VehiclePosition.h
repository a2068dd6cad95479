#pragma once
// One car's progress along the level's checkpoints: next checkpoint, checkpoints passed in
// the lap, laps completed, distance to the next checkpoint, race status and, for the
// player's car, the wrong-way warning.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class Text;

class VehiclePosition : public Component {
  BRIM_COMPONENT(VehiclePosition)
 public:
  // Looked up on every car several times a frame: a kind bit (see platform/ui/UiKinds.h).
  static constexpr std::uint32_t kKind = 1u << 16;
  using KindClass = VehiclePosition;
  VehiclePosition() { AddKinds(kKind); }
  enum class CarType { Player = 0, AI = 1 };

  static constexpr const char* kInRace = "In Race";
  static constexpr const char* kCompleted = "COMPLETED";
  static constexpr const char* kEliminated = "ELIMINATED";

  CarType carType = CarType::Player;
  int currentPosition = 0;
  int nextCheckpointIndex = 0;
  int lapsCompleted = 0;
  int checkpointsPassed = 0;
  int totalLaps = 0;
  std::string status = kInRace;
  std::vector<Ref<GameObject>> checkpoints;
  // The route, ordered by checkpoint index so element k is the checkpoint with index k.
  std::vector<Ref<GameObject>> filteredCheckpoints;
  Ref<Text> wrongDirectionPanel;
  int currentCheckpoint = 0;
  int previousCheckpoint = 0;
  bool isMovingInWrongDirection = false;
  bool checkpointsInitialized = false;
  // Place in the order of finishing, fixed by the standings when the car completes the race;
  // 0 while it races.
  int finishPlace = 0;

  void Describe(Fields& f) override;
  void Start() override;
  void OnTriggerEnter(Collider* other) override;

  float GetDistanceToNextCheckpoint();
  // Builds the route once; an attempt that finds no route checkpoints is tried again later.
  void InitializeCheckpoints();

  static const std::vector<EnumName>& CarTypeNames();

 private:
  void UpdateDirection(int index);
  void UpdateProgress(int index);
};

}  // namespace brim
