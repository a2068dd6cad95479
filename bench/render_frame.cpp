// Cost of drawing one race frame at 1280x720 on whatever GL the machine has (Mesa llvmpipe on
// CI): ~300 boxes and wheels, a ground plane and road, ~40 text labels and HUD panels. Each
// iteration ends with glFinish so the rasteriser's work is counted, not just the submission.
// Reported: mean time per frame, the median (median_ms) and the CPU time of all threads per
// frame (all_threads_cpu_ms), which is the rasteriser's real work on llvmpipe.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/Color.h"
#include "platform/render/ColorLookupFilter.h"
#include "platform/render/ColorLookupTable.h"
#include "platform/render/Font.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/UIRenderer.h"
#include "platform/render/Window.h"

namespace {
using namespace brim;

// Draws a made-up race scene through the 3D and UI renderers, either for timing or for a single
// screenshot. main builds one Scene, with its window, meshes and fonts, and publishes it through
// g_scene, which the benchmarks share; if Init fails they are skipped. Each benchmark passes
// RunFrames a set of Parts bits that choose the passes of a frame, in the order mini map, main
// view, optional full-screen filter, HUD. Motion follows a frame-counted time, not the clock, so
// frame n shows the same picture in each run.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Scene {
  // Declared first so that it is destroyed last: members below hold GL objects that need the
  // window's context while they are freed.
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer3D> renderer;
  std::unique_ptr<UIRenderer> ui;
  std::unique_ptr<ColorLookupFilter> filter;
  std::unique_ptr<RenderTarget> miniMap;
  std::unique_ptr<Font> regular, bold;
  std::unique_ptr<Mesh> box, wheel, ground, road, marking;
  std::vector<glm::mat4> boxes;
  std::vector<glm::vec4> colours;
  std::string error;

  // Returns false, with the reason in error, at the first group that fails. The window comes
  // before the rest because the renderers, render target and meshes are created in its GL context.
  bool Init() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    window = Window::Create(o, &error);
    if (!window) return false;
    renderer = Renderer3D::Create(&error);
    ui = UIRenderer::Create(&error);
    filter = ColorLookupFilter::Create(&error);
    miniMap = RenderTarget::Create(256, 256, &error);
    regular = Font::Load(Font::kRegularPath, &error);
    bold = Font::Load(Font::kBoldPath, &error);
    if (!renderer || !ui || !filter || !miniMap || !regular || !bold) return false;
    filter->SetTable(ColorLookupTable::Grayscale());

    std::vector<glm::vec3> line;
    for (int i = 0; i < 64; ++i) {
      // 64 points on a 120 by 80 ellipse. The last lies one step short of the first, and closed
      // joins them, so no point is repeated.
      const float a = 6.2831853f * static_cast<float>(i) / 64.0f;
      line.push_back({std::cos(a) * 120.0f, 0.0f, std::sin(a) * 80.0f});
    }
    RibbonOptions roadOpts;
    roadOpts.width = 14;
    roadOpts.closed = true;
    RibbonOptions markOpts = roadOpts;
    // The centre line copies the road's options so it stays closed on the same path, but it is 0.3
    // wide and lifted so the two surfaces do not fight for depth.
    markOpts.width = 0.3f;
    markOpts.lift = 0.02f;
    box = Mesh::Create(MeshBuilder::Box({1, 1, 1}), &error);
    wheel = Mesh::Create(MeshBuilder::Wheel(0.35f, 0.25f), &error);
    ground = Mesh::Create(MeshBuilder::Plane({600, 600}, 8), &error);
    road = Mesh::Create(MeshBuilder::Ribbon(line, roadOpts, {0.25f, 0.25f, 0.27f, 1}), &error);
    marking = Mesh::Create(MeshBuilder::Ribbon(line, markOpts, {1, 1, 1, 1}), &error);
    if (!box || !wheel || !ground || !road || !marking) return false;

    // Scenery boxes along the track, in several sizes and colours.
    for (int i = 0; i < 300; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 300.0f;
      // Odd boxes stand outside the road and even ones inside. On the x axis the centre line is at
      // 120 and the rows at 120 * 1.15 = 138 and 120 * 0.85 = 102, clear of the 14-wide road.
      const float r = (i % 2) ? 1.15f : 0.85f;
      glm::mat4 m = glm::translate(glm::mat4(1), {std::cos(a) * 120.0f * r, 1.5f, std::sin(a) * 80.0f * r});
      m = glm::rotate(m, a, {0, 1, 0});
      m = glm::scale(m, {2.0f + static_cast<float>(i % 5), 3.0f + static_cast<float>(i % 7), 2.0f});
      boxes.push_back(m);
      colours.push_back({0.3f + 0.1f * static_cast<float>(i % 7), 0.4f, 0.5f + 0.05f * static_cast<float>(i % 9), 1});
    }
    return true;
  }

  enum class View { Chase, Overview, TopDown };

  FrameParams Camera(View view) const {
    FrameParams p;
    if (view == View::TopDown) {
      // The view is almost straight down, so the usual +y up vector would be nearly parallel to it
      // and leave the picture's rotation ill-defined; -z serves as up instead.
      p.view = glm::lookAt(glm::vec3(0, 250, 0.1f), glm::vec3(0), glm::vec3(0, 0, -1));
      p.projection = glm::ortho(-150.0f, 150.0f, -150.0f, 150.0f, 1.0f, 500.0f);
    } else if (view == View::Overview) {
      // High above one end: every box and car is in view, nothing is culled.
      p.view = glm::lookAt(glm::vec3(0, 120, -230), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
      p.projection = glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 1.0f, 800.0f);
    } else {
      // Chase camera behind a car on the track, looking along it.
      p.view = glm::lookAt(glm::vec3(120, 4, -10), glm::vec3(110, 1.5f, 25), glm::vec3(0, 1, 0));
      p.projection = glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 0.3f, 800.0f);
    }
    p.fogDensity = view == View::TopDown ? 0.0f : 0.003f;
    return p;
  }

  // Submits 343 draws: ground, road, marking, 300 boxes and 8 cars of 5 pieces each. It must run
  // between BeginFrame and EndFrame, whose camera decides what is visible. t affects only the
  // cars.
  void World(float t) {
    MeshMaterial groundMat;
    groundMat.colour = {0.3f, 0.55f, 0.25f, 1};
    renderer->Draw(*ground, glm::mat4(1), groundMat);
    renderer->Draw(*road, glm::translate(glm::mat4(1), {0, 0.01f, 0}), MeshMaterial{});
    MeshMaterial markMat;
    markMat.unlit = true;
    renderer->Draw(*marking, glm::translate(glm::mat4(1), {0, 0.01f, 0}), markMat);
    MeshMaterial m;
    for (size_t i = 0; i < boxes.size(); ++i) {
      m.colour = colours[i];
      renderer->Draw(*box, boxes[i], m);
    }
    // Eight cars: a body and four wheels each.
    for (int c = 0; c < 8; ++c) {
      // The field moves at 0.1 rad per unit of t, with the cars 0.05 rad apart. At t = 3 car 0 is
      // at 0.3 rad, near x = 115, z = 24, in front of the chase camera.
      const float a = t * 0.1f + static_cast<float>(c) * 0.05f;
      // Turning by -a points the car's long z axis along (-sin a, 0, cos a), the direction of
      // travel on a circle and close to it on this oval.
      const glm::mat4 car = glm::rotate(glm::translate(glm::mat4(1), {std::cos(a) * 120, 0.6f, std::sin(a) * 80}),
                                        -a, {0, 1, 0});
      m.colour = ColorFromHex(0xD02020 + static_cast<std::uint32_t>(c) * 0x101010);
      // The scale goes on a copy of the matrix, so the wheels below inherit the car's place and
      // heading but not its stretch.
      renderer->Draw(*box, glm::scale(car, {1.8f, 0.8f, 4.2f}), m);
      m.colour = {0.1f, 0.1f, 0.1f, 1};
      for (int w = 0; w < 4; ++w) {
        // Bit 0 of w picks the side and bit 1 the axle: w = 2 gives (-0.9, -0.25, 1.4). The
        // height, 0.6 - 0.25 = 0.35, equals the wheel radius, so the tyres touch y = 0.
        const glm::vec3 at{(w % 2) ? 0.9f : -0.9f, -0.25f, (w / 2) ? 1.4f : -1.4f};
        renderer->Draw(*wheel, glm::translate(car, at), m);
      }
    }
  }

  // Draws over what the window already holds, so it has to follow the 3D view. With withMiniMap it
  // samples the mini map's texture, which the caller must have rendered first.
  void Hud(bool withMiniMap) {
    ui->BeginFrame(kWidth, kHeight);
    UIStyle panel;
    panel.colour = {0, 0, 0, 0.5f};
    panel.cornerRadius = 12;
    TextStyle big;
    big.size = 48;
    big.hAlign = HAlign::Centre;
    big.vAlign = VAlign::Middle;
    TextStyle small;
    small.size = 20;
    small.vAlign = VAlign::Middle;
    const glm::vec4 gold = ColorFromHex(0xFFD700);
    ui->DrawRect({20, 20, 220, 70}, panel);
    ui->DrawText(*bold, {{"LAP ", glm::vec4(1)}, {"2/3", gold}}, {20, 20, 220, 70}, big);
    ui->DrawRect({kWidth - 240.0f, 20, 220, 70}, panel);
    ui->DrawText(*bold, {{"1", gold}, {"st", glm::vec4(1)}}, {kWidth - 240.0f, 20, 220, 70}, big);
    UIStyle bar;
    bar.colour = ColorFromHex(0x33CC66);
    bar.cornerRadius = 8;
    bar.fill = FillMethod::Horizontal;
    bar.fillAmount = 0.7f;
    ui->DrawRect({20, kHeight - 60.0f, 400, 30}, bar);
    UIStyle gauge;
    gauge.colour = ColorFromHex(0xFF5555);
    gauge.fill = FillMethod::Radial;
    gauge.fillAmount = 0.62f;
    ui->DrawCircle({kWidth - 120.0f, kHeight - 120.0f}, 90, gauge);
    ui->DrawText(*bold, "143 km/h", {kWidth - 330.0f, kHeight - 140.0f, 300, 40}, big, glm::vec4(1));
    // Standings: 8 rows of position, driver name and gap, plus a row of button captions.
    static const char* names[] = {"You", "Rosa", "Kenji", "Amara", "Lucas", "Mira", "Tomasz", "Ines"};
    for (int i = 0; i < 8; ++i) {
      const float y = 110.0f + static_cast<float>(i) * 34.0f;
      ui->DrawRect({20, y, 260, 30}, panel);
      ui->DrawText(*bold, std::to_string(i + 1), {28, y, 30, 30}, small, gold);
      ui->DrawText(*regular, names[i], {60, y, 140, 30}, small, glm::vec4(1));
      ui->DrawText(*regular, fmt::format("+{}.2s", i * 3), {190, y, 80, 30}, small, glm::vec4(0.8f));
    }
    for (int i = 0; i < 12; ++i) {
      const Rect r{300.0f + static_cast<float>(i % 6) * 110.0f, kHeight - 130.0f + static_cast<float>(i / 6) * 50.0f,
                   100, 40};
      ui->DrawRect(r, panel);
      TextStyle s = small;
      s.hAlign = HAlign::Centre;
      ui->DrawText(*regular, i % 2 ? "Nitro" : "Brake", r, s, glm::vec4(1));
    }
    if (withMiniMap) {
      UIStyle round;
      round.cornerRadius = 100;
      round.borderWidth = 4;
      round.borderColour = glm::vec4(1);
      ui->DrawImage(miniMap->colour(), {kWidth - 230.0f, 110, 200, 200}, round);
    }
    ui->EndFrame();
  }
};

Scene* g_scene = nullptr;

// CPU time of the whole process, rasteriser threads included: steadier than wall time on a
// busy machine, and what a software renderer really costs.
double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Takes a copy so the caller's samples keep their order. An even count gives the upper middle
// value: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// kFilter grades inside the 3D pass; kFilterPass uses the separate full-screen post pass.
enum Parts { k3D = 1, kUI = 2, kMiniMap = 4, kFilter = 8, kOverview = 16, kFilterPass = 32 };

void RunFrames(benchmark::State& state, int parts) {
  if (!g_scene) {
    state.SkipWithError("no GL window");
    return;
  }
  Scene& s = *g_scene;
  // The filter is shared by the benchmarks, so the blend is set in both cases; otherwise a
  // filtered run would carry over into the next.
  s.filter->SetBlend((parts & (kFilter | kFilterPass)) ? 1.0f : 0.0f);
  const bool postPass = (parts & kFilterPass) && s.filter->active();
  std::vector<double> ms;
  const double cpuStart = ProcessCpuMs();
  float t = 0;
  int draws = 0, batches = 0, uiBatches = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t += 1.0f / 60.0f;
    if (parts & kMiniMap) {
      s.renderer->BeginFrame(s.Camera(Scene::View::TopDown), *s.miniMap);
      s.World(t);
      s.renderer->EndFrame();
    }
    FrameParams camera = s.Camera((parts & kOverview) ? Scene::View::Overview : Scene::View::Chase);
    // Left unset for the post pass, where the colours would otherwise be graded twice.
    if (parts & kFilter) camera.colourFilter = s.filter.get();
    // The post pass needs the 3D view in an off-screen target. Apply then brings it to the window,
    // before the HUD is drawn, so the interface keeps its own colours.
    if (postPass) s.renderer->BeginFrame(camera, *s.filter->SceneTarget(kWidth, kHeight));
    else s.renderer->BeginFrame(camera, kWidth, kHeight);
    // Without k3D the frame is still begun and ended, so the HUD-only run carries the clearing
    // cost that BM_ClearOnly measures alone.
    if (parts & k3D) s.World(t);
    s.renderer->EndFrame();
    draws = s.renderer->stats().draws;
    batches = s.renderer->stats().batches;
    if (postPass) s.filter->Apply(kWidth, kHeight);
    if (parts & kUI) {
      s.Hud((parts & kMiniMap) != 0);
      uiBatches = s.ui->stats().batches;
    }
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_ms"] = Median(ms);
  // This can exceed the wall time of a frame: 40 ms of CPU in a 10 ms frame means four cores busy
  // on average.
  state.counters["all_threads_cpu_ms"] = ms.empty() ? 0.0 : (ProcessCpuMs() - cpuStart) / static_cast<double>(ms.size());
  state.counters["draws"] = draws;
  state.counters["gl_calls_3d"] = batches;
  state.counters["gl_calls_ui"] = uiBatches;
}

void BM_RaceFrame(benchmark::State& state) { RunFrames(state, k3D | kUI); }
void BM_RaceFrameMiniMapAndFilter(benchmark::State& state) { RunFrames(state, k3D | kUI | kMiniMap | kFilter); }
void BM_RaceFrameMiniMap(benchmark::State& state) { RunFrames(state, k3D | kUI | kMiniMap); }
void BM_RaceFrameFilter(benchmark::State& state) { RunFrames(state, k3D | kUI | kFilter); }
void BM_RaceFrameFilterPostPass(benchmark::State& state) { RunFrames(state, k3D | kUI | kFilterPass); }
void BM_RaceFrameAllVisible(benchmark::State& state) { RunFrames(state, k3D | kUI | kOverview); }
void BM_WorldOnly(benchmark::State& state) { RunFrames(state, k3D); }
void BM_HudOnly(benchmark::State& state) { RunFrames(state, kUI); }
void BM_ClearOnly(benchmark::State& state) { RunFrames(state, 0); }

// Real time steers the iteration count, since the CPU time of the calling thread alone would miss
// the rasteriser's worker threads.
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RaceFrameMiniMapAndFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RaceFrameMiniMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RaceFrameFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RaceFrameFilterPostPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RaceFrameAllVisible)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_HudOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

// --shot=FILE.png writes one full frame (mini map and HUD) and exits; --overview takes it from
// the camera that sees everything, --grey with the black-and-white filter on.
int main(int argc, char** argv) {
  std::string shot;
  bool overview = false;
  bool grey = false;
  // The flags handled here are taken out and the others moved down from slot 1, so the benchmark
  // library does not see them: --grey --benchmark_list_tests leaves the second flag in argv[1] and
  // argc at 2.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--shot=", 0) == 0) shot = a.substr(7);
    else if (a == "--overview") overview = true;
    else if (a == "--grey") grey = true;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  brim::Log::SetConsoleLevel(brim::LogLevel::Warning);
  Scene scene;
  if (scene.Init()) g_scene = &scene;
  else std::fprintf(stderr, "render_frame: %s\n", scene.error.c_str());
  if (!shot.empty()) {
    if (!g_scene) return 1;
    scene.renderer->BeginFrame(scene.Camera(Scene::View::TopDown), *scene.miniMap);
    scene.World(3.0f);
    scene.renderer->EndFrame();
    FrameParams camera = scene.Camera(overview ? Scene::View::Overview : Scene::View::Chase);
    scene.filter->SetBlend(grey ? 1.0f : 0.0f);
    // Attached even without --grey; the blend of 0 then stands for no grading.
    camera.colourFilter = scene.filter.get();
    scene.renderer->BeginFrame(camera, kWidth, kHeight);
    scene.World(3.0f);
    scene.renderer->EndFrame();
    scene.Hud(true);
    std::string error;
    // Nothing swaps the window before this, since a swap leaves the back buffer's contents
    // undefined.
    if (!brim::FrameCapture::Screenshot(shot, kWidth, kHeight, &error)) {
      std::fprintf(stderr, "render_frame: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // scene is destroyed on return, so the shared pointer is cleared first.
  g_scene = nullptr;
  return 0;
}
