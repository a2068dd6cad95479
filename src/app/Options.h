#pragma once
// Command-line options of the brimvolt executable.
#include <array>
#include <optional>
#include <string>

namespace brim {

struct Options {
  bool headless = false;
  bool demo = false;
  std::string dataDir;
  int frames = -1;  // -1: run until quit
  float dt = 1.0f / 60.0f;
  std::string scene;  // name or build index
  std::string logLevel = "info";
  std::string logFile;
  std::string platform;
  int memoryMb = -1;
  int quality = -1;  // stored as the graphics quality before start; -1 = keep the stored one
  std::string script;
  bool checkContent = false;
  int race = -1;  // counted over all chapters (chapter * 10 + race), -1: none
  // Race set-up for unattended runs, stored as the settings page and the garage would.
  std::string difficulty;  // "", "Easy", "Medium" or "Hard"
  std::string car;         // "", a catalogue id or a car index
  std::string upgrades;    // "", "L" for all five components, or five levels "a,b,c,d,e"
  long long seed = -1;     // the computer drivers' seed; -1: a fresh one per race
  int career = 0;  // races to play through the menu (0: none)
  bool start = false;
  bool autopilot = false;
  std::string report;  // "", "text" or "json"
  std::string screenshot;
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  bool sizeAsked = false;  // --width or --height given: that size, else one that fits the display
  std::string contentDir;
  // Windowed frame cap: -1 = the "FpsLimit" setting, else the display's refresh rate; 0 = none.
  int fpsLimit = -1;
  std::string services;     // "desktop" or "test"; empty: BRIMVOLT_SERVICES, else desktop
  std::string timeService;  // web time service base; empty: BRIMVOLT_TIME_SERVICE, else the default
};

// Reads --upgrades: "L" (all five at level L) or "a,b,c,d,e" in tuning order. False with a
// reason for anything else.
bool ParseUpgradeLevels(const std::string& text, std::array<int, 5>* out, std::string& why);

// Parses argv. On a wrong value prints a clear message to stderr and returns the exit code
// to leave with (2); on --help returns 0; otherwise returns nothing.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

// The value of --race: "N" (over all chapters) or "C:R" (one-based chapter and race). False
// with the reason in `why` for a race the career does not have.
bool ParseRaceOption(const std::string& value, int& overall, std::string& why);

}  // namespace brim
