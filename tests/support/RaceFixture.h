#pragma once
// A minimal race scene built in code, shared by every race test (the scene driver and race
// rules tests, and the checkpoint, standings and finish-line tests): the race interface as
// small stand-in objects with texts, car templates, and level templates made from JSON in
// memory, so the real InitializeCar / InitializeLevel paths build them.
//
//   RaceFixture f;                       // or derive a test fixture from RaceTest
//   f.levels = {f.Level(LevelSpec{.type = LevelModel::LevelType::Timetrial})};
//   f.Build();                           // scene objects; nothing has run yet
//   f.w.prefs().SetInt("level", 0);
//   f.Begin();                           // first frame: the driver's start-up
//   f.PressStart(); f.RunUntilCountdownDone();
//
// Level templates may carry extra children and components (checkpoints, finish lines, a
// position manager) through LevelSpec::extraChildren / extraComponents.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "race/LevelModel.h"
#include "support/TestWorld.h"

namespace brim {
class CanvasGroup;
class CarCamera;
class CarController;
class ColorLookup;
class GamePlayController;
class GamePlayModel;
class LevelController;
class Text;
}  // namespace brim

namespace brim::racetest {

using json = nlohmann::json;

// Registers the race components and the fixture's stand-ins (once per process).
void RegisterRaceTypes();
PrefabRef MakePrefab(const std::string& path, json doc);

// A player car template: tag "Player", a car controller at `maxSpeed` km/h.
json CarJson(const std::string& name, float maxSpeed, bool withPosition = false);

struct LevelSpec {
  LevelModel::LevelType type = LevelModel::LevelType::Sprint;
  // Opponent object names ("Driver + Car"), each a car with an AI driver at opponentSpeed.
  std::vector<std::string> opponents = {"Ace + Comet", "Blaze + Viper"};
  float opponentSpeed = 200.0f;
  bool driverOnChild = false;      // the AI driver sits on a child "Brain" of the car
  bool vehiclePositions = false;   // opponents carry a VehiclePosition (AI)
  bool positionManager = false;    // a PositionManager listing the opponents
  json modelFields = json::object();  // extra LevelModel fields ("cash": 1000, ...)
  json extraChildren = json::array();
  json extraComponents = json::array();
};

json LevelJson(const LevelSpec& s);

// The race scene: the scene driver, its configuration and every interface reference.
struct RaceFixture {
  TestWorld w;
  // Filled by the test before Build(); Build() makes defaults when left empty.
  std::vector<PrefabRef> cars;
  std::vector<PrefabRef> levels;
  std::vector<std::string> mapNames;
  int resultRows = 6;

  GamePlayModel* model = nullptr;
  GamePlayController* driver = nullptr;
  Component* dialogue = nullptr;  // a stand-in for the story dialogue that plays nothing
  CarCamera* camera = nullptr;
  ColorLookup* filterA = nullptr;  // on the camera object
  ColorLookup* filterB = nullptr;  // on its child "Post"
  CanvasGroup* controls = nullptr;

  RaceFixture();

  static PrefabRef Level(const LevelSpec& s, const std::string& path = "test/level.json");
  static PrefabRef Car(const std::string& name, float maxSpeed, bool withPosition = false);

  GameObject* Obj(const std::string& name, GameObject* parent = nullptr, bool active = true);
  Text* Label(const std::string& name, GameObject* parent, bool active = true);

  void Build();

  // The first frame: the driver's start-up sequence.
  void Begin() { w.Frames(1); }

  void PressStart();

  LevelController* level() const;
  LevelModel* levelModel() const;
  GameObject* playerCar() const;
  CarController* playerController() const;
  GameObject* opponent(size_t i) const;
  std::string Txt(const Ref<Text>& t) const;
  std::string Clock() const;
  Text* counter() const;

  // Steps 1/60 s frames until the countdown label reads `text`; false after `maxSeconds`.
  bool RunUntilCounter(const std::string& text, float maxSeconds = 10.0f);
  // From the press of the start button to the cars' release (1 s after "GO").
  void StartAndRelease();
};

// gtest fixture form.
struct RaceTest : ::testing::Test, RaceFixture {};

}  // namespace brim::racetest
