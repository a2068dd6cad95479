#pragma once
// Window, renderer, audio and SDL input for desktop play.
#include <SDL.h>

#include <array>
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
  void Present(Engine& engine) override;
  bool Screenshot(Engine& engine, const std::string& path) override;

 private:
  // World, interface and (when on) the frame-time overlay into the back buffer.
  void Draw(Engine& engine);
  void Act(Engine& engine, FrontendAction action);
  void SyncScreen(Engine& engine);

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
  bool screenshotPending_ = false;
  std::array<float, 120> frameMs_{};  // recent frame times, for the overlay
  UIStats uiStats_;
  Ref<EngineSound> engineSound_;
  Ref<RaceDashboard> dashboard_;
};

}  // namespace brim
