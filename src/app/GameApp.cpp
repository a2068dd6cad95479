#include "app/GameApp.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/ContentCheck.h"
#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "garage/CarDataManager.h"
#include "presentation/SettingsOptions.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Haptics.h"
#include "platform/services/Services.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/GamePlayController.h"
#include "race/RaceSeed.h"

namespace brim {
namespace {
// Set by the handler, read by the frame loop: a logout, a closed terminal or Ctrl+C ends the
// run through the normal shutdown, which saves the profile.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int sig) { g_stopSignal = sig; }

void InstallStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}
}  // namespace

namespace {
// The stored frame cap (frames per second, 0 = none), for the settings to offer.
constexpr const char* kFpsLimitKey = "FpsLimit";
constexpr int kFallbackFps = 60;  // a display that reports no rate (Xvfb, some drivers)
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif
}  // namespace

GameApp::GameApp(Options o) : opts_(std::move(o)) {}
GameApp::~GameApp() = default;

int GameApp::ApplyRaceSetup(Engine& e) {
  if (opts_.seed >= 0) e.System<RaceSeed>().Fix(static_cast<std::uint32_t>(opts_.seed));
  if (opts_.difficulty.empty() && opts_.car.empty() && opts_.upgrades.empty()) return 0;
  // A fresh profile gets its first-run values now, so they do not overwrite these choices later.
  setInititialValue(e.prefs());
  if (!opts_.difficulty.empty()) e.prefs().SetString(PrefKeys::PrefSettingsDifficultyLevel, opts_.difficulty);
  if (opts_.car.empty() && opts_.upgrades.empty()) return 0;
  CarCatalogue& catalogue = CarCatalogue::Shared(e);
  int index = e.prefs().GetInt(PrefKeys::PrefSelectedCarKey, 0);
  if (!opts_.car.empty()) {
    index = catalogue.IndexOf(opts_.car);
    if (index < 0 && opts_.car.find_first_not_of("0123456789") == std::string::npos && opts_.car.size() < 4)
      index = std::stoi(opts_.car);
    if (!catalogue.At(index)) {
      std::string ids;
      for (const auto& c : catalogue.cars()) ids += (ids.empty() ? "" : ", ") + c.id;
      std::fprintf(stderr, "brimvolt: --car: no car '%s' in the catalogue (cars: %s)\nRun with --help for the options.\n",
                   opts_.car.c_str(), ids.c_str());
      return 2;
    }
    e.prefs().SetInt(PrefKeys::PrefSelectedCarKey, index);
  }
  const CarCatalogue::Car* car = catalogue.At(index);
  if (!car || !car->data) return 0;
  CarData& data = *car->data;
  // Owned, as if bought in the garage.
  CarDataManager::LoadCarData(e.prefs(), car->id, data);
  data.isLocked = false;
  if (!opts_.upgrades.empty()) {
    std::array<int, 5> levels{};
    std::string why;
    ParseUpgradeLevels(opts_.upgrades, &levels, why);
    for (int t = 0; t < CarData::kTuningCount; ++t) data.GetComponentByTuningIndex(t)->currentLevel = levels[t];
    // The bonus a component gets from its partner's purchases follows the partner's level.
    for (int t = 0; t < CarData::kTuningCount; ++t) {
      const int pair = CarData::Tuning(t)->pairedIndex;
      data.GetComponentByTuningIndex(t)->currentMinValueLevel = pair >= 0 ? levels[pair] : 1;
    }
  }
  CarDataManager::SaveCarData(e.prefs(), car->id, data);
  return 0;
}

int GameApp::Init(Frontend* frontend) {
  LogLevel level = LogLevel::Info;
  Log::ParseLevel(opts_.logLevel, level);
  Log::SetConsoleLevel(level);
  if (!opts_.logFile.empty() && !Log::OpenFile(opts_.logFile)) return 2;

  std::unique_ptr<Prefs> prefs;
  std::string dataDir = ResolveDataDir(opts_.dataDir);
  if (dataDir == ":memory:") {
    prefs = std::make_unique<Prefs>();
  } else {
    std::string why;
    switch (DataDirLock::Acquire(dataDir, dataDirLock_, why)) {
      case DataDirLock::Outcome::Held: break;
      case DataDirLock::Outcome::InUse:
        std::fprintf(stderr, "brimvolt: the game is already running with the data directory %s\n", dataDir.c_str());
        return 2;
      case DataDirLock::Outcome::Failed:
        // A folder that cannot hold the lock cannot hold the profile either; the profile's
        // own errors say what is lost.
        Log::Warning("Cannot lock the data directory ({}); another copy of the game could use it at the same time", why);
        break;
    }
    prefs = std::make_unique<Prefs>(PrefsPathIn(dataDir));
    Log::Info("Profile: {}", PrefsPathIn(dataDir));
  }
  engine_ = std::make_unique<Engine>(std::move(prefs));
  Engine& e = *engine_;
  e.SetHeadless(opts_.headless || !frontend);
  if (!opts_.contentDir.empty()) e.SetContentDir(opts_.contentDir);
  if (!opts_.platform.empty()) e.device().platform = opts_.platform;
  if (opts_.memoryMb > 0) e.device().systemMemoryMB = opts_.memoryMb;
  {
    // The picture starts at the stored quality, as the menu would apply it, so a race opened
    // straight from the command line looks as the player set it. --quality is a choice made
    // ahead, stored as if picked on the settings page.
    const int maximum = settings::MaxAllowedQuality(e);
    if (opts_.quality >= 0) {
      e.prefs().SetInt(PrefKeys::PrefGraphicsQuality, opts_.quality);
      settings::MarkQualityChosen(e.prefs());
    }
    e.quality().SetQualityLevel(std::min(settings::StoredQuality(e.prefs(), maximum), maximum));
  }
  if (int rc = ApplyRaceSetup(e)) return rc;
  RegisterGameComponents();
  RegisterGameScenes(e);
  if (int rc = InstallServices(e, dataDir)) return rc;

  if (opts_.checkContent) return 0;

  if (!e.headless()) {
    std::string error;
    if (!frontend->Open(e, opts_, error)) {
      std::fprintf(stderr, "brimvolt: %s\n", error.c_str());
      return 1;
    }
    frontend_ = frontend;
    // Phones keep the default by memory; a desktop's picture, and a browser's on any device,
    // is picked for its renderer (the browser's GPU) and display, unless the player chose a level.
    const std::string& platform = e.device().platform;
    if (kBrowser || (platform != "Android" && platform != "IPhonePlayer")) {
      const int maximum = settings::MaxAllowedQuality(e);
      const quality_pick::Start pick =
          quality_pick::OnWindowStart(e.prefs(), frontend->RendererName(), frontend->RefreshRate(), maximum);
      if (pick.automatic) {
        e.quality().SetQualityLevel(pick.level);
        if (!pick.measured) qualityWatch_ = std::make_unique<quality_pick::RaceFrameWatch>(frontend->RefreshRate());
      }
    }
    // The frame cap: the command line, else the stored setting, else the display's rate.
    int fps = opts_.fpsLimit;
    if (fps < 0) fps = e.prefs().GetInt(kFpsLimitKey, -1);
    if (fps < 0) fps = frontend->RefreshRate() > 0 ? frontend->RefreshRate() : kFallbackFps;
    limiter_.SetRate(fps);
    Log::Info("Frame rate cap: {}", fps > 0 ? std::to_string(fps) + " fps" : std::string("none"));
  }
  if (!opts_.script.empty()) {
    std::ifstream in(opts_.script);
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = ParseScript(ss.str(), opts_.script);
    if (!parsed.errors.empty()) {
      for (auto& err : parsed.errors) std::fprintf(stderr, "%s\n", err.c_str());
      return 2;
    }
    script_ = std::make_unique<ScriptRunner>(std::move(parsed.steps), opts_.script, Hooks());
  }


  if (opts_.race >= 0) {
    // Straight into a race, as the menu would start it.
    setInititialValue(e.prefs());
    UpgradeCareerKeys(e.prefs());
    SetCurrentCareerRace(e.prefs(), opts_.race);
    // The garage has loaded the chosen car's upgrades by the time the menu starts a race.
    {
      CarCatalogue& catalogue = CarCatalogue::Shared(e);
      const auto entries = catalogue.carData();
      const auto ids = catalogue.carIds();
      const int car = e.prefs().GetInt(PrefKeys::PrefSelectedCarKey, 0);
      if (car >= 0 && car < static_cast<int>(entries.size()) && car < static_cast<int>(ids.size()) && entries[car])
        CarDataManager::LoadCarData(e.prefs(), ids[car], *entries[car]);
    }
    e.prefs().Save();
    if (!e.LoadSceneNow(2)) return 1;
    // Headless race runs end at the results screen; windowed ones only when asked. A windowed
    // screenshot of a race is one of the race itself, so it gets past the lobby as --start does.
    const bool start = opts_.start || (!e.headless() && !opts_.screenshot.empty());
    if (start || opts_.autopilot || !opts_.report.empty() || e.headless()) {
      RaceRun::Settings rs;
      rs.race = opts_.race;
      rs.start = start;
      rs.autopilot = opts_.autopilot;
      rs.report = opts_.report;
      rs.stopAfterRelease = e.headless() && opts_.start && !opts_.autopilot && opts_.report.empty();
      race_ = std::make_unique<RaceRun>(rs);
    }
  } else if (!opts_.scene.empty()) {
    const bool numeric = opts_.scene.find_first_not_of("0123456789") == std::string::npos;
    const SceneEntry* entry = nullptr;
    for (auto& se : e.sceneTable())
      if (numeric ? std::to_string(se.buildIndex) == opts_.scene : se.name == opts_.scene) entry = &se;
    if (!entry) {
      std::fprintf(stderr, "brimvolt: no scene '%s'\n", opts_.scene.c_str());
      return 2;
    }
    const bool ok = e.LoadSceneNow(entry->name);
    if (!ok) {
      std::fprintf(stderr, "brimvolt: scene '%s' could not be loaded (see the errors above)\n",
                   opts_.scene.c_str());
      return 1;
    }
  } else {
    if (!e.LoadSceneNow(0)) return 1;
    if (opts_.career > 0) {
      CareerRun::Settings cs;
      cs.races = opts_.career;
      cs.report = opts_.report;
      career_ = std::make_unique<CareerRun>(cs);
    }
  }
  return 0;
}

int GameApp::InstallServices(Engine& e, const std::string& dataDir) {
  // Test backends only when asked for, by option or environment; never by default.
  std::string mode = opts_.services;
  const char* envMode = std::getenv("BRIMVOLT_SERVICES");
  if (mode.empty() && envMode && *envMode) mode = envMode;
  auto& services = e.System<Services>();
  auto parsed = Services::ParseMode(mode.empty() ? "desktop" : mode);
  if (!parsed) {
    std::fprintf(stderr, "brimvolt: BRIMVOLT_SERVICES must be 'desktop' or 'test', not '%s'\n", mode.c_str());
    return 2;
  }
  if (*parsed == ServicesMode::Test) services.InstallTest();
  else services.InstallDesktop(dataDir);
  // Haptics rumble a game controller on the desktop (nothing happens without one).
  if (*parsed == ServicesMode::Test) e.System<Haptics>().UseRecording();
  else e.System<Haptics>().UseSdlRumble();

  std::string time = opts_.timeService;
  const char* envTime = std::getenv("BRIMVOLT_TIME_SERVICE");
  if (time.empty() && envTime && *envTime) {
    std::string why;
    if (!Services::ValidTimeService(envTime, why)) {
      std::fprintf(stderr, "brimvolt: BRIMVOLT_TIME_SERVICE: %s\n", why.c_str());
      return 2;
    }
    time = envTime;
  }
  if (!time.empty()) {
    while (time.size() > 8 && time.back() == '/') time.pop_back();
    services.timeService = time;
  }
  return 0;
}

int GameApp::Run() {
  if (opts_.checkContent) return CheckContentAndReport();
  while (Frame()) {
  }
  return Finish();
}

int GameApp::CheckContentAndReport() {
  int files = 0;
  auto errors = CheckContent(*engine_, true, &files);
  for (auto& err : errors) std::fprintf(stderr, "%s\n", err.message().c_str());
  std::fprintf(stderr, "%d content files checked, %zu errors\n", files, errors.size());
  return errors.empty() ? 0 : 1;
}

int GameApp::Finish() {
  Engine& e = *engine_;
  int rc = loopCode_;
  if (race_) {
    race_->Print();
    if (!rc) rc = race_->exitCode();
  }
  if (career_) {
    career_->Print();
    if (!rc) rc = career_->exitCode();
  }
  if (frontend_ && !opts_.screenshot.empty() && !frontend_->Screenshot(e, opts_.screenshot)) rc = rc ? rc : 1;
  e.Shutdown();
  return rc;
}

bool GameApp::Frame() {
  Engine& e = *engine_;
  if (!loopStarted_) {
    loopStarted_ = true;
    last_ = frontend_ ? frontend_->Now() : 0.0;
  }
  if (e.quitRequested()) return false;
  if (g_stopSignal) {
    Log::Info("Received {}: saving and exiting", SignalName(g_stopSignal));
    return false;
  }
  if (opts_.frames >= 0 && frame_ >= opts_.frames) return false;
  if (frontend_ && !frontend_->Pump(e)) return false;
  if (script_) {
    auto st = script_->BeforeFrame(e);
    if (st == ScriptRunner::Status::Failed) {
      std::fprintf(stderr, "%s\n", script_->failure().c_str());
      loopCode_ = 3;
      return false;
    }
  }
  if (race_) race_->BeforeFrame(e);
  if (career_) career_->BeforeFrame(e);
  if (frontend_) {
    double now = frontend_->Now();
    const double sinceLast = now - last_;
    e.Step(static_cast<float>(sinceLast), now);
    last_ = now;
    frontend_->Present(e);
    // A browser draws after the callback returns, so the frame's own work hides the GPU's:
    // there the time between callbacks tells whether the frames keep up.
    if (qualityWatch_) WatchQuality(e, (paced_ ? frontend_->Now() - now : sinceLast) * 1000.0);
    // In a browser the page's animation callback paces the frames.
    if (paced_) {
      if (const double rest = limiter_.SleepAfterFrame(frontend_->Now()); rest > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
  } else {
    e.Step(opts_.dt);
  }
  ++frame_;
  if (career_) {
    career_->AfterFrame(e);
    if (career_->done()) return false;
  }
  if (script_ && opts_.autopilot && !race_ && !career_) DriveScriptedRaces(e);
  if (race_) {
    race_->AfterFrame(e);
    if (race_->done() && (e.headless() || !race_->report().is_null()) && opts_.frames < 0) return false;
  }
  if (script_ && script_->status() == ScriptRunner::Status::Done && opts_.frames < 0) return false;
  return true;
}

void GameApp::WatchQuality(Engine& e, double frameMs) {
  if (!settings::QualityPickedByGame(e.prefs())) {  // the player chose meanwhile
    qualityWatch_.reset();
    return;
  }
  if (e.activeScene().buildIndex() != 2) {
    qualityWatch_->Restart();
    return;
  }
  const int level = e.quality().level;
  const int lower = qualityWatch_->Add(frameMs, level);
  if (lower >= 0) {
    Log::Info("Graphics quality lowered to {}: race frames took {:.1f} ms against the display's {:.1f} ms",
              settings::QualityName(lower), qualityWatch_->lastMedianMs(), qualityWatch_->periodMs());
    e.prefs().SetInt(PrefKeys::PrefGraphicsQuality, lower);
    e.quality().SetQualityLevel(lower);
    qualityWatch_->Restart();
  } else if (qualityWatch_->settled()) {
    Log::Info("Graphics quality {} keeps up: race frames take {:.1f} ms against the display's {:.1f} ms",
              settings::QualityName(level), qualityWatch_->lastMedianMs(), qualityWatch_->periodMs());
    quality_pick::MarkMeasured(e.prefs());
    qualityWatch_.reset();
  }
}

void GameApp::DriveScriptedRaces(Engine& e) {
  const bool inRace = e.activeScene().name() == "Race" && GamePlayController::Instance;
  if (scriptDriver_ && (!inRace || scriptDriver_->done())) {
    if (!inRace) scriptDriver_.reset();
    return;
  }
  if (!inRace) return;
  if (!scriptDriver_) {
    RaceRun::Settings rs;
    rs.race = CurrentCareerRace(e.prefs());
    rs.autopilot = true;
    rs.autopilotPressesStart = false;  // the script taps START itself
    scriptDriver_ = std::make_unique<RaceRun>(rs);
  }
  scriptDriver_->AfterFrame(e);
  if (!scriptDriver_->done()) scriptDriver_->BeforeFrame(e);
}

AutomationHooks GameApp::Hooks() {
  AutomationHooks h;
  if (frontend_)
    h.screenshot = [this](const std::string& path) { return frontend_->Screenshot(*engine_, path); };
  if (frontend_)
    h.resize = [this](int width, int height) { return frontend_->Resize(*engine_, width, height); };
  InstallUiHooks(h);
  return h;
}


int RunBrimvolt(int argc, char** argv, Frontend* frontend) {
  Options o;
  if (auto rc = ParseOptions(argc, argv, o)) return *rc;
  if (o.demo) {
    o.headless = true;
    if (o.race < 0) o.race = 2;
    o.autopilot = true;
    if (o.report.empty()) o.report = "text";
  }
  if (!o.headless && !frontend) {
    std::fprintf(stderr, "brimvolt: this build has no window; run with --headless\n");
    return 2;
  }
  // Before the window opens, so SDL leaves these handlers in place.
  InstallStopSignals();
#ifdef __EMSCRIPTEN__
  if (!o.headless) {
    // The browser calls back once per frame; the game outlives main().
    auto* app = new GameApp(o);
    if (int rc = app->Init(frontend)) return rc;
    app->SetPaced(false);
    RunInBrowser(app);
    return 0;
  }
#endif
  GameApp app(o);
  if (int rc = app.Init(o.headless ? nullptr : frontend)) return rc;
  return app.Run();
}

}  // namespace brim
