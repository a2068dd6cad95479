// The main menu as a player sees it, at 1280x720 on whatever GL the machine has (Mesa
// llvmpipe under SDL's offscreen driver on CI).
//  - BM_MenuFrame: 800 frames of the full menu at graphics quality 0 Low .. 3 Ultra (the
//    argument), 200 on each of the landing page, the career page, chapter 1's race list and
//    the garage (its showroom drawn behind). A frame is the engine step plus drawing the world
//    and the canvases, finished with glFinish. Reports median_ms, p99_ms, the medians of its
//    parts (step_ms, the engine step and recording the canvases; world_ms, the 3D;
//    canvases_ms, drawing the canvases and the swap), the median of each
//    screen's frames (landing_ms, career_ms, races_ms, garage_ms), the garage's world and
//    canvases (garage_world_ms, garage_canvases_ms) and the process's peak memory (peak_rss_mb).
//  - BM_StartToMenu: the brimvolt executable started on a fresh profile, from process start
//    to the menu's first frame (its buttons take input from then on): the boot scene, its own
//    1 s wait and the menu scene's load (menu_ms, median of the runs).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/App.h"
#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {
namespace {

using bench::PeakRssMB;
using bench::Ms;
using bench::Percentile;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_MenuFrame(benchmark::State& state) {
  bench::OffscreenGl gl;
  if (!bench::OpenOrSkip(state, gl, kWidth, kHeight)) return;
  auto& window = gl.window;
  auto& scene = gl.scene;
  auto& ui = gl.ui;
  {
    Engine e;
    bench::SetUpGame(e, kWidth, kHeight);
    e.prefs().SetInt(PrefKeys::PrefTutorial, 1);
    e.prefs().SetInt(PrefKeys::PrefStoryProgress, 4);
    const int quality = static_cast<int>(state.range(0));
    e.prefs().SetInt(PrefKeys::PrefGraphicsQuality, quality);
    e.quality().SetQualityLevel(quality);
    if (!e.LoadSceneNow(1)) {
      state.SkipWithError("the menu scene did not load");
      return;
    }
    UIManager* menu = e.FindObjectOfType<UIManager>();
    if (!menu) {
      state.SkipWithError("the menu has no UIManager");
      return;
    }
    std::vector<double> step, world, canvases;
    auto frame = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      e.Step(1.0f / 60.0f);
      // As the game draws: the canvases recorded, the world unless they cover it, the canvases.
      ui->Begin(kWidth, kHeight);
      ui->DrawCanvases(e, 1.0f, [&](std::string_view n) { return scene->FindTexture(n); });
      const auto t1 = std::chrono::steady_clock::now();
      scene->Render(e, kWidth, kHeight, ui->coversScreen());
      glFinish();
      const auto t2 = std::chrono::steady_clock::now();
      ui->End();
      glFinish();
      window->Swap();
      step.push_back(Ms(t1 - t0));
      world.push_back(Ms(t2 - t1));
      canvases.push_back(Ms(std::chrono::steady_clock::now() - t2));
    };
    for (int i = 0; i < 60; ++i) frame();  // warm up: uploads, glyph pages, the opening curtain
    step.clear();
    world.clear();
    canvases.clear();
    const std::vector<std::function<void()>> screens = {
        [&] { menu->NavigateToLanding(); }, [&] { menu->NavigateToCareer(); }, [&] { menu->OpenLevel(0); },
        [&] { menu->NavigateToGarage(); }};
    std::vector<double> times;
    std::vector<double> byScreen[4];
    long n = 0;
    for (auto _ : state) {
      const size_t screen = static_cast<size_t>(n / 200) % screens.size();
      if (n % 200 == 0) screens[screen]();
      ++n;
      const auto t0 = std::chrono::steady_clock::now();
      frame();
      times.push_back(Ms(std::chrono::steady_clock::now() - t0));
      byScreen[screen].push_back(times.back());
    }
    static const char* kScreens[] = {"landing_ms", "career_ms", "races_ms", "garage_ms"};
    for (size_t i = 0; i < screens.size(); ++i) state.counters[kScreens[i]] = Percentile(byScreen[i], 0.5);
    // The garage's parts: the only screen whose world shows.
    if (world.size() >= 200) {
      state.counters["garage_world_ms"] = Percentile(std::vector<double>(world.end() - 200, world.end()), 0.5);
      state.counters["garage_canvases_ms"] =
          Percentile(std::vector<double>(canvases.end() - 200, canvases.end()), 0.5);
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["step_ms"] = Percentile(step, 0.5);
    state.counters["world_ms"] = Percentile(world, 0.5);
    state.counters["canvases_ms"] = Percentile(canvases, 0.5);
    state.counters["peak_rss_mb"] = PeakRssMB();
    static const char* kLevels[] = {"Low", "Medium", "High", "Ultra"};
    state.SetLabel(std::string(kLevels[quality]) + ", " + window->glRenderer());
    e.Shutdown();
  }
  ui.reset();
  scene.reset();
}
BENCHMARK(BM_MenuFrame)->DenseRange(0, 3)->ArgName("quality")->Iterations(800)->Unit(benchmark::kMillisecond);

// Starts the game windowed (offscreen driver) on a fresh profile and returns the milliseconds
// from the fork to the menu's first frame, read from its log as it happens; -1 on failure.
double StartToMenuMs(const std::string& dataDir) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    dup2(pipeFd[1], STDERR_FILENO);
    close(pipeFd[0]);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string bin = BRIM_BINARY, d = "--data-dir", dir = dataDir, f = "--frames", nf = "100000";
    char* argv[] = {bin.data(), d.data(), dir.data(), f.data(), nf.data(), nullptr};
    execv(bin.c_str(), argv);
    _exit(127);
  }
  close(pipeFd[1]);
  FILE* in = fdopen(pipeFd[0], "r");
  char line[4096];
  double ms = -1;
  // The menu's first frame logs the races it opens.
  while (fgets(line, sizeof line, in)) {
    if (std::string(line).find("current open levels are") != std::string::npos) {
      ms = Ms(std::chrono::steady_clock::now() - t0);
      break;
    }
  }
  kill(pid, SIGTERM);
  while (fgets(line, sizeof line, in)) {
  }
  fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return ms;
}

void BM_StartToMenu(benchmark::State& state) {
  std::vector<double> runs;
  for (auto _ : state) {
    auto dir = std::filesystem::temp_directory_path() / ("brimvolt-bench-menu-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const double ms = StartToMenuMs(dir.string());
    std::filesystem::remove_all(dir);
    if (ms < 0) {
      state.SkipWithError("the game never reached its menu");
      break;
    }
    runs.push_back(ms);
  }
  state.counters["menu_ms"] = Percentile(runs, 0.5);
}
BENCHMARK(BM_StartToMenu)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
