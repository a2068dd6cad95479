/*
 * Schedules local notifications when the app loses focus and cancels them when it regains it. The
 * race reminder uses a fixed delay chosen by a setting, while the daily-reward reminder works out
 * its delay from the saved claim date. Settings that were never stored count as "On".
 */
#include "services/NotificationController.h"

#include "platform/engine/Engine.h"
#include "platform/services/Services.h"
#include "profile/PrefKeys.h"
#include "services/WebTime.h"

namespace brim {

namespace {
constexpr const char* kSmallIcon = "icon_0";
constexpr const char* kLargeIcon = "icon_1";
}  // namespace

void NotificationController::Describe(Fields& f) { f.Field("notificationPermissionGranted", notificationPermissionGranted); }

void NotificationController::Start() { engine().System<Services>().notifications().Initialize(); }

// Any value other than the two named, even an unknown one, gives the shortest delay of 8 hours. A
// setting that was never stored is read as "Sometimes" and gives 16.
std::chrono::hours NotificationController::DelayForFrequency(const std::string& frequency) {
  if (frequency == "Occasionally") return std::chrono::hours(28);
  if (frequency == "Sometimes") return std::chrono::hours(16);
  return std::chrono::hours(8);
}

void NotificationController::OnApplicationFocus(bool focused) {
  NotificationService& service = engine().System<Services>().notifications();
  if (focused) {
    // Each loss of focus schedules afresh, so without this reminders from earlier absences would
    // pile up.
    service.CancelAll();
    return;
  }
  const std::string& platform = engine().device().platform;
  const bool android = platform == "Android";
  const bool ios = platform == "IPhonePlayer";
  Prefs& p = engine().prefs();
  if (p.GetString(PrefKeys::PrefNotification, "On") == "On" &&
      p.GetString(PrefKeys::PrefNotificationRaceReminders, "On") == "On") {
    const auto delay = DelayForFrequency(p.GetString(PrefKeys::PrefNotificationFrequency, "Sometimes"));
    if (android || ios) {
      // The delay is passed in seconds, so 16 hours becomes 57600. Icon names are filled in only
      // for Android.
      LocalNotification n{kRaceTitle, kRaceText, static_cast<double>(std::chrono::seconds(delay).count()),
                          android ? kSmallIcon : "", android ? kLargeIcon : "", ""};
      service.Send(n);
    }
  }
  if (p.GetString(PrefKeys::PrefNotificationDailyRewards, "On") == "On") ScheduleDailyRewardReminder(android, ios);
}

void NotificationController::ScheduleDailyRewardReminder(bool android, bool ios) {
  // Read in the same fixed form the daily rewards write it.
  auto last = webtime::Parse(engine().prefs().GetString(PrefKeys::PrefLastClaimDate, ""));
  // No readable claim date means there is no due time to count towards.
  if (!last) return;
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const auto remaining = (*last + std::chrono::hours(24)) - now;
  // Skips a reward already due and a claim date ahead of the device clock: a claim 25 hours old
  // leaves -1 h, one dated 2 hours ahead leaves 26 h.
  if (remaining <= std::chrono::milliseconds(0) || remaining > std::chrono::hours(24)) return;
  // Whole hours, rounded up: a reminder that says the reward is ready must not come before
  // it is (13 h 20 min left gives 14 h, not 13).
  const auto delay = std::chrono::ceil<std::chrono::hours>(remaining);
  if (!android && !ios) return;
  LocalNotification n{kRewardTitle, kRewardText, static_cast<double>(std::chrono::seconds(delay).count()),
                      android ? kSmallIcon : "", android ? kLargeIcon : "", ""};
  engine().System<Services>().notifications().Send(n);
}

}  // namespace brim
