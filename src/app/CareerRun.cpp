/*
 * A state machine stepped twice per engine frame: BeforeFrame presses widgets and moves between
 * menu, race and results, and AfterFrame turns a finished race into a row. The phases share one
 * pointer sequence and one start time, so only one press is under way at once and Enter resets
 * both on each phase change. The rows are also the memory that decides when the difficulty moves
 * down or back up. Finish is the single way to end: it builds the report that Print shows later,
 * and Fail goes through it too.
 */
#include "app/CareerRun.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIPath.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/VehiclePosition.h"

namespace brim {
namespace {

// These paths must match the object names in the scenes. A renamed widget shows up as a step that
// times out in Tap and ends the run with exit code 4.
constexpr const char* kGarageRaceButton = "Canvas/RaceButton";
constexpr const char* kQuickRaceButton = "Canvas/LandingPage/QuickRaceButton";
constexpr const char* kResultsMenuButton = "Canvas/Results/HomeButton";
constexpr const char* kSettingsButton = "Canvas/LandingPage/SettingsButton";
constexpr const char* kDifficultyDown = "Canvas/SettingsPage/Screens/Race/Difficulty/Prev";
constexpr const char* kDifficultyUp = "Canvas/SettingsPage/Screens/Race/Difficulty/Next";
// Wins in a row at a lowered difficulty that send the run back up a step.
constexpr size_t kWinsToRaise = 3;
constexpr const char* kBackButton = "Canvas/Header/BackButton";
// Time for a screen move (curtain and swap) to settle before the next press.
constexpr double kSettleSeconds = 0.6;

// Linux gives ru_maxrss in kilobytes, so 204800 comes out as 200.0 MB. It is the peak of the whole
// process, not of the career alone.
double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

bool InMenu(Engine& e) {
  const std::string& n = e.activeScene().name();
  return n == "UI" || n == "UI Garage Only";
}

// Takes the first object tagged Player that carries a VehiclePosition; 0 means none was found.
int PlayerPlace(Engine& e) {
  for (GameObject* car : e.FindGameObjectsWithTag("Player"))
    if (auto* vp = car->GetComponent<VehiclePosition>()) return vp->currentPosition;
  return 0;
}

}  // namespace

CareerRun::CareerRun(Settings s) : s_(std::move(s)), wallStart_(std::chrono::steady_clock::now()) {}
CareerRun::~CareerRun() = default;

// Restarts the step timeout and drops any half-made press. Without clearing tapped_, the next
// phase would believe its button was already pressed and wait for a scene change that never comes.
void CareerRun::Enter(Engine& e, Phase p) {
  phase_ = p;
  phaseStart_ = e.time().unscaledTime;
  tapPhase_ = 0;
  tapped_ = false;
}

// The exit code has to be set before Finish, which derives the report's "complete" from it. Races
// already finished stay in the report.
void CareerRun::Fail(Engine& e, const std::string& why) {
  std::fprintf(stderr, "brimvolt: career stopped after %zu of %d races: %s\n", rows_.size(), s_.races, why.c_str());
  exitCode_ = 4;
  Finish(e);
}

// Needs at least three calls on separate frames: press, release, then a look at the click counter.
// Callers repeat the call with the same path until it returns true, since tapPhase_ does not
// remember which widget was pressed.
bool CareerRun::Tap(Engine& e, const char* path) {
  UIEventSystem& es = e.System<UIEventSystem>();
  if (tapPhase_ == 1) {
    e.input().SetPointerButton(false);
    tapPhase_ = 2;
    return false;
  }
  if (tapPhase_ == 2) {
    tapPhase_ = 0;
    // A tap an opening curtain swallowed is made again once it has gone.
    if (es.clickCount() != clicksBefore_) return true;
  }
  if (es.inputHeld()) return false;
  GameObject* o = UIPath::Find(e, path);
  glm::vec2 p;
  // A widget that is absent or has no screen centre yet is looked for again each frame until the
  // phase has run longer than the step timeout.
  if (!o || !UIPath::ScreenCenter(o, &p)) {
    if (e.time().unscaledTime - phaseStart_ > s_.stepTimeoutSeconds)
      Fail(e, std::string("no '") + path + "' to press in scene '" + e.activeScene().name() + "'");
    return false;
  }
  // The count is taken before the press so that the third call can tell a click that landed from
  // one that was swallowed.
  clicksBefore_ = es.clickCount();
  e.input().SetPointer(p);
  e.input().SetPointerButton(true);
  tapPhase_ = 1;
  return false;
}

bool CareerRun::Stuck(Engine& e) const {
  // With race 4 lost twice there are 2 rows and the detour runs, setting detourAtRows_ to 2, so
  // the same two losses cannot trigger it again. A third loss makes 3 rows and may lower the
  // difficulty once more.
  if (rows_.size() < 2 || rows_.size() == detourAtRows_) return false;
  const auto& a = rows_[rows_.size() - 1];
  const auto& b = rows_[rows_.size() - 2];
  return a["race"] == b["race"] && a["heading"] == "lose" && b["heading"] == "lose" &&
         e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium") != "Easy";
}

bool CareerRun::RaiseDue(Engine& e) const {
  // An empty loweredFrom_ means the run is at its starting difficulty, so it is never raised above
  // that.
  if (loweredFrom_.empty() || rows_.size() < kWinsToRaise || rows_.size() == detourAtRows_) return false;
  const std::string now = e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
  // Each win must have been driven at the present difficulty. After a change the older rows no
  // longer match, so three new wins are needed before the next raise.
  for (size_t k = rows_.size() - kWinsToRaise; k < rows_.size(); ++k)
    if (rows_[k]["heading"] != "win" || rows_[k]["difficulty"] != now) return false;
  return true;
}

bool CareerRun::ChangeDifficulty(Engine& e) {
  const double now = e.time().unscaledTime;
  auto next = [&](int step) {
    detourStep_ = step;
    detourStepAt_ = now;
  };
  // Every finished step stamps detourStepAt_, and this gate then holds the next one back for 0.6 s
  // while the page moves.
  if (now - detourStepAt_ < kSettleSeconds) return false;
  switch (detourStep_) {
    case -1:
      // Backdates the stamp so the first press does not wait for a settle time; no screen has
      // moved yet.
      detourStepAt_ = now - kSettleSeconds;
      detourStep_ = 1;
      [[fallthrough]];
    case 1:
      if (Tap(e, kSettingsButton)) next(2);
      return false;
    case 2:
      // Read before the press only: the tap ends a frame after the click has changed it.
      if (tapPhase_ == 0) difficultyBefore_ = e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
      if (Tap(e, detourUp_ ? kDifficultyUp : kDifficultyDown)) next(3);
      return false;
    case 3: {
      // The press lands on the frame after the release: look once the page has settled.
      const std::string after = e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
      // An unchanged value means the press had no effect. Going on would record a change that did
      // not happen and race again at the same difficulty.
      if (after == difficultyBefore_) {
        Fail(e, "the settings page's difficulty button left the difficulty at " + after);
        return false;
      }
      if (Tap(e, kBackButton)) {
        if (detourUp_) {
          Log::Info("Career: {} wins in a row; difficulty raised from {} back to {} in the settings", kWinsToRaise,
                    difficultyBefore_, after);
          // RaiseDue started this detour only with loweredFrom_ non-empty, so there is an entry to
          // remove.
          loweredFrom_.pop_back();
        } else {
          Log::Info("Career: race {} lost twice; difficulty lowered from {} to {} in the settings",
                    rows_.back()["race"].get<int>(), difficultyBefore_, after);
          loweredFrom_.push_back(difficultyBefore_);
        }
        next(4);
      }
      return false;
    }
    default:
      // Step 4 arrives here once the landing page has settled. Storing the row count keeps the
      // rows that caused this detour from starting another.
      detourStep_ = 0;
      detourAtRows_ = rows_.size();
      return true;
  }
}

void CareerRun::BeforeFrame(Engine& e) {
  if (done_) return;
  const double inPhase = e.time().unscaledTime - phaseStart_;
  switch (phase_) {
    case Phase::Menu:
      // Tested before the menu checks because the active scene, not the press, is what proves the
      // race has loaded.
      if (e.activeScene().name() == "Race") {
        RaceRun::Settings rs;
        rs.race = CurrentCareerRace(e.prefs());
        rs.start = true;
        rs.autopilot = true;
        rs.report = "json";
        race_ = std::make_unique<RaceRun>(rs);
        Enter(e, Phase::Race);
        // The new RaceRun gets its BeforeFrame in this same frame, because AfterFrame will already
        // call it at the end of the frame.
        race_->BeforeFrame(e);
        return;
      }
      if (!InMenu(e)) {
        if (inPhase > s_.stepTimeoutSeconds) Fail(e, "the menu never opened (scene '" + e.activeScene().name() + "')");
        return;
      }
      // The button is pressed once; from here on the phase only waits for the race scene.
      if (tapped_) {
        if (inPhase > s_.stepTimeoutSeconds) Fail(e, "the race scene never loaded after the race button");
        return;
      }
      // A player taps once the opening curtain has let the menu show.
      if (inPhase < 0.5) return;
      // A detour is chosen only when none is running, so its direction stays fixed until it ends.
      // Losses and wins cannot both qualify, as the last row is one or the other.
      if (e.activeScene().name() == "UI" && detourStep_ == 0) {
        if (Stuck(e)) {
          detourUp_ = false;
          detourStep_ = -1;
        } else if (RaiseDue(e)) {
          detourUp_ = true;
          detourStep_ = -1;
        }
      }
      if (e.activeScene().name() == "UI" && detourStep_ != 0) {
        if (!ChangeDifficulty(e)) return;
        // At 40.0 s the phase start becomes 39.5 s, which keeps the half-second curtain wait above
        // from applying a second time.
        phaseStart_ = e.time().unscaledTime - 0.5;  // the quick race's own step timeout starts now
      }
      if (e.activeScene().name() == "UI" && QuickRaceTarget(e.prefs()) < 0) {
        // The final boss is won: the quick race would ask the player to pick a race.
        Log::Info("Career: every race is won after {} races", rows_.size());
        Finish(e);
        return;
      }
      if (Tap(e, e.activeScene().name() == "UI" ? kQuickRaceButton : kGarageRaceButton)) tapped_ = true;
      return;
    case Phase::Race:
      race_->BeforeFrame(e);
      return;
    case Phase::Results:
      if (InMenu(e)) {
        // The count is checked only back in the menu, so the last race also leaves its results
        // screen before the run ends.
        if (static_cast<int>(rows_.size()) >= s_.races) {
          Finish(e);
          return;
        }
        Enter(e, Phase::Menu);
        return;
      }
      if (!tapped_ && Tap(e, kResultsMenuButton)) tapped_ = true;
      if (inPhase > s_.stepTimeoutSeconds) Fail(e, "the results screen never led back to the menu");
      return;
  }
}

void CareerRun::AfterFrame(Engine& e) {
  if (done_ || phase_ != Phase::Race) return;
  race_->AfterFrame(e);
  if (!race_->done()) return;
  // A race that ended with an error adds no row; the career stops there.
  if (race_->exitCode() != 0) {
    Fail(e, "race " + std::to_string(CurrentCareerRace(e.prefs())) + " did not reach its results");
    return;
  }
  const nlohmann::json& r = race_->report();
  nlohmann::json row;
  row["index"] = static_cast<int>(rows_.size()) + 1;
  row["race"] = r.value("race", -1);
  row["kind"] = r.value("type", "unknown");
  row["heading"] = r.value("heading", "");
  // The place is read now, before the results button is pressed and the race scene is left.
  row["place"] = PlayerPlace(e);
  row["credits"] = r["rewards"].value("credits", 0);
  row["tokens"] = r["rewards"].value("tokens", 0);
  row["xp"] = r["rewards"].value("xp", 0);
  row["simulated_s"] = r.value("simulated_s", 0.0);
  row["seed"] = r.value("seed", 0u);
  // Difficulty changes only in the menu phase, so the stored value is still the one this race was
  // driven at. RaiseDue compares against it.
  row["difficulty"] = e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
  rows_.push_back(row);
  Log::Info("Career race {} of {}: race {} {} {}", rows_.size(), s_.races, row["race"].get<int>(),
            row["kind"].get<std::string>(), row["heading"].get<std::string>());
  // The row holds its own values, so the RaceRun can be released before the next race creates a
  // new one.
  race_.reset();
  Enter(e, Phase::Results);
}

void CareerRun::Finish(Engine& e) {
  // From here BeforeFrame and AfterFrame return at once, which keeps the report as it is built
  // below.
  done_ = true;
  Prefs& p = e.prefs();
  nlohmann::json r;
  r["races"] = rows_;
  r["profile"] = {{"credits", p.GetInt(PrefKeys::PrefCredits, 0)},
                  {"token", p.GetInt(PrefKeys::PrefTokens, 0)},
                  {"Xp", p.GetInt(PrefKeys::PrefXp, 0)},
                  {"storyProgress", p.GetInt(PrefKeys::PrefStoryProgress, 0)},
                  {"level", p.GetInt(PrefKeys::PrefLevel, 0)},
                  {"chapter", p.GetInt(PrefKeys::PrefChapter, 0)},
                  {"chapterProgress", p.GetInt(PrefKeys::PrefChapterProgress, 0)},
                  {"Tutorial", p.GetInt(PrefKeys::PrefTutorial, 0)},
                  {"SelectedCarIndex", p.GetInt(PrefKeys::PrefSelectedCarKey, 0)},
                  {"DifficultyLevel", p.GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium")},
                  {"username", p.GetString(PrefKeys::PrefUserName, "Player")}};
  const double sim = e.time().unscaledTime;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  r["simulated_s"] = std::round(sim * 100.0) / 100.0;
  r["wall_s"] = std::round(wall * 1000.0) / 1000.0;
  // The ratio uses the unrounded times: 600 s simulated in 8 s of wall time gives 75.0.
  r["simulated_per_wall_s"] = wall > 0 ? std::round(sim / wall * 10.0) / 10.0 : 0.0;
  r["peak_rss_mb"] = std::round(PeakRssMb() * 10.0) / 10.0;
  r["complete"] = exitCode_ == 0;
  report_ = r;
  e.RequestQuit();
}

void CareerRun::Print() const {
  // The report stays null until Finish has run, so a run cut short by a signal or a closed window
  // prints nothing.
  if (report_.is_null()) return;
  if (s_.report == "json") {
    std::printf("%s\n", report_.dump().c_str());
    return;
  }
  // The keys read below must be ones that AfterFrame or Finish writes, with matching types:
  // indexing a const json object does not add a missing key.
  const auto& r = report_;
  std::printf("Career: %zu of %d races\n", r["races"].size(), s_.races);
  std::printf("  %3s  %4s  %-15s %-7s %5s %9s %7s %7s %-10s %s\n", "#", "race", "kind", "heading", "place", "credits",
              "tokens", "xp", "difficulty", "seed");
  for (auto& row : r["races"])
    std::printf("  %3d  %4d  %-15s %-7s %5d %+9d %+7d %+7d %-10s %u\n", row["index"].get<int>(), row["race"].get<int>(),
                row["kind"].get<std::string>().c_str(), row["heading"].get<std::string>().c_str(), row["place"].get<int>(),
                row["credits"].get<int>(), row["tokens"].get<int>(), row["xp"].get<int>(),
                row["difficulty"].get<std::string>().c_str(), row["seed"].get<unsigned>());
  const auto& p = r["profile"];
  std::printf("  profile: %d credits, %d tokens, %d xp, storyProgress %d, Tutorial %d, difficulty %s\n",
              p["credits"].get<int>(), p["token"].get<int>(), p["Xp"].get<int>(), p["storyProgress"].get<int>(),
              p["Tutorial"].get<int>(), p["DifficultyLevel"].get<std::string>().c_str());
  std::printf("  simulated %.1f s in %.2f s wall (%.1f simulated s per wall s), peak %.1f MB\n",
              r["simulated_s"].get<double>(), r["wall_s"].get<double>(), r["simulated_per_wall_s"].get<double>(),
              r["peak_rss_mb"].get<double>());
}

}  // namespace brim
