#pragma once
// What the benchmarks share: memory and time figures, and an offscreen window with both renderers.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"
#include "profile/Profile.h"

namespace brim::bench {

inline double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// A window without vsync (offscreen unless the caller chose a video driver) and the two renderers.
struct OffscreenGl {
  std::unique_ptr<Window> window;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<UiDrawer> ui;
  std::string error;

  bool Open(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = false;
    window = Window::Create(wo, &error);
    if (!window) return false;
    scene = SceneRenderer::Create(&error);
    ui = scene ? UiDrawer::Create(&error) : nullptr;
    if (ui) ui->SetRetained(true);  // as the game's window does
    return ui != nullptr;
  }

  // One frame as the game draws it: the canvases recorded, the world (unless they cover it),
  // the canvases drawn, finished so the rasteriser's work is counted, then shown.
  void Draw(Engine& e, int width, int height) {
    ui->Begin(width, height);
    ui->DrawCanvases(e, 1.0f, [&](std::string_view n) { return scene->FindTexture(n); });
    scene->Render(e, width, height, ui->coversScreen());
    ui->End();
    glFinish();
    window->Swap();
  }
};

// The windowed benchmarks' opening: a quiet log and the window, or the benchmark skipped
// with the reason.
inline bool OpenOrSkip(benchmark::State& state, OffscreenGl& gl, int width, int height) {
  Log::SetConsoleLevel(LogLevel::Warning);
  if (gl.Open(width, height)) return true;
  state.SkipWithError(gl.error.c_str());
  return false;
}

// The game in `e`: its components and scenes, a screen of the window's size and, unless
// `firstRun` is false, the first-run profile.
inline void SetUpGame(Engine& e, int width, int height, bool firstRun = true) {
  RegisterGameComponents();
  RegisterGameScenes(e);
  if (firstRun) setInititialValue(e.prefs());
  e.screen().width = width;
  e.screen().height = height;
}

}  // namespace brim::bench
