#pragma once
// What the benchmarks share: memory and time figures, and an offscreen window with both renderers.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"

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
    return ui != nullptr;
  }
};

}  // namespace brim::bench
