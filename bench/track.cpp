// Track geometry costs: building a circuit, the per-frame queries the AI and race logic make
// (projection with and without a hint, curvature ahead) and mesh generation.
#include "platform/vehicle/TrackGeometry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process with code 1 on a failed load, after printing the bad field and the reason, so
// no benchmark runs on a half-filled description.
brim::TrackDesc LoadOrDie(const char* file) {
  brim::TrackDesc d;
  brim::TrackError e;
  if (!brim::LoadTrackFile(std::string(BRIM_CONTENT_DIR) + "/tracks/" + file, d, e)) {
    std::fprintf(stderr, "%s: %s\n", e.field.c_str(), e.reason.c_str());
    std::exit(1);
  }
  return d;
}

// Built on the first call and shared by the query and mesh benchmarks. Each of them calls it
// before its timed loop, so the build cost stays out of their figures.
const brim::TrackGeometry& Oval() {
  static const brim::TrackGeometry g = *brim::TrackGeometry::Build(LoadOrDie("test_oval.json"));
  return g;
}

void BM_BuildOval(benchmark::State& state) {
  const brim::TrackDesc d = LoadOrDie("test_oval.json");
  for (auto _ : state) benchmark::DoNotOptimize(brim::TrackGeometry::Build(d));
}
BENCHMARK(BM_BuildOval)->Unit(benchmark::kMillisecond);

void BM_BuildFinalBoss(benchmark::State& state) {
  const brim::TrackDesc d = LoadOrDie("race9_final_boss.json");
  for (auto _ : state) benchmark::DoNotOptimize(brim::TrackGeometry::Build(d));
}
BENCHMARK(BM_BuildFinalBoss)->Unit(benchmark::kMillisecond);

// Validates the same description that BM_BuildFinalBoss builds, so the two times can be set side
// by side.
void BM_ValidateFinalBoss(benchmark::State& state) {
  const brim::TrackDesc d = LoadOrDie("race9_final_boss.json");
  for (auto _ : state) benchmark::DoNotOptimize(brim::Validate(d));
}
BENCHMARK(BM_ValidateFinalBoss)->Unit(benchmark::kMillisecond);

// A car lapping: each query starts from the previous answer, as the race code does.
void BM_ProjectWithHint(benchmark::State& state) {
  const brim::TrackGeometry& g = Oval();
  float s = 0, hint = 0;
  for (auto _ : state) {
    s += 1.3f;  // ~280 km/h at 60 frames a second
    const brim::TrackSample t = g.SampleAt(s);
    float lat;
    // The point lies 2.5 units along the sample's right vector, so the query has a real lateral
    // offset to find. The hint is the answer of the frame before, one step of 1.3 behind.
    hint = g.Project(t.pos + t.right * 2.5f, hint, &lat);
    benchmark::DoNotOptimize(lat);
  }
}
BENCHMARK(BM_ProjectWithHint);

void BM_ProjectFull(benchmark::State& state) {
  const brim::TrackGeometry& g = Oval();
  float s = 0;
  for (auto _ : state) {
    s += 1.3f;
    const brim::TrackSample t = g.SampleAt(s);
    // Same points as BM_ProjectWithHint but no hint, which makes the gap between the two results
    // mostly the price of searching without one.
    benchmark::DoNotOptimize(g.Project(t.pos + t.right * 2.5f));
  }
}
BENCHMARK(BM_ProjectFull);

void BM_CurvatureAhead(benchmark::State& state) {
  const brim::TrackGeometry& g = Oval();
  float s = 0;
  for (auto _ : state) {
    s += 1.3f;
    benchmark::DoNotOptimize(g.CurvatureAhead(s, static_cast<float>(state.range(0))));
  }
}
// Runs twice, with 50 and then 200 as the look-ahead passed to CurvatureAhead.
BENCHMARK(BM_CurvatureAhead)->Arg(50)->Arg(200);

// One iteration makes all four products, so the reported time is their sum.
void BM_Meshes(benchmark::State& state) {
  const brim::TrackGeometry& g = Oval();
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.RoadMesh());
    benchmark::DoNotOptimize(g.LaneMarkingMesh());
    benchmark::DoNotOptimize(g.WallMesh());
    benchmark::DoNotOptimize(g.WallSegments());
  }
}
BENCHMARK(BM_Meshes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
