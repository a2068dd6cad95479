// Frame cost of the engine's own work: waiting routines and per-object updates.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {
namespace {

// Fills an engine with one kind of load and times a single operation on it: a 1/60 s step with
// sleeping routines, a step with updating components, or a tag lookup. Both stepping benchmarks
// take one untimed step after setup, so first-frame work stays out of the figures.
class Waiter : public Component {
 public:
  Routine Forever() {
    // 3,600 s is 216,000 steps of 1/60 s, so the routines stay asleep for a long run.
    for (;;) co_await Wait{3600.0f};
  }
};

class Ticker : public Component {
 public:
  float acc = 0.0f;
  void Update() override { acc += engine().time().deltaTime; }
};

void BM_WaitingRoutines(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Engine e;
  auto* o = e.CreateObject("Waiters");
  auto* w = o->AddComponent<Waiter>();
  for (int i = 0; i < state.range(0); ++i) w->StartCoroutine(w->Forever());
  e.Step(1.0f / 60.0f);
  for (auto _ : state) e.Step(1.0f / 60.0f);
  state.SetLabel("per frame");
}
BENCHMARK(BM_WaitingRoutines)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ActiveObjectsUpdate(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Engine e;
  for (int i = 0; i < state.range(0); ++i) e.CreateObject("T")->AddComponent<Ticker>();
  e.Step(1.0f / 60.0f);
  for (auto _ : state) e.Step(1.0f / 60.0f);
  state.SetLabel("per frame");
}
BENCHMARK(BM_ActiveObjectsUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindWithTag(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Engine e;
  // Indices 0, 10, 20 and so on match: 200 of the 2,000 objects.
  for (int i = 0; i < 2000; ++i) e.CreateObject("O")->tag = (i % 10 == 0) ? "Checkpoint" : "Untagged";
  for (auto _ : state) benchmark::DoNotOptimize(e.FindGameObjectsWithTag("Checkpoint"));
}
BENCHMARK(BM_FindWithTag)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
