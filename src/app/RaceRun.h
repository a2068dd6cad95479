#pragma once
// Unattended races: presses the lobby's start button like a player (--start), lets the AI
// driver steer the player's car through its input override (--autopilot), and at the
// results screen gathers the race report (--report).
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace brim {

class Engine;

class RaceRun {
 public:
  struct Settings {
    int race = 0;
    bool start = false;
    bool autopilot = false;
    // The autopilot presses the lobby's start button too, unless something else (a script) does.
    bool autopilotPressesStart = true;
    std::string report;                // "", "text" or "json"
    // Without the autopilot or a report there is nothing to wait for after the start:
    // stop a second after the cars are released.
    bool stopAfterRelease = false;
    double maxSimulatedSeconds = 1800;  // a race that takes longer is reported as stuck
  };
  explicit RaceRun(Settings s);

  // Call before each engine frame.
  void BeforeFrame(Engine& e);
  // Call after each engine frame.
  void AfterFrame(Engine& e);
  bool done() const { return done_; }
  int exitCode() const { return exitCode_; }
  const nlohmann::json& report() const { return report_; }
  // Prints the report in the asked form (JSON alone on standard output).
  void Print() const;

 private:
  void PressStart(Engine& e);
  void EngageAutopilot(Engine& e);
  void Finish(Engine& e);
  std::string Waiting(Engine& e) const;

  Settings s_;
  std::chrono::steady_clock::time_point wallStart_;
  bool pressed_ = false;
  int pressPhase_ = 0;
  long clicksBefore_ = 0;
  bool autopilotOn_ = false;
  bool snapshotTaken_ = false;
  int credits0_ = 0, tokens0_ = 0, xp0_ = 0;
  int resultsFrames_ = 0;
  double releasedAt_ = -1.0;
  double t0_ = -1.0;
  // Game time of the release and of the race's end, for the player's race time.
  double raceStart_ = -1.0, raceEnd_ = -1.0;
  int finishPlace_ = 0;
  // Race time at which each car completed the race, by object name.
  std::vector<std::pair<std::string, double>> finishes_;  // unscaled time of the first frame: a career runs many races in one process
  bool done_ = false;
  int exitCode_ = 0;
  nlohmann::json report_;
};

}  // namespace brim
