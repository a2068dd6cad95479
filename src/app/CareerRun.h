#pragma once
// The career played unattended (--career N): from the boot scene through the menu the way a
// player goes (the garage-only menu's RACE button, then the landing page's QUICK RACE), the
// autopilot driving each race, MAIN MENU on the results screen, until N races are done. Then
// a career report: one row per race and the final profile. A race lost twice in a row is
// what sends a stuck player to the settings: the run lowers the difficulty one step there,
// through the settings page, before it races again; three wins in a row at a lowered
// difficulty raise it back a step the same way, up to where the run started.
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/RaceRun.h"

namespace brim {

class Engine;

class CareerRun {
 public:
  struct Settings {
    int races = 1;
    std::string report;  // "" or "text": a table; "json": one JSON document
    // A menu step (a button to show up, a scene to load) that takes longer is reported as stuck.
    double stepTimeoutSeconds = 120;
  };
  explicit CareerRun(Settings s);
  ~CareerRun();

  void BeforeFrame(Engine& e);
  void AfterFrame(Engine& e);
  bool done() const { return done_; }
  int exitCode() const { return exitCode_; }
  const nlohmann::json& report() const { return report_; }
  void Print() const;

 private:
  enum class Phase { Menu, Race, Results };
  // Presses and releases the pointer on the widget at `path` over two frames; true once
  // released. Fails the run when the widget has not shown within the step timeout.
  bool Tap(Engine& e, const char* path);
  void Fail(Engine& e, const std::string& why);
  void Finish(Engine& e);
  void Enter(Engine& e, Phase p);
  // Whether the last two races were the same race, both lost, above the lowest difficulty.
  bool Stuck(Engine& e) const;
  // Whether the last three races were wins at the present, lowered difficulty.
  bool RaiseDue(Engine& e) const;
  // The settings detour on the landing page, down a step or (detourUp_) up one; true once
  // back on the landing page.
  bool ChangeDifficulty(Engine& e);

  Settings s_;
  Phase phase_ = Phase::Menu;
  double phaseStart_ = 0.0;
  int tapPhase_ = 0;
  long clicksBefore_ = 0;
  bool tapped_ = false;
  // Settings detour: 0 none, -1 about to start, 1 press SETTINGS, 2 press the difficulty
  // down (up), 3 check it and press BACK, 4 back on the landing page.
  int detourStep_ = 0;
  bool detourUp_ = false;
  // The difficulties the run lowered from, latest last.
  std::vector<std::string> loweredFrom_;
  std::string difficultyBefore_;
  double detourStepAt_ = 0.0;
  // The race count at the last detour, so one stall lowers the difficulty once.
  size_t detourAtRows_ = 0;
  std::unique_ptr<RaceRun> race_;
  nlohmann::json rows_ = nlohmann::json::array();
  nlohmann::json report_;
  std::chrono::steady_clock::time_point wallStart_;
  bool done_ = false;
  int exitCode_ = 0;
};

}  // namespace brim
