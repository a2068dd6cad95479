#pragma once
// Window, renderer, audio and SDL input for desktop play.
#include <SDL.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "platform/engine/Ref.h"
#include "platform/render/KeyBindings.h"
#include "platform/render/UIRenderer.h"

namespace brim {

class EngineSound;
class RaceDashboard;
class SceneRenderer;
class SdlInput;
class UiDrawer;
class Window;

class SdlFrontend : public Frontend {
 public:
  SdlFrontend();
  ~SdlFrontend() override;

  bool Open(Engine& engine, const Options& o, std::string& error) override;
  bool Pump(Engine& engine) override;
  double Now() override;
  int RefreshRate() override;
  std::string RendererName() override;
  void Present(Engine& engine) override;
  bool Screenshot(Engine& engine, const std::string& path) override;
  bool Resize(Engine& engine, int width, int height) override;

 private:
  // World, interface and (when on) the frame-time overlay into the back buffer.
  void Draw(Engine& engine);
  void Act(Engine& engine, FrontendAction action);
  void SyncScreen(Engine& engine);
  // F12: a timestamped picture in the data directory's screenshots folder, and a message on
  // screen that says where it went.
  void SaveScreenshot();
  // F11 both ways; back in a window, the size it had before.
  void SetFullscreen(Engine& engine, bool on);

  // Declared first so it goes last: every GL object must be gone before the window.
  std::unique_ptr<Window> window_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiDrawer> ui_;
  std::unique_ptr<SdlInput> input_;
  bool ownsControllers_ = false;
  Uint64 start_ = 0;
  Uint64 lastPresent_ = 0;
  long presented_ = 0;
  bool overlay_ = false;
  long memoryReadAt_ = -1;  // the frame the overlay last read the memory figures
  double residentMb_ = 0.0, peakMb_ = 0.0;
  bool screenshotPending_ = false;
  std::filesystem::path screenshotDir_;
  std::string toast_;
  double toastUntil_ = 0.0;
  int drawnW_ = 0, drawnH_ = 0, laidW_ = 0, laidH_ = 0;
  int windowedW_ = 0, windowedH_ = 0;
  std::array<float, 120> frameMs_{};  // recent frame times, for the overlay
  UIStats uiStats_;
  Ref<EngineSound> engineSound_;
  Ref<RaceDashboard> dashboard_;
};

}  // namespace brim
