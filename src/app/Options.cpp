/*
 * Turns the command line into a filled Options struct, or into an exit code when the program
 * should stop at once. ParseOptions binds options to fields, so defaults survive for whatever is
 * not given, and hangs the value checks on CLI11 validators. The text parsers above it hold the
 * rules for race numbers and upgrade levels; they report a refusal as false plus a reason, which
 * ParseOptions reshapes into CLI11 errors.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "profile/Profile.h"

namespace brim {

namespace {
// The platforms the game has behaviour for; any other name would silently act as the desktop.
const std::vector<std::string> kPlatforms = {"Android", "IPhonePlayer", "Linux"};

// A range that also refuses NaN, which compares false with both ends and so passes a range
// check: a NaN frame delta never ends a race.
CLI::Validator FiniteRange(double low, double high) {
  // CLI11 takes an empty string as accepted and anything else as the error text. The bounds are
  // captured by value because the validator is called after this function has returned.
  return CLI::Validator(
      [low, high](std::string& v) -> std::string {
        double d = 0.0;
        if (!CLI::detail::lexical_cast(v, d)) return "'" + v + "' is not a number";
        if (!std::isfinite(d)) return "'" + v + "' is not a finite number";
        if (d < low || d > high) return "'" + v + "' is not in the range " + CLI::detail::to_string(low) + " to " +
                                        CLI::detail::to_string(high);
        return std::string();
      },
      "FINITE in [" + CLI::detail::to_string(low) + " - " + CLI::detail::to_string(high) + "]");
}
}  // namespace

// A bare number counts from zero over the career, while the colon form counts from one in both
// parts; both end as the same zero-based index. A refused value leaves overall as it was.
bool ParseRaceOption(const std::string& v, int& overall, std::string& why) {
  auto number = [](const std::string& s, int& out) {
    // Six digits at most keep the value within int, so stoi cannot throw. The digit test turns
    // away signs and leading spaces, which stoi would accept; leading zeros pass, so 007 reads as
    // 7.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return true;
  };
  const std::string career = std::to_string(kCareerRaces) + " races (0 to " + std::to_string(kCareerRaces - 1) +
                             ", or CHAPTER:RACE from 1:1 to " + std::to_string(kChapterCount) + ":" +
                             std::to_string(kRacesPerChapter) + ")";
  const size_t colon = v.find(':');
  if (colon == std::string::npos) {
    int n = 0;
    if (!number(v, n)) return why = "'" + v + "' is not a race; the career has " + career, false;
    if (n >= kCareerRaces) return why = "there is no race " + v + "; the career has " + career, false;
    overall = n;
    return true;
  }
  int c = 0, r = 0;
  // Splitting at the first colon leaves 2:3 as the second part of 1:2:3, which fails the digit
  // test, as does the empty part in :3 or 2:.
  if (!number(v.substr(0, colon), c) || !number(v.substr(colon + 1), r))
    return why = "'" + v + "' is not a race; the career has " + career, false;
  if (c < 1 || c > kChapterCount) return why = "there is no chapter " + std::to_string(c) + "; the career has " + career, false;
  if (r < 1 || r > kRacesPerChapter)
    return why = "chapter " + std::to_string(c) + " has no race " + std::to_string(r) + "; the career has " + career, false;
  // With ten races a chapter, 2:3 gives 1 * 10 + 2 = 12 and 5:10 gives 4 * 10 + 9 = 49, the last
  // race.
  overall = (c - 1) * kRacesPerChapter + (r - 1);
  return true;
}

// Copies the levels out only once the whole text has passed, so a failure leaves out untouched.
// out may be null when only the verdict is wanted, as in the --upgrades check.
bool ParseUpgradeLevels(const std::string& text, std::array<int, 5>* out, std::string& why) {
  std::array<int, 5> levels{};
  std::vector<int> got;
  size_t at = 0;
  // The bound is inclusive so that an empty text or a trailing comma still yields an empty part,
  // which is refused below. After the last part, at becomes size + 1 and the loop ends.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    if (part.size() != 1 || part[0] < '1' || part[0] > '5') {
      why = "upgrade levels are one level 1-5, or five of them separated by commas: '" + text + "'";
      return false;
    }
    got.push_back(part[0] - '0');
    at = comma + 1;
  }
  // A single level stands for all five: 3 becomes 3,3,3,3,3. Two to four levels, or more than
  // five, are refused next.
  if (got.size() == 1) got.assign(5, got[0]);
  if (got.size() != 5) {
    why = "upgrade levels are one level 1-5, or five of them separated by commas: '" + text + "'";
    return false;
  }
  std::copy(got.begin(), got.end(), levels.begin());
  if (out) *out = levels;
  return true;
}

// Validators run only on values actually given, so defaults such as -1 can lie outside the
// permitted ranges. Use o only when nothing is returned; with an exit code it may be partly
// filled.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Brimvolt - street racing"};
  app.set_version_flag("--version", "brimvolt 0.1");
  app.add_flag("--headless", o.headless, "Run without window, GL or audio device");
  app.add_flag("--demo", o.demo, "Headless demo: a race driven by the autopilot");
  app.add_option("--data-dir", o.dataDir, "Where the profile is kept");
  app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--dt", o.dt, "Fixed frame delta in seconds for headless runs")
      ->check(FiniteRange(0.0001, 0.1));
  app.add_option("--scene", o.scene, "Start in this scene (name or build index)");
  app.add_option("--log-level", o.logLevel, "Console log level")
      ->check(CLI::IsMember({"info", "warning", "error", "off"}));
  app.add_option("--log-file", o.logFile, "Also append the log to this file");
  app.add_option("--platform", o.platform, "Pretend to be this platform (Android, IPhonePlayer, Linux)")
      ->check(CLI::IsMember(kPlatforms));
  app.add_option("--memory-mb", o.memoryMb, "Pretend the device has this much memory")
      ->check(CLI::Range(64, 1 << 20));
  app.add_option("--quality", o.quality, "Graphics quality (0 Low .. 3 Ultra), stored as if chosen in the settings")
      ->check(CLI::Range(0, 3));
  app.add_option("--script", o.script, "Play an automation script")->check(CLI::ExistingFile);
  app.add_flag("--check-content", o.checkContent, "Validate every shipped content file and exit");
  // Parsed in a callback because the text has two forms. ValidationError is a kind of ParseError,
  // so the last handler below turns it into exit code 2.
  app.add_option_function<std::string>(
         "--race",
         [&o](const std::string& v) {
           std::string why;
           if (!ParseRaceOption(v, o.race, why)) throw CLI::ValidationError("--race", why);
         },
         "Open a race directly: N counts over all chapters (0 .. 49), C:R is chapter C (1 .. 5), race R (1 .. 10)")
      ->type_name("N|C:R");
  auto* career = app.add_option("--career", o.career, "Play N races from the boot scene through the menu, the autopilot driving")
                    ->check(CLI::Range(1, 10000));
  app.add_option("--difficulty", o.difficulty, "Store this difficulty as the settings page would")
      ->check(CLI::IsMember({"Easy", "Medium", "Hard"}));
  app.add_option("--car", o.car, "Select this car (catalogue id or index) as the garage would, owned");
  app.add_option("--upgrades", o.upgrades,
                 "Upgrade levels of the selected car: one level 1-5 for all five, or five in tuning order "
                 "(top speed, acceleration, handling, stability, brakes)")
      ->check([](const std::string& v) {
        std::string why;
        return ParseUpgradeLevels(v, nullptr, why) ? std::string() : why;
      });
  app.add_option("--seed", o.seed, "Seed of the computer drivers' skills and temperaments (0 or more)")
      ->check(CLI::Range(0LL, 4294967295LL));
  app.add_flag("--start", o.start, "Press the lobby's start button when it shows");
  app.add_flag("--autopilot", o.autopilot, "Let the AI driver steer the player's car");
  app.add_option("--report", o.report, "Print a race report at the results screen")
      ->check(CLI::IsMember({"text", "json"}))
      ->expected(0, 1)
      ->default_str("text");
  app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  app.add_option("--width", o.width, "Window width")->check(CLI::Range(320, 16384));
  app.add_option("--height", o.height, "Window height")->check(CLI::Range(240, 16384));
  app.add_option("--content-dir", o.contentDir, "Read content from this folder");
  app.add_option("--fps-limit", o.fpsLimit,
                 "Cap windowed frames per second (0: no cap; default: the FpsLimit setting, else the display's rate)")
      ->check(CLI::Range(0, 1000));
  app.add_option("--services", o.services, "Service backends: desktop (default) or test")
      ->check(CLI::IsMember({"desktop", "test"}));
  app.add_option("--time-service", o.timeService, "Web time service address (https://host[:port])")
      ->check([](const std::string& v) {
        std::string why;
        return Services::ValidTimeService(v, why) ? std::string() : why;
      });
  // Giving --career with either of these is a parse error, since a career run starts from the boot
  // scene.
  career->excludes(app.get_option("--race"))->excludes(app.get_option("--scene"));
  try {
    // Help and version requests are thrown too and derive from ParseError, so their handlers must
    // come before the general one or they would exit with 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::puts("brimvolt 0.1");
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "brimvolt: %s\nRun with --help for the options.\n", e.what());
    return 2;
  }
  // --report may stand alone; an empty value then means text.
  if (app.count("--report") && o.report.empty()) o.report = "text";
  if (app.count("--data-dir") && o.dataDir.empty()) {
    // An empty folder would fall back to the player's real profile, which a test or a
    // script asking for its own folder must never touch.
    std::fputs("brimvolt: --data-dir: the folder must not be empty (use :memory: to keep nothing)\n", stderr);
    return 2;
  }
  // Counted rather than compared with the defaults, so an explicit --width 1280 is still a
  // request.
  o.sizeAsked = app.count("--width") > 0 || app.count("--height") > 0;
  return std::nullopt;
}

}  // namespace brim
