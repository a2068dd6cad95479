#include "app/windowed/SdlFrontend.h"

#include <dlfcn.h>
#include <malloc.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <tuple>
#include <utility>

#include <fmt/format.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/audio/AudioSystem.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlInput.h"
#include "platform/render/UiDrawer.h"
#include "platform/render/Window.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/DashboardButton.h"
#include "presentation/EngineSound.h"
#include "race/RaceDashboard.h"

#ifdef __EMSCRIPTEN__
// WebGL names itself ("WebKit WebGL"), not the GPU under it; the debug extension tells the GPU
// where the browser allows it. The answer is malloc'd for the caller; null when it is not told.
EM_JS(char*, brim_web_gpu_name, (), {
  const gl = typeof GLctx !== "undefined" ? GLctx : null;
  const ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
  const name = ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : "";
  if (!name) return 0;
  const size = lengthBytesUTF8(name) + 1;
  const out = _malloc(size);
  stringToUTF8(name, out, size);
  return out;
});
#endif

namespace brim {
namespace {

// Seconds since this process started, from the kernel's record of its start (10 ms steps).
double SecondsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  // Field 22 is the start time; fields.substr starts at field 3.
  for (int i = 3; i <= 22 && fields >> f; ++i) {
  }
  const double startTicks = std::atof(f.c_str());
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double uptime = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

constexpr double kToastSeconds = 4.0;  // how long the screenshot's message stays on screen
// Below this the interface no longer has room for its panels and buttons.
constexpr int kMinWindowWidth = 800;
constexpr int kMinWindowHeight = 450;

// F12 pictures go with the player's data, not into the working directory, which may be
// read-only or anywhere at all; a profile kept nowhere (":memory:") puts them in the temp
// directory.
std::filesystem::path ScreenshotDirFor(const std::string& dataDirOption) {
  const std::string data = ResolveDataDir(dataDirOption);
  if (data == ":memory:") return std::filesystem::temp_directory_path() / "brimvolt-screenshots";
  return std::filesystem::path(data) / "screenshots";
}

// brimvolt-20260101-120000.png in `dir`; a second one within the same second gets -2, -3, ...
// rather than replacing the first.
std::filesystem::path TimestampedName(const std::filesystem::path& dir) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path name = dir / fmt::format("brimvolt-{}.png", stamp);
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n) name = dir / fmt::format("brimvolt-{}-{}.png", stamp, n);
  return name;
}

// SDL unloads EGL, and Mesa its driver, when video shuts down; whatever the driver still holds
// then looks like our leak to a leak checker, and some drivers crash when unloaded mid-exit.
// Keeping every library loaded so far until the process ends avoids both.
void PinLoadedLibraries() {
#ifndef __EMSCRIPTEN__  // a browser build loads no libraries
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

// Resident and peak resident memory of this process in MB, from /proc/self/status; 0 when absent.
std::pair<double, double> ResidentMemoryMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  double rss = 0.0, peak = 0.0;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024.0;
    else if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
  }
  return {rss, peak};
}

}  // namespace

SdlFrontend::SdlFrontend() = default;

SdlFrontend::~SdlFrontend() {
  input_.reset();  // closes the controllers
  ui_.reset();
  scene_.reset();
  if (ownsControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  const bool opened = window_ != nullptr;
  window_.reset();
  // The engine (and its sound device) is gone by now.
  if (opened) SDL_Quit();
}

bool SdlFrontend::Open(Engine& engine, const Options& o, std::string& error) {
#ifdef __GLIBC__
  // Big blocks (textures and surfaces of a software GL, sound being synthesised) go back to
  // the system when freed: by default the allocator raises this bound to the largest block
  // freed so far, and the heap then keeps their space after they are gone (about 4 MB here).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The sounds are synthesised while the window and the sound device open; the boot scene's
  // music is the first thing that needs them.
  auto& audio = engine.System<AudioSystem>();
  audio.clips().LoadAllInBackground();
  WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fitToDisplay = !o.sizeAsked;
  wo.fullscreen = o.fullscreen;
  wo.vsync = true;
  wo.resizable = true;
  window_ = Window::Create(wo, &error);
  if (!window_) return false;
  // A smaller window asked for on the command line is its own floor.
  SDL_SetWindowMinimumSize(window_->sdl(), std::min(kMinWindowWidth, window_->width()),
                           std::min(kMinWindowHeight, window_->height()));
  screenshotDir_ = ScreenshotDirFor(o.dataDir);
  PinLoadedLibraries();
  std::string why;
  scene_ = SceneRenderer::Create(&why);
  if (scene_) ui_ = UiDrawer::Create(&why);
  if (ui_) ui_->SetRetained(true);
  if (!scene_ || !ui_) {
    error = "Cannot draw the game: " + why + ". Use --headless to run without a window, or run under xvfb-run -a.";
    ui_.reset();
    scene_.reset();
    window_.reset();
    return false;
  }

  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) ownsControllers_ = true;
  else Log::Warning("Game controllers are not available: {}", SDL_GetError());
  input_ = std::make_unique<SdlInput>(engine);
  engine.System<UIEventSystem>().onUnhandledCancel = [&engine](UIEventSystem::CancelSource) {
    Log::Info("Escape: quitting");
    engine.RequestQuit();
  };
  if (ownsControllers_) input_->OpenConnectedPads();

  audio.UseSdlMixer();  // on failure it says so and stays silent

  SyncScreen(engine);
  start_ = SDL_GetPerformanceCounter();
  lastPresent_ = start_;
  return true;
}

void SdlFrontend::SyncScreen(Engine& engine) {
  // The canvas scales to the window; pointer positions are in the same units. The real size,
  // read after every change, never the one asked for.
  const WindowSize laid = window_->layoutSize();
  engine.screen().width = std::max(laid.width, 1);
  engine.screen().height = std::max(laid.height, 1);
  input_->SetWindowSize(engine.screen().width, engine.screen().height);
  const int dw = window_->drawableWidth(), dh = window_->drawableHeight();
  if (dw != drawnW_ || dh != drawnH_ || engine.screen().width != laidW_ || engine.screen().height != laidH_) {
    Log::Info("Window {}x{}, drawable {}x{}", engine.screen().width, engine.screen().height, dw, dh);
    drawnW_ = dw; drawnH_ = dh; laidW_ = engine.screen().width; laidH_ = engine.screen().height;
  }
}

int SdlFrontend::RefreshRate() { return window_ ? window_->refreshRate() : 0; }

std::string SdlFrontend::RendererName() {
  if (!window_) return std::string();
#ifdef __EMSCRIPTEN__
  if (char* gpu = brim_web_gpu_name()) {
    std::string name = gpu;
    std::free(gpu);
    return name;
  }
#endif
  return window_->glRenderer();
}

double SdlFrontend::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool SdlFrontend::Pump(Engine& engine) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Act(engine, input_->Handle(ev));
  for (FrontendAction a : input_->TakeKeyActions()) Act(engine, a);
  SyncScreen(engine);
  // The player's car arrives with the race; give it its engine hum and the race screen its
  // speedometer and clock once they are there.
  if (presented_ % 30 == 0) {
    if (!engineSound_) engineSound_ = EngineSound::AttachToPlayer(engine);
    if (!dashboard_) dashboard_ = RaceDashboard::AttachToRace(engine);
  }
  return !input_->quitRequested();
}

void SdlFrontend::Act(Engine& engine, FrontendAction action) {
  switch (action) {
    case FrontendAction::None: break;
    case FrontendAction::Back:
      // The UI event system reads the same press from the engine's input: the screen's way
      // back takes it, and where there is none it quits (onUnhandledCancel).
      break;
    case FrontendAction::Screenshot: screenshotPending_ = true; break;
    case FrontendAction::FrameOverlay: overlay_ = !overlay_; break;
    case FrontendAction::Fullscreen: SetFullscreen(engine, !window_->fullscreen()); break;
    case FrontendAction::Camera: {
      // A camera button on screen takes the key itself, so its listeners hear the press.
      bool taken = false;
      for (DashboardButton* d : engine.FindObjectsOfType<DashboardButton>())
        if (d->isActiveAndEnabled() && d->buttonType == DashboardButtonType::ChangeCamera) taken = true;
      if (!taken)
        if (CarCamera* cam = CarCamera::Active(engine)) cam->ChangeCamera();
      break;
    }
  }
}

void SdlFrontend::Draw(Engine& engine) {
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  const float ratio = static_cast<float>(w) / static_cast<float>(std::max(engine.screen().width, 1));
  // The interface is recorded first: where it covers the whole window the world is not drawn.
  ui_->Begin(w, h);
  ui_->DrawCanvases(engine, ratio, [this](std::string_view name) { return scene_->FindTexture(name); });
  std::vector<std::string> lines;
  if (overlay_) {
    std::vector<float> recent(frameMs_.begin(), frameMs_.begin() + std::min<long>(presented_, frameMs_.size()));
    if (!recent.empty()) {
      std::sort(recent.begin(), recent.end());
      const float mean = std::accumulate(recent.begin(), recent.end(), 0.0f) / static_cast<float>(recent.size());
      lines.push_back(fmt::format("frame {:.1f} ms  ({:.0f} fps)", mean, mean > 0 ? 1000.0f / mean : 0.0f));
      lines.push_back(fmt::format("median {:.1f}  worst {:.1f} ms", recent[recent.size() / 2], recent.back()));
    }
    const RenderStats& rs = scene_->stats();
    lines.push_back(fmt::format("draws {}  culled {}  batches {}", rs.draws, rs.culled, rs.batches));
    const double screen = static_cast<double>(std::max(w, 1)) * static_cast<double>(std::max(h, 1));
    lines.push_back(fmt::format("ui quads {}  batches {}  drawn {:.0f}%{}", uiStats_.quads, uiStats_.batches,
                                100.0 * static_cast<double>(uiStats_.redrawnPixels) / screen,
                                uiStats_.retained ? " (kept)" : ""));
    // Read twice a second: the file is cheap but not free.
    if (presented_ - memoryReadAt_ >= 30 || memoryReadAt_ < 0) {
      memoryReadAt_ = presented_;
      std::tie(residentMb_, peakMb_) = ResidentMemoryMB();
    }
    lines.push_back(fmt::format("memory {:.0f} MB  peak {:.0f} MB", residentMb_, peakMb_));
    lines.push_back(fmt::format("{}x{}  {}", w, h, window_->glRenderer()));
  }
  if (!toast_.empty() && Now() < toastUntil_) lines.push_back(toast_);
  ui_->DrawOverlay(lines, ratio);
  scene_->Render(engine, w, h, ui_->coversScreen());
  ui_->End();
  uiStats_ = ui_->renderer().stats();  // shown on the next frame, once complete
}

void SdlFrontend::Present(Engine& engine) {
  Draw(engine);
  if (screenshotPending_) {
    screenshotPending_ = false;
    SaveScreenshot();
  }
  window_->Swap();
  const Uint64 now = SDL_GetPerformanceCounter();
  frameMs_[static_cast<size_t>(presented_) % frameMs_.size()] =
      static_cast<float>(static_cast<double>(now - lastPresent_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency()));
  lastPresent_ = now;
  if (presented_++ == 0) Log::Info("First frame presented {:.0f} ms after start", SecondsSinceProcessStart() * 1000.0);
}

void SdlFrontend::SaveScreenshot() {
  // The frame just drawn, before the message about it joins the picture.
  std::error_code ec;
  std::filesystem::create_directories(screenshotDir_, ec);
  std::string error;
  const std::string path = TimestampedName(screenshotDir_).string();
  if (ec) {
    error = fmt::format("cannot make {}: {}", screenshotDir_.string(), ec.message());
  } else if (FrameCapture::Screenshot(path, window_->drawableWidth(), window_->drawableHeight(), &error)) {
    Log::Info("Screenshot saved to {}", path);
    toast_ = "Screenshot saved to " + path;
    toastUntil_ = Now() + kToastSeconds;
    return;
  }
  Log::Error("Screenshot failed: {}", error);
  toast_ = "Screenshot failed: " + error;
  toastUntil_ = Now() + kToastSeconds;
}

void SdlFrontend::SetFullscreen(Engine& engine, bool on) {
  if (on) {
    windowedW_ = window_->width();
    windowedH_ = window_->height();
    window_->SetFullscreen(true);
  } else {
    window_->SetFullscreen(false);
    // Without a window manager SDL can miss the window going back to its old size and go on
    // reporting the screen's; saying the size again keeps what is drawn and what is shown one.
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_->sdl(), windowedW_, windowedH_);
  }
  SyncScreen(engine);  // this frame already lays out for the new size
}

bool SdlFrontend::Resize(Engine& engine, int width, int height) {
  if (window_->fullscreen()) SetFullscreen(engine, false);
  SDL_SetWindowSize(window_->sdl(), width, height);
  SyncScreen(engine);
  return true;
}

bool SdlFrontend::Screenshot(Engine& engine, const std::string& path) {
  // The last frame went to the screen with the swap; draw it again to read it back.
  Draw(engine);
  std::string error;
  if (!FrameCapture::Screenshot(path, window_->drawableWidth(), window_->drawableHeight(), &error)) {
    Log::Error("Screenshot {} failed: {}", path, error);
    return false;
  }
  Log::Info("Screenshot saved to {}", path);
  return true;
}

}  // namespace brim
