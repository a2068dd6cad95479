/*
 * Chooses a graphics level for the current renderer and display, then lets measured race frames
 * lower it. OnWindowStart uses the stored level, or guesses afresh when the renderer or refresh
 * rate has changed. RaceFrameWatch then judges frame times and proposes one step down at a time
 * until it settles.
 */
#include "app/QualityPick.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "presentation/SettingsOptions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/render/SoftwareRasteriser.h"
#include "profile/PrefKeys.h"

namespace brim::quality_pick {
namespace {

constexpr int kFallbackHz = 60;  // a display that reports no rate (Xvfb, the offscreen driver)

}  // namespace

bool IsSoftwareRenderer(std::string_view glRenderer) { return IsSoftwareRasteriser(glRenderer); }

int FirstGuess(std::string_view glRenderer, int maximum) {
  // A rasteriser on the CPU keeps 60 frames a second with hard shadows and no multisampling
  // (Medium); a GPU starts at the device's maximum and the first race steps it down if needed.
  const int guess = IsSoftwareRenderer(glRenderer) ? 1 : maximum;
  // With a maximum of 0 the CPU guess of 1 comes down to 0. The inner max keeps the upper bound
  // from falling below the lower one, which clamp requires.
  return std::clamp(guess, 0, std::max(maximum, 0));
}

Start OnWindowStart(Prefs& prefs, std::string_view glRenderer, int refreshHz, int maximum) {
  Start s;
  s.level = std::min(settings::StoredQuality(prefs, maximum), maximum);
  if (!settings::QualityPickedByGame(prefs)) return s;
  s.automatic = true;
  const int hz = refreshHz > 0 ? refreshHz : kFallbackHz;
  const std::string display = fmt::format("{} @ {} Hz", glRenderer, hz);
  // An unchanged display keeps the stored level; a new one also clears the measured mark, so the
  // new guess counts as untested.
  if (prefs.GetString(settings::kQualityDisplayKey, "") != display) {
    s.level = FirstGuess(glRenderer, maximum);
    prefs.SetInt(PrefKeys::PrefGraphicsQuality, s.level);
    prefs.SetString(settings::kQualityDisplayKey, display);
    prefs.SetInt(settings::kQualityMeasuredKey, 0);
    Log::Info("Graphics quality {} picked for {}", settings::QualityName(s.level), display);
  }
  s.measured = prefs.GetInt(settings::kQualityMeasuredKey, 0) == 1;
  return s;
}

void MarkMeasured(Prefs& prefs) { prefs.SetInt(settings::kQualityMeasuredKey, 1); }

RaceFrameWatch::RaceFrameWatch(int refreshHz) : periodMs_(1000.0 / (refreshHz > 0 ? refreshHz : kFallbackHz)) {}

// Drops the partial sample and skips opening frames again; a settled watch stays settled.
void RaceFrameWatch::Restart() {
  skipped_ = 0;
  sample_.clear();
}

// Returns -1 to keep the level, otherwise the level to use next, such as 1 when called with 2.
int RaceFrameWatch::Add(double frameMs, int level) {
  if (settled_) return -1;
  if (skipped_ < kSkip) {
    ++skipped_;
    return -1;
  }
  sample_.push_back(frameMs);
  if (static_cast<int>(sample_.size()) < kSample) return -1;
  std::vector<double> v = sample_;
  // The median keeps a few long hitches from forcing a step down.
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  lastMedian_ = v[v.size() / 2];
  sample_.clear();
  // Level 0 settles even when slow, as there is nothing lower to try.
  if (lastMedian_ <= periodMs_ * kSlack || level <= 0) {
    settled_ = true;
    return -1;
  }
  return level - 1;
}

}  // namespace brim::quality_pick
