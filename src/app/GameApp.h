#pragma once
// Runs the game: builds the engine from the options, opens the first scene and steps
// frames, headless or through a windowed front end.
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/CareerRun.h"
#include "app/FrameLimiter.h"
#include "app/QualityPick.h"
#include "app/Options.h"
#include "app/RaceRun.h"

namespace brim {

class Engine;
class DataDirLock;

// The windowed front end (window, renderer, audio, SDL input). Only the executable links
// one; headless runs and tests never do.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Opens the window. On failure fills `error` (naming --headless and xvfb-run).
  virtual bool Open(Engine& engine, const Options& o, std::string& error) = 0;
  // Pumps events into the engine's input; false when the window was closed.
  virtual bool Pump(Engine& engine) = 0;
  virtual double Now() = 0;  // wall clock seconds since Open
  // The display's refresh rate in Hz; 0 when it is not known.
  virtual int RefreshRate() { return 0; }
  // The GL renderer's name ("llvmpipe (LLVM 15.0.7, 256 bits)"); empty when not known.
  virtual std::string RendererName() { return ""; }
  virtual void Present(Engine& engine) = 0;
  virtual bool Screenshot(Engine& engine, const std::string& path) = 0;
  // Gives the window this size (leaving fullscreen first); false where there is no window.
  virtual bool Resize(Engine&, int /*width*/, int /*height*/) { return false; }
};

class GameApp {
 public:
  explicit GameApp(Options o);
  ~GameApp();

  // Builds the engine and opens the first scene; returns an exit code > 0 on failure.
  int Init(Frontend* frontend = nullptr);
  // Runs until quit, the frame limit or the script's end. Returns the exit code.
  int Run();
  // One frame of Run: false once the run is over (quit, frame limit, script or race end).
  bool Frame();
  // After the last frame: reports, the closing screenshot, shutdown. Returns the exit code.
  int Finish();
  // Whether Frame sleeps to the frame cap (a browser paces the frames itself).
  void SetPaced(bool paced) { paced_ = paced; }
  Engine& engine() { return *engine_; }
  const Options& options() const { return opts_; }
  AutomationHooks Hooks();

 private:
  // --difficulty, --seed, --car and --upgrades: written to the profile before any scene reads it.
  int ApplyRaceSetup(Engine& e);
  int CheckContentAndReport();
  void DriveScriptedRaces(Engine& e);
  int InstallServices(Engine& e, const std::string& dataDir);
  Options opts_;
  // Declared before the engine, so the profile is closed before the directory is let go.
  std::unique_ptr<DataDirLock> dataDirLock_;
  std::unique_ptr<Engine> engine_;
  Frontend* frontend_ = nullptr;
  FrameLimiter limiter_;
  // Checks the first race's frames while the game picks the quality.
  std::unique_ptr<quality_pick::RaceFrameWatch> qualityWatch_;
  void WatchQuality(Engine& e, double frameMs);
  std::unique_ptr<ScriptRunner> script_;
  std::unique_ptr<RaceRun> race_;
  std::unique_ptr<CareerRun> career_;
  // --script with --autopilot: drives the player's car in every race the script reaches.
  std::unique_ptr<RaceRun> scriptDriver_;
  bool loopStarted_ = false;
  bool paced_ = true;
  long frame_ = 0;
  double last_ = 0.0;
  int loopCode_ = 0;
};

// In a browser: hands the app to the page's frame callback, which steps it until it ends.
void RunInBrowser(GameApp* app);

// Entry point shared by main() and the end-to-end tests.
int RunBrimvolt(int argc, char** argv, Frontend* frontend);

}  // namespace brim
