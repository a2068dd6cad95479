// Track geometry costs: building a circuit, the per-frame queries the AI and race logic make
// (projection with and without a hint, curvature ahead) and mesh generation.
#include "platform/vehicle/TrackGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <cstdlib>

namespace {

// Exits the process with status 1 after printing the failing field and reason, so callers can use
// the returned description without a check.
brim::TrackDesc LoadOrDie(const char* file) {
  brim::TrackDesc d;
  brim::TrackError e;
  if (!brim::LoadTrackFile(std::string(BRIM_CONTENT_DIR) + "/tracks/" + file, d, e)) {
    std::fprintf(stderr, "%s: %s\n", e.field.c_str(), e.reason.c_str());
    std::exit(1);
  }
  return d;
}

// Built on the first call and then shared by the projection, curvature and mesh benchmarks. They
// call it before their timed loops, so the build is not part of their results.
const brim::TrackGeometry& Oval() {
  static const brim::TrackGeometry g = *brim::TrackGeometry::Build(LoadOrDie("test_oval.json"));
  return g;
}

void BM_BuildOval(benchmark::State& state) {
  // Read before the loop, so the time covers Build alone and no file access.
  const brim::TrackDesc d = LoadOrDie("test_oval.json");
  for (auto _ : state) benchmark::DoNotOptimize(brim::TrackGeometry::Build(d));
}
BENCHMARK(BM_BuildOval)->Unit(benchmark::kMillisecond);

void BM_BuildFinalBoss(benchmark::State& state) {
  const brim::TrackDesc d = LoadOrDie("race9_final_boss.json");
  for (auto _ : state) benchmark::DoNotOptimize(brim::TrackGeometry::Build(d));
}
BENCHMARK(BM_BuildFinalBoss)->Unit(benchmark::kMillisecond);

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
    // The answer becomes the next hint, so the search starts one 1.3 m step behind the new point.
    // The 2.5 offset puts the point beside the sampled one, which gives `lat` something to
    // measure.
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
    // The same points as BM_ProjectWithHint but with no hint passed, so comparing the two times
    // shows what the hint saves.
    benchmark::DoNotOptimize(g.Project(t.pos + t.right * 2.5f));
  }
}
BENCHMARK(BM_ProjectFull);

void BM_CurvatureAhead(benchmark::State& state) {
  const brim::TrackGeometry& g = Oval();
  float s = 0;
  for (auto _ : state) {
    s += 1.3f;
    // The look-ahead distance comes from the registration below, which runs this once with 50 and
    // once with 200.
    benchmark::DoNotOptimize(g.CurvatureAhead(s, static_cast<float>(state.range(0))));
  }
}
BENCHMARK(BM_CurvatureAhead)->Arg(50)->Arg(200);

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

// Every shipped track, from its file to everything the track builder makes of it: the road
// sampled and checked, the road, marking, wall, embankment and structure meshes and the wall boxes.
void BM_BuildTrack(benchmark::State& state, const std::string& file) {
  const brim::TrackDesc d = LoadOrDie(file.c_str());
  size_t vertices = 0;
  for (auto _ : state) {
    std::optional<brim::TrackGeometry> g = brim::TrackGeometry::Build(d);
    const float groundY = g->Ground().y;
    // Assigned, not added up, so the counter shows one build's vertices however many iterations
    // run. Wall boxes are not counted.
    vertices = g->RoadMesh().positions.size() + g->LaneMarkingMesh().positions.size() +
               g->WallMesh().positions.size() + g->SkirtMesh(groundY).positions.size() +
               g->FeatureMesh(groundY).positions.size();
    benchmark::DoNotOptimize(g->WallSegments());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  // `g` ends with each iteration, so the track is built once more for its length, outside the
  // timed loop.
  state.counters["km"] = brim::TrackGeometry::Build(d)->length() / 1000.0;
}

}  // namespace

// A hand-written main, because the per-track benchmarks are registered at run time from the files
// found in the tracks folder.
int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(std::string(BRIM_CONTENT_DIR) + "/tracks"))
    if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
  // Directory iteration has no fixed order; sorting keeps the report in the same order on each
  // run.
  std::sort(files.begin(), files.end());
  // Dropping five characters removes ".json": "test_oval.json" becomes "BM_BuildTrack/test_oval".
  for (const std::string& f : files)
    benchmark::RegisterBenchmark(("BM_BuildTrack/" + f.substr(0, f.size() - 5)).c_str(),
                                 [f](benchmark::State& s) { BM_BuildTrack(s, f); })
        ->Unit(benchmark::kMillisecond);
  // The per-track benchmarks must be registered before the run starts, or they would not be among
  // those it picks from.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
