// The race on screen, as a player sees it: race 3 (six cars) at 1280x720 on whatever GL the
// machine has (Mesa llvmpipe under SDL's offscreen driver on CI).
//  - BM_RaceFrame: 1,000 frames after the countdown with the autopilot driving the player's car,
//    at graphics quality 0 Low .. 3 Ultra (first argument); second argument 0 with the on-screen
//    touch controls drawn, 1 with them hidden as on a desktop driven by keys (control scheme 4).
//    A frame is the engine step (physics, AI, HUD logic) plus drawing the world and the UI,
//    finished with glFinish so the rasteriser's work is counted. Reports median_ms, p99_ms, the
//    CPU time of all threads per frame (cpu_ms: llvmpipe's rasteriser threads included), and
//    the medians of its parts: step_ms, world_ms (3D, mini map included) and hud_ms (canvases
//    and the swap); the shadow-map texels drawn per frame (shadow_ktexels, thousands) and the
//    process's peak memory (peak_rss_mb).
//  - BM_StartToFirstFrame: the brimvolt executable started on race 3; what it logs as the time
//    from process start to its first presented frame (first_frame_ms, median of the runs).
//  - BM_GameWhileRacing: the executable racing for 1,200 frames; its peak memory.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "app/App.h"
#include "app/RaceRun.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "platform/ui/Text.h"

namespace brim {
namespace {

using bench::PeakRssMB;
using bench::Ms;
using bench::Percentile;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRace = 3;
constexpr int kHeaviestRace = 47;  // chapter 5, race 8

void BM_RaceFrame(benchmark::State& state) {
  bench::OffscreenGl gl;
  if (!bench::OpenOrSkip(state, gl, kWidth, kHeight)) return;
  auto& window = gl.window;
  auto& scene = gl.scene;
  auto& ui = gl.ui;
  {
    Engine e;
    bench::SetUpGame(e, kWidth, kHeight);
    const int race = state.range(2);
    SetCurrentCareerRace(e.prefs(), race);
    // A player past the first race's lesson (race 3 cannot be reached before it).
    e.prefs().SetInt(PrefKeys::PrefTutorial, 1);
    const int quality = static_cast<int>(state.range(0));
    const bool touchHidden = state.range(1) == 1;
    e.prefs().SetInt(PrefKeys::PrefGraphicsQuality, quality);
    e.quality().SetQualityLevel(quality);
    e.prefs().SetInt(PrefKeys::PrefSettingsControllerType, touchHidden ? 4 : 0);
    if (!e.LoadSceneNow(2)) {
      state.SkipWithError("the race scene did not load");
      return;
    }
    RaceRun::Settings rs;
    rs.race = race;
    rs.autopilot = true;
    RaceRun run(rs);
    // Lobby, loading and countdown, without drawing: the measured frames are racing frames.
    auto released = [&] {
      LevelController* lc = LevelController::Instance;
      Text* t = lc && lc->levelModel ? lc->levelModel->racecouter.get() : nullptr;
      return t && t->text() == "GO";
    };
    for (int i = 0; i < 60 * 60 && !released(); ++i) {
      run.BeforeFrame(e);
      e.Step(1.0f / 60.0f);
      run.AfterFrame(e);
    }
    if (!released()) {
      state.SkipWithError("the countdown never reached GO");
      return;
    }
    auto draw = [&] {
      gl.Draw(e, kWidth, kHeight);
    };
    for (int i = 0; i < 30; ++i) {  // warm up: uploads, glyph pages, scenery
      run.BeforeFrame(e);
      e.Step(1.0f / 60.0f);
      run.AfterFrame(e);
      draw();
    }
    std::vector<double> frame, step, world, hud;
    double shadowTexels = 0.0;
    timespec c0{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      run.BeforeFrame(e);
      e.Step(1.0f / 60.0f);
      run.AfterFrame(e);
      const auto t1 = std::chrono::steady_clock::now();
      scene->Render(e, kWidth, kHeight);
      glFinish();
      const auto t2 = std::chrono::steady_clock::now();
      shadowTexels += static_cast<double>(scene->stats().stillShadowTexels + scene->stats().movingShadowTexels);
      ui->Begin(kWidth, kHeight);
      ui->DrawCanvases(e, 1.0f, [&](std::string_view n) { return scene->FindTexture(n); });
      ui->End();
      glFinish();
      window->Swap();
      const auto t3 = std::chrono::steady_clock::now();
      frame.push_back(Ms(t3 - t0));
      step.push_back(Ms(t1 - t0));
      world.push_back(Ms(t2 - t1));
      hud.push_back(Ms(t3 - t2));
    }
    timespec c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    state.counters["cpu_ms"] = ((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6) / static_cast<double>(frame.size());
    state.counters["median_ms"] = Percentile(frame, 0.5);
    state.counters["p99_ms"] = Percentile(frame, 0.99);
    state.counters["step_ms"] = Percentile(step, 0.5);
    state.counters["world_ms"] = Percentile(world, 0.5);
    state.counters["hud_ms"] = Percentile(hud, 0.5);
    state.counters["draws"] = scene->stats().draws;
    state.counters["batches"] = scene->stats().batches;
    state.counters["peak_rss_mb"] = PeakRssMB();
    // Shadow-map texels drawn per frame, thousands: what the shadow caching saves.
    state.counters["shadow_ktexels"] = shadowTexels / 1000.0 / static_cast<double>(std::max<size_t>(frame.size(), 1));
    static const char* kLevels[] = {"Low", "Medium", "High", "Ultra"};
    state.SetLabel(std::string(kLevels[quality]) + ", race " + std::to_string(race) + ", " + window->glRenderer() +
                   (touchHidden ? ", touch controls hidden" : ""));
    e.Shutdown();
  }
  ui.reset();
  scene.reset();
}
BENCHMARK(BM_RaceFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {kRace}})
    ->ArgNames({"quality", "touch_hidden", "race"})
    ->Iterations(1000)->Unit(benchmark::kMillisecond);
// The heaviest road of the career: chapter 5's mountain highway, 3 km with a tunnel, a bridge
// on piers and 40 m of climb, in embankments all the way.
BENCHMARK(BM_RaceFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1}, {kHeaviestRace}})
    ->ArgNames({"quality", "touch_hidden", "race"})
    ->Iterations(1000)->Unit(benchmark::kMillisecond);

// Runs the game with these arguments under the offscreen driver; output and peak memory.
bench::ChildRun RunGame(const std::vector<std::string>& args) {
  return bench::RunChild(BRIM_BINARY, args, /*withErrors=*/true,
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
}

std::string TempDataDir() {
  auto dir = std::filesystem::temp_directory_path() / ("brimvolt-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::string dir = TempDataDir();
  std::vector<double> firsts;
  const std::regex line("First frame presented ([0-9]+) ms after start");
  for (auto _ : state) {
    bench::ChildRun r = RunGame({"--race", std::to_string(kRace), "--frames", "1", "--data-dir", dir});
    std::smatch m;
    if (r.exitCode != 0 || !std::regex_search(r.output, m, line)) {
      state.SkipWithError(("the game did not present a frame: " + r.output.substr(0, 400)).c_str());
      break;
    }
    firsts.push_back(std::stod(m[1]));
  }
  state.counters["first_frame_ms"] = Percentile(firsts, 0.5);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_GameWhileRacing(benchmark::State& state) {
  const std::string dir = TempDataDir();
  for (auto _ : state) {
    bench::ChildRun r = RunGame({"--race", std::to_string(kRace), "--start", "--autopilot", "--frames", "1200", "--data-dir", dir});
    if (r.exitCode != 0) {
      state.SkipWithError(("the game failed: " + r.output.substr(0, 400)).c_str());
      break;
    }
    state.counters["peak_rss_mb"] = r.peakRssMb;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameWhileRacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
