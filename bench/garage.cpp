// The garage on screen at 1280x720 on whatever GL the machine has (Mesa llvmpipe under SDL's
// offscreen driver on CI): the full menu opened on the garage, the showroom set and the
// selected car's model turning on the turntable behind the page.
//  - BM_GarageFrame: 600 frames; a frame is the engine step plus drawing the world and the UI,
//    finished with glFinish. Reports median_ms, p99_ms and the process's peak memory
//    (peak_rss_mb) once the garage has shown every car.
//  - BM_SwitchCar: switching to the next car of the row: the wall time of the switch itself
//    (switch_ms: the model swap, the first time a model is built included) and the frames until
//    the stat bars stand on the new car's figures (bar_frames).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/App.h"
#include "garage/CarData.h"
#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"
#include "platform/ui/UIImage.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {
namespace {

using bench::PeakRssMB;
using bench::Ms;
using bench::Percentile;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A window, the renderers and the full menu opened on the garage.
struct Garage {
  bench::OffscreenGl gl;
  std::unique_ptr<Engine> e;
  CarUpgradeManager* cars = nullptr;
  CarUIController* bars = nullptr;
  std::string error;

  bool Open() {
    Log::SetConsoleLevel(LogLevel::Error);
    if (!gl.Open(kWidth, kHeight)) {
      error = gl.error;
      return false;
    }
    e = std::make_unique<Engine>();
    bench::SetUpGame(*e, kWidth, kHeight);
    e->prefs().SetInt(PrefKeys::PrefTutorial, 1);
    if (!e->LoadSceneNow(1)) {
      error = "the menu did not load";
      return false;
    }
    Steps(30);
    UIManager* menu = e->FindObjectOfType<UIManager>();
    cars = e->FindObjectOfType<CarUpgradeManager>();
    bars = e->FindObjectOfType<CarUIController>();
    if (!menu || !cars || !bars) {
      error = "the menu has no garage";
      return false;
    }
    menu->NavigateToGarage();
    Steps(60);
    return true;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) e->Step(1.0f / 60.0f);
  }
  void Draw() { gl.Draw(*e, kWidth, kHeight); }
  bool BarsSettled() const {
    const CarData* d = bars->currentDataToWorkOn.get();
    if (!d) return false;
    for (int i = 0; i < CarData::kTuningCount; ++i)
      if (const UIImage* b = bars->StatBar(i); b && std::fabs(b->fillAmount() - std::clamp(CarUIController::BarFill(*d, i), 0.0f, 1.0f)) > 1e-4f)
        return false;
    return true;
  }
};

void BM_GarageFrame(benchmark::State& state) {
  Garage g;
  if (!g.Open()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  // Every car once, so the peak covers all ten models built.
  for (int i = 0; i < g.cars->carCount(); ++i) {
    g.cars->SwitchCar(i);
    g.Steps(1);
    g.Draw();
  }
  g.cars->loadSelectedCar();
  for (int i = 0; i < 30; ++i) {  // warm up: uploads, glyph pages
    g.Steps(1);
    g.Draw();
  }
  std::vector<double> frame;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    g.e->Step(1.0f / 60.0f);
    g.Draw();
    frame.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }
  state.counters["median_ms"] = Percentile(frame, 0.5);
  state.counters["p99_ms"] = Percentile(frame, 0.99);
  state.counters["peak_rss_mb"] = PeakRssMB();
}
BENCHMARK(BM_GarageFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_SwitchCar(benchmark::State& state) {
  Garage g;
  if (!g.Open()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  std::vector<double> switchMs, frames;
  int next = g.cars->currentCarIndex;
  for (auto _ : state) {
    next = (next + 1) % g.cars->carCount();
    const auto t0 = std::chrono::steady_clock::now();
    g.cars->SwitchCar(next);
    switchMs.push_back(Ms(std::chrono::steady_clock::now() - t0));
    int n = 0;
    while (!g.BarsSettled() && n < 600) {
      g.e->Step(1.0f / 60.0f);
      g.Draw();
      ++n;
    }
    frames.push_back(n);
  }
  state.counters["switch_ms"] = Percentile(switchMs, 0.5);
  state.counters["switch_max_ms"] = Percentile(switchMs, 1.0);
  state.counters["bar_frames"] = Percentile(frames, 0.5);
}
BENCHMARK(BM_SwitchCar)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
