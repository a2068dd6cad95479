/*
 * Carries a race's settings as public fields that the race components read directly. Describe
 * exposes them by name, and the two static functions give the race types their text.
 */
#pragma once
// One race's configuration, on each level template.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class Text;

class LevelModel : public Component {
  BRIM_COMPONENT(LevelModel)
 public:
  enum class Chapters { Chapter1 = 0, Chapter2 = 1, Chapter3 = 2, Chapter4 = 3, Chapter5 = 4 };
  // The numbers are repeated in LevelTypeNames; a type added only here would be named "?".
  enum class LevelType {
    Sprint = 0,
    Timetrial = 1,
    Circuit = 2,
    Elimination = 3,
    Boss = 4,
    CheckpointRush = 5,
    DragRace = 6,
    DriftChallenge = 7,
    HighwayChase = 8
  };

  Chapters chapter = Chapters::Chapter1;
  LevelType leveltype = LevelType::Sprint;
  std::string weather = "Day";
  int cash = 1;
  int tokens = 1;
  Ref<GameObject> playerObj;
  Ref<GameObject> playerSpawnPoint;  // its transform is the spawn pose
  std::vector<Ref<GameObject>> aiCars;
  bool isonlyOneAiCar = false;
  std::vector<std::string> aiName, aiVehicleName, aiPoints;
  PrefabRef bossPrefab;
  Ref<Text> racecouter;
  // Each VehiclePosition copies this in its Start, so a later change does not reach cars that have
  // already started.
  int totalLaps = 3;
  Ref<GameObject> redLight, greenLight;
  Ref<GameObject> finishLineCam;
  float timeTrialTimer = 1.0f;  // minutes
  float remainingTime = 0.0f;
  float completedtimetrial = 0.0f;
  bool isTimeRunning = false;
  std::string lutTextureBW;  // name of the black-and-white lookup texture
  // Seconds before the first elimination. PositionManager shortens only its own copy, so a
  // restarted countdown begins from this value again.
  float eliminationTimer = 30.0f;

  void Describe(Fields& f) override;
  static const std::vector<EnumName>& LevelTypeNames();
  static const char* LevelTypeName(LevelType t);
};

}  // namespace brim
