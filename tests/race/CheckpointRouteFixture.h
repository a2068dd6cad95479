#pragma once
// A race scene reduced to what the tracking code reads: a level (model + controller), the
// race configuration with its head-up texts, a route of checkpoint triggers and cars.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "race/CheckPoint.h"
#include "race/GamePlayModel.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/VehiclePosition.h"
#include "support/TestWorld.h"

namespace brim {

class CheckpointRouteFixture : public ::testing::Test {
 protected:
  static constexpr float kSpacing = 100.0f;

  TestWorld world;
  LevelModel* level = nullptr;
  LevelController* controller = nullptr;
  GamePlayModel* model = nullptr;
  std::vector<GameObject*> route;  // by index

  void SetUp() override {
    GameObject* lv = world.Create("Level");
    level = lv->AddComponent<LevelModel>();
    controller = lv->AddComponent<LevelController>();
    controller->levelModel = level;
    GameObject* gp = world.Create("GamePlay");
    model = gp->AddComponent<GamePlayModel>();
    model->eliminationText = world.Create("EliminationText")->AddComponent<Text>();
    model->positionText = world.Create("PositionText")->AddComponent<Text>();
    model->lapRaceText = world.Create("LapText")->AddComponent<Text>();
  }

  void Race(LevelModel::LevelType type, int laps) {
    level->leveltype = type;
    level->totalLaps = laps;
  }

  // Checkpoints along +Z, `kSpacing` apart. Created last index first: the search by tag
  // then returns them against index order, as an authored scene may.
  void BuildRoute(int count) {
    route.assign(count, nullptr);
    for (int i = count - 1; i >= 0; --i) route[i] = AddCheckpoint(i, {0, 0, kSpacing * (i + 1)});
  }

  GameObject* AddCheckpoint(int index, glm::vec3 pos, const std::string& name = "Checkpoint",
                            bool withIndex = true) {
    GameObject* o = world.Create(name);
    o->tag = "Checkpoint";
    o->transform().localPosition = pos;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = {20, 6, 2};
    box->isTrigger = true;
    if (withIndex) o->AddComponent<CheckPoint>()->index = index;
    return o;
  }

  static Collider* ColliderOf(GameObject* o) { return o->GetComponent<Collider>(); }

  VehiclePosition* AddCar(const std::string& name, VehiclePosition::CarType type, glm::vec3 pos = {},
                          bool withController = false) {
    GameObject* o = world.Create(name);
    o->tag = type == VehiclePosition::CarType::Player ? "Player" : "Untagged";
    o->transform().localPosition = pos;
    if (withController) o->AddComponent<CarController>();
    auto* vp = o->AddComponent<VehiclePosition>();
    vp->carType = type;
    return vp;
  }

  void Touch(Component* c, std::initializer_list<int> indices) {
    for (int i : indices) c->OnTriggerEnter(ColliderOf(route.at(i)));
  }
};

}  // namespace brim
