// Memory of the windowed title screen over time, at 1280x720 on whatever GL the machine has
// (Mesa llvmpipe under SDL's offscreen driver on CI). A fresh profile boots (scene 0): the
// boot scene's title, its loading screen and then the menu page it lands on, each frame
// stepped and drawn as the windowed game draws it.
//  - BM_BootScreenMemory: 300 frames of warm-up (uploads, glyph pages, the menu's load), then
//    the measured frames. Reports the resident memory after the warm-up (rss_start_mb), at
//    the end (rss_end_mb), the growth per 1000 frames (growth_mb_per_1000) and the peak.
//    A flat title screen grows by well under a megabyte per 1000 frames.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"

namespace brim {
namespace {

using bench::PeakRssMB;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kWarmUp = 300;

// Resident memory now, not the peak: growth shows here first.
double RssMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_BootScreenMemory(benchmark::State& state) {
  bench::OffscreenGl gl;
  if (!bench::OpenOrSkip(state, gl, kWidth, kHeight)) return;
  auto& window = gl.window;
  auto& scene = gl.scene;
  auto& ui = gl.ui;
  {
    Engine e;
    bench::SetUpGame(e, kWidth, kHeight, /*firstRun=*/false);
    if (!e.LoadSceneNow(0)) {
      state.SkipWithError("the boot scene did not load");
      return;
    }
    auto frame = [&] {
      e.Step(1.0f / 60.0f);
      gl.Draw(e, kWidth, kHeight);
    };
    for (int i = 0; i < kWarmUp; ++i) frame();
    const double start = RssMB();
    long frames = 0;
    for (auto _ : state) {
      frame();
      ++frames;
    }
    const double end = RssMB();
    state.counters["rss_start_mb"] = start;
    state.counters["rss_end_mb"] = end;
    state.counters["growth_mb_per_1000"] = frames > 0 ? (end - start) * 1000.0 / static_cast<double>(frames) : 0.0;
    state.counters["peak_rss_mb"] = PeakRssMB();
    state.SetLabel(e.activeScene().name() + " on " + window->glRenderer());
    e.Shutdown();
  }
  ui.reset();
  scene.reset();
}
BENCHMARK(BM_BootScreenMemory)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
