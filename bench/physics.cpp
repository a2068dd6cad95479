// Physics and AI costs on the 2 km test oval: one world step with eight cars, and one AI
// driving decision.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

struct Race {
  Engine e;
  RacingLine* line = nullptr;
  std::vector<AIDriver*> ais;
  explicit Race(int cars, bool drivers = true) {
    Log::SetConsoleLevel(LogLevel::Warning);
    GameObject* t = TrackBuilder::Create(e, "tracks/test_oval.json");
    line = t->GetComponent<RacingLine>();
    for (int i = 0; i < cars; ++i) {
      GameObject* o = e.CreateObject("Car " + std::to_string(i));
      glm::vec3 p;
      glm::quat q;
      line->CarPose(line->length() - 12.0f - 9.0f * static_cast<float>(i / 2), i % 2 ? 3.0f : -3.0f, p, q);
      o->transform().localPosition = p;
      o->transform().localRotation = q;
      o->AddComponent<CarController>()->maxSpeed = 170.0f + 5.0f * static_cast<float>(i);
      if (drivers) ais.push_back(o->AddComponent<AIDriver>());
    }
    e.RunFrames(300, 1.0f / 60.0f);  // 5 s: the field is up to speed and spread out
  }
  PhysicsWorld& world() { return e.activeScene().System<PhysicsWorld>(); }
};

// One fixed step of the world (vehicles, contacts, triggers) with eight cars racing; their
// AI drivers decide before each step, as in a race.
void BM_PhysicsStep_8Cars_Racing(benchmark::State& state) {
  Race r(8);
  PhysicsWorld& w = r.world();
  for (auto _ : state) {
    for (AIDriver* a : r.ais) a->FixedUpdate();
    w.FixedStep(PhysicsWorld::kFixedStep);
  }
  state.counters["cars"] = 8;
}
BENCHMARK(BM_PhysicsStep_8Cars_Racing)->Unit(benchmark::kMicrosecond);

// The same step with the eight cars standing on the grid: physics alone.
void BM_PhysicsStep_8Cars_Parked(benchmark::State& state) {
  Race r(8, false);
  PhysicsWorld& w = r.world();
  for (auto _ : state) w.FixedStep(PhysicsWorld::kFixedStep);
}
BENCHMARK(BM_PhysicsStep_8Cars_Parked)->Unit(benchmark::kMicrosecond);

// One driving decision of one AI car (projection, pursuit, speed profile, avoidance of the
// other seven).
void BM_AIDecision_PerCar(benchmark::State& state) {
  Race r(8);
  AIDriver* a = r.ais[3];
  for (auto _ : state) a->FixedUpdate();
}
BENCHMARK(BM_AIDecision_PerCar)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
