// A headless race: six AI cars, three laps of the 2 km test oval, stepped the way headless
// runs step (fixed 1/60 s frames, physics at 1/120 s). Reports simulated seconds per wall
// second, peak memory and whether every car finished without being put back on the road.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

using bench::PeakRssMB;

void BM_HeadlessRace_6Cars_3Laps(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  double simulated = 0.0;
  int finished = 0, recoveries = 0;
  for (auto _ : state) {
    Engine e;
    GameObject* t = TrackBuilder::Create(e, "tracks/test_oval.json");
    RacingLine* line = t->GetComponent<RacingLine>();
    std::vector<AIDriver*> ais;
    for (int i = 0; i < 6; ++i) {
      GameObject* o = e.CreateObject("Driver + Car " + std::to_string(i));
      glm::vec3 p;
      glm::quat q;
      line->CarPose(line->length() - 12.0f - 9.0f * static_cast<float>(i / 2), i % 2 ? 3.0f : -3.0f, p, q);
      o->transform().localPosition = p;
      o->transform().localRotation = q;
      o->AddComponent<CarController>()->maxSpeed = 170.0f + 8.0f * static_cast<float>(i);
      auto* ai = o->AddComponent<AIDriver>();
      ai->stopAfterLap = true;
      ai->stopLap = 3;
      ais.push_back(ai);
    }
    auto done = [&] {
      return std::all_of(ais.begin(), ais.end(), [](AIDriver* a) { return a->lapsCompleted() >= 3; });
    };
    const double start = e.time().time;
    e.RunUntil(done, 600.0f, 1.0f / 60.0f);
    simulated += e.time().time - start;
    finished = 0;
    recoveries = 0;
    for (AIDriver* a : ais) {
      finished += a->lapsCompleted() >= 3;
      recoveries += a->recoveries();
    }
  }
  state.counters["sim_s"] = benchmark::Counter(simulated / static_cast<double>(state.iterations()));
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["finished"] = finished;
  state.counters["recoveries"] = recoveries;
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_HeadlessRace_6Cars_3Laps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
