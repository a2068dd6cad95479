#pragma once
// Reminders while the player is away: leaving the app schedules a race reminder (after a
// delay set by the notification frequency) and a daily-reward reminder (for when the next
// reward is due); coming back cancels them all. Sent only on Android and iOS.
#include <chrono>
#include <string>

#include "platform/engine/Component.h"

namespace brim {

class NotificationController : public Component {
  BRIM_COMPONENT(NotificationController)

 public:
  bool notificationPermissionGranted = false;

  static constexpr const char* kRaceTitle = "Brimvolt";
  static constexpr const char* kRaceText =
      "\xF0\x9F\x8F\x8E\xEF\xB8\x8F Ready for a high-speed duel? Challenge rivals and claim your rewards! \xF0\x9F\x8F\x86";
  static constexpr const char* kRewardTitle = "Daily Reward";
  static constexpr const char* kRewardText = "\xF0\x9F\x8E\x81 Your daily reward is ready! Don't forget to claim it!";

  void Describe(Fields& f) override;
  void Start() override;
  void OnApplicationFocus(bool focused) override;

  // Delay of the race reminder for a "NotificationFrequency" value.
  static std::chrono::hours DelayForFrequency(const std::string& frequency);

 private:
  void ScheduleDailyRewardReminder(bool android, bool ios);
};

}  // namespace brim
