#pragma once
// The daily-reward calendar of the main menu: a cycle of reward days shown a week at a time.
// The next day may be claimed once a full day has passed since the previous claim, judged
// by the web time service's clock, never the device's, so the calendar only works online.
// While the next day is waiting a countdown runs; when it is due the button reads "Claim"
// and the gift box wiggles.
//
// The countdown ticks every second on the monotonic clock from the last web time, and asks
// the service again at most once a minute and at every claim.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Sequence.h"
#include "services/WebTime.h"

namespace brim {

class Button;
class Text;
class GameObject;
class UIImage;
class RectTransform;

class DailyRewards : public Component {
  BRIM_COMPONENT(DailyRewards)

 public:
  static constexpr const char* LAST_CLAIM_DATE_KEY = "LastClaimDate";
  static constexpr const char* CURRENT_DAY_KEY = "CurrentDay";
  // Path and query of the time service; its address is a setting (Services::timeService).
  static constexpr const char* TIME_API_PATH = "/api/Time/current/zone?timeZone=UTC";
  // How often the countdown checks its clock against the service.
  static constexpr double kResyncSeconds = 60.0;

  struct TimeData {
    std::string dateTime;
  };

  Ref<Button> claimButton;
  Ref<Text> timerText;
  Ref<GameObject> dalyObj;
  std::vector<Ref<GameObject>> rewardPanels;
  std::vector<Ref<UIImage>> rewardBlurOverlays;
  std::vector<Ref<UIImage>> rewardIcons;
  std::vector<std::string> rewardSprites;
  // What each panel tells about its day, all optional: the day's number ("DAY 9"), the
  // credits and tokens it pays (a row whose amount is 0 is hidden), a mark on the next day
  // to claim ("TODAY" when due, "NEXT" while the countdown runs) and a veil over later days.
  std::vector<Ref<Text>> rewardDayTexts;
  std::vector<Ref<Text>> rewardCreditTexts;
  std::vector<Ref<Text>> rewardTokenTexts;
  std::vector<Ref<GameObject>> rewardTodayMarks;
  std::vector<Ref<Text>> rewardTodayTexts;
  std::vector<Ref<GameObject>> rewardLockedMarks;
  // Shown while a reward waits to be claimed (the "!" on the menu's gift button).
  std::vector<Ref<GameObject>> dueMarks;
  std::vector<int> rewardsCredit = DefaultRewards();
  std::vector<int> rewardsToken = DefaultRewards();
  int currentDay = 0;
  WebTime nextClaimTime = kNoWebTime;
  Ref<RectTransform> giftBox;
  glm::vec2 initialPosition{0.0f};
  glm::quat initialRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Sequence giftSequence;
  bool isPlaying = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;

  void ClaimReward();
  void PlayGiftBox();
  void StopGiftBox();
  void RefreshPanels();
  // The address of the time service with the path and query it is asked.
  std::string TIME_API_URL();
  // "dateTime" of a reply, or nothing when the reply is not such an object.
  static std::optional<WebTime> ReadTimeData(const std::string& replyText);
  static std::vector<int> DefaultRewards();
  // "hh:mm:ss" of the time left, with the whole days in front ("2d 03:04:05") once there is one.
  static std::string CountdownText(std::chrono::seconds remaining);

 private:
  void FetchTime(std::function<void(WebTime)> done);
  void OnLoaded(WebTime t);
  void Tick();
  void ShowTime(WebTime t);
  void OnClaimTime(WebTime t);
  void Remember(WebTime t);
  void SetDue(bool due);
  WebTime Estimated() const;
  double RealNow() const;
  void BuildGiftSequence();
  void RestoreGiftBox();
  Routine TimerLoop();

  WebTime anchorTime_ = kNoWebTime;  // last web time heard, and when (monotonic seconds)
  double anchorReal_ = 0.0;
  double lastAsked_ = -1e9;
  bool due_ = false;  // the next day may be claimed now (the panels' "TODAY" mark)
};

}  // namespace brim
