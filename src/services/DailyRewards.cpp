/*
 * Offers one reward per 24 hours, timed by a web clock instead of the device's date. Start fetches
 * the time, OnLoaded restores the stored claim date and day from it, and then a one-second loop
 * updates the countdown. Between fetches the time is estimated from the last answer plus the
 * engine time elapsed since. A claim fetches the time afresh, pays into the wallet, saves the new
 * date and day, and redraws the week's panels. nextClaimTime, currentDay and due_ are the state
 * these steps share.
 */
#include "services/DailyRewards.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "profile/Wallet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "services/IAPManager.h"

namespace brim {

// There are 28 entries, which fill four pages of the seven-day weeks that RefreshPanels shows.
std::vector<int> DailyRewards::DefaultRewards() {
  return {7500, 1, 10, 10000, 1, 15000, 25,  5000, 2, 15, 8000,  3, 12000, 20,
          6000, 1, 20, 11000, 2, 17000, 30,  7000, 3, 25, 13000, 4, 20000, 40};
}

void DailyRewards::Describe(Fields& f) {
  f.Field("claimButton", claimButton);
  f.Field("timerText", timerText);
  f.Field("dalyObj", dalyObj);
  f.Field("rewardPanels", rewardPanels);
  f.Field("rewardBlurOverlays", rewardBlurOverlays);
  f.Field("rewardIcons", rewardIcons);
  f.Field("rewardSprites", rewardSprites);
  f.Field("rewardDayTexts", rewardDayTexts);
  f.Field("rewardCreditTexts", rewardCreditTexts);
  f.Field("rewardTokenTexts", rewardTokenTexts);
  f.Field("rewardTodayMarks", rewardTodayMarks);
  f.Field("rewardTodayTexts", rewardTodayTexts);
  f.Field("rewardLockedMarks", rewardLockedMarks);
  f.Field("dueMarks", dueMarks);
  f.Field("rewardsCredit", rewardsCredit);
  f.Field("rewardsToken", rewardsToken);
  f.Field("giftBox", giftBox);
}

void DailyRewards::Methods(MethodTable& m) {
  m.Add("ClaimReward", [this] { ClaimReward(); });
  m.Add("PlayGiftBox", [this] { PlayGiftBox(); });
  m.Add("StopGiftBox", [this] { StopGiftBox(); });
}

std::string DailyRewards::TIME_API_URL() { return engine().System<Services>().timeService + TIME_API_PATH; }

double DailyRewards::RealNow() const { return engine().time().realtimeSinceStartup; }

namespace {
// Lives as long as the engine, so the menu coming back does not say it again.
struct TimeFetchNotes : EngineSystem {
  explicit TimeFetchNotes(Engine&) {}
  bool failureSaid = false;
};
}  // namespace

std::optional<WebTime> DailyRewards::ReadTimeData(const std::string& replyText) {
  // The false argument turns exceptions off, so malformed text gives a discarded value, tested on
  // the next line, instead of throwing.
  auto doc = nlohmann::json::parse(replyText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto it = doc.find("dateTime");
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  TimeData data{it->get<std::string>()};
  return webtime::Parse(data.dateTime);
}

// Being offline or getting a failed reply calls done with kNoWebTime, so callbacks must handle
// that value. An unreadable reply does not call done at all, so nothing may depend on done always
// running.
void DailyRewards::FetchTime(std::function<void(WebTime)> done) {
  Services& s = engine().System<Services>();
  if (!s.reachability().reachable()) {
    done(kNoWebTime);
    return;
  }
  s.web().Get(TIME_API_URL(), this, [this, done = std::move(done)](const WebReply& r) {
    // Playing offline is normal: said once, as information, until the service answers again.
    bool& said = engine().System<TimeFetchNotes>().failureSaid;
    if (!r.ok) {
      if (!said) Log::Info("Error fetching time: {}", r.error);
      said = true;
      done(kNoWebTime);
      return;
    }
    said = false;
    auto t = ReadTimeData(r.text);
    if (!t) {
      // Not the service's answer: this fetch ends here, nothing is decided on it.
      Log::Error("Error reading time: the reply has no readable dateTime");
      return;
    }
    done(*t);
  });
}

// The two anchors belong together: a web time and the engine clock reading when it arrived.
// Setting one without the other would shift every estimate.
void DailyRewards::Remember(WebTime t) {
  anchorTime_ = t;
  anchorReal_ = RealNow();
}

WebTime DailyRewards::Estimated() const {
  if (anchorTime_ == kNoWebTime) return kNoWebTime;
  // Worked example: an anchor of 12:00:00 taken at 50.0 s and read at 80.5 s adds 30500 ms, giving
  // 12:00:30.5. The device's date plays no part.
  auto elapsed = std::chrono::milliseconds(static_cast<long long>((RealNow() - anchorReal_) * 1000.0));
  return anchorTime_ + elapsed;
}

void DailyRewards::Start() {
  if (dalyObj) dalyObj->SetActive(false);
  if (giftBox) {
    // The resting pose has to be taken before any animation runs, because RestoreGiftBox returns
    // the box to it.
    initialPosition = giftBox->anchoredPosition;
    initialRotation = giftBox->transform().localRotation;
  }
  lastAsked_ = RealNow();
  FetchTime([this](WebTime t) { OnLoaded(t); });
  if (claimButton) claimButton->onClick.AddListener([this] { ClaimReward(); });
}

void DailyRewards::OnLoaded(WebTime t) {
  if (t == kNoWebTime) {
    Log::Info("No internet detected. Keeping UI hidden.");
    return;
  }
  Remember(t);
  Prefs& p = engine().prefs();
  const std::string stored = p.GetString(LAST_CLAIM_DATE_KEY, "");
  auto last = webtime::Parse(stored);
  if (last && *last > t + std::chrono::hours(24)) {
    // A claim stored more than a day ahead of the web time came from one wrong reply of the
    // time service (a 2099 date); real time would never reach it. The reward is due now,
    // and the stored date is moved to a day before now so every reader agrees.
    Log::Warning("DailyRewards: the stored claim date {} is more than a day ahead of the web time {}; the reward is due",
                 stored, webtime::Format(t));
    // Exactly 24 hours back makes nextClaimTime below equal to t, so the due test passes at once.
    last = t - std::chrono::hours(24);
    p.SetString(LAST_CLAIM_DATE_KEY, webtime::Format(*last));
    p.Save();
  }
  if (last) {
    nextClaimTime = *last + std::chrono::hours(24);
    currentDay = p.GetInt(CURRENT_DAY_KEY, 0);
    // RefreshPanels indexes the reward list from this day, so a negative stored value would read
    // before its start.
    if (currentDay < 0 || currentDay >= static_cast<int>(rewardsCredit.size())) {
      Log::Warning("DailyRewards: stored day {} is outside the cycle of {} days; starting the cycle again", currentDay,
                   rewardsCredit.size());
      currentDay = 0;
    }
  } else {
    if (!stored.empty()) Log::Warning("DailyRewards: cannot read the stored claim date '{}'", stored);
    currentDay = 0;
    nextClaimTime = t;
  }
  // Must come before RefreshPanels, which reads due_ to choose between "TODAY" and "NEXT".
  SetDue(t >= nextClaimTime);
  if (claimButton) claimButton->SetInteractable(due_);
  RefreshPanels();
  // The loop starts only once a web time is known. Tick is what activates dalyObj, so without that
  // first time the object stays hidden.
  StartCoroutine(TimerLoop());
}

Routine DailyRewards::TimerLoop() {
  co_await Wait{1.0f};
  for (;;) {
    Tick();
    co_await Wait{1.0f};
  }
}

void DailyRewards::Tick() {
  if (dalyObj && !dalyObj->activeSelf()) dalyObj->SetActive(true);
  if (RealNow() - lastAsked_ >= kResyncSeconds) {
    // Marked when asking, not when answered, so the ticks that pass while the reply is under way
    // do not send more requests.
    lastAsked_ = RealNow();
    FetchTime([this](WebTime t) {
      // A failed fetch stores kNoWebTime too. Estimated then returns it, and the countdown text
      // stands still until a later fetch succeeds.
      Remember(t);
      ShowTime(t);
    });
    return;
  }
  ShowTime(Estimated());
}

void DailyRewards::ShowTime(WebTime t) {
  if (t == kNoWebTime) return;  // the display keeps its last text
  auto remaining = nextClaimTime - t;
  // Zero remaining counts as due, matching the comparisons in OnLoaded and OnClaimTime.
  if (remaining > std::chrono::seconds(0)) {
    using namespace std::chrono;
    if (timerText) timerText->SetText(CountdownText(duration_cast<seconds>(remaining)));
  } else {
    if (timerText) timerText->SetText("Claim");
    if (claimButton) claimButton->SetInteractable(true);
    if (!isPlaying) PlayGiftBox();
    // This runs each second while the reward waits, so the marks and panels are redrawn only on
    // the change to due.
    if (!due_) {
      SetDue(true);
      RefreshPanels();
    }
  }
}

std::string DailyRewards::CountdownText(std::chrono::seconds remaining) {
  // The whole wait: whole days in front once there is one, never hours modulo 24.
  const long long total = std::max<long long>(0, remaining.count());
  // For example, 93784 seconds give d = 1, h = 26 % 24 = 2, m = 1563 % 60 = 3 and s = 4, shown as
  // "1d 02:03:04"; 86399 seconds show as "23:59:59".
  const long long d = total / 86400, h = (total / 3600) % 24, m = (total / 60) % 60, s = total % 60;
  if (d > 0) return fmt::format("{}d {:02}:{:02}:{:02}", d, h, m, s);
  return fmt::format("{:02}:{:02}:{:02}", h, m, s);
}

void DailyRewards::SetDue(bool due) {
  due_ = due;
  for (auto& mark : dueMarks)
    if (mark) mark->SetActive(due);
}

// The decision waits for a fresh web time, not the estimate. If two presses are under way
// together, the first reply moves nextClaimTime a day ahead and the second is turned away by
// OnClaimTime.
void DailyRewards::ClaimReward() {
  FetchTime([this](WebTime t) {
    lastAsked_ = RealNow();
    Remember(t);
    OnClaimTime(t);
  });
}

void DailyRewards::OnClaimTime(WebTime t) {
  if (t == kNoWebTime || t < nextClaimTime) return;
  const int n = static_cast<int>(rewardsCredit.size());
  if (currentDay < 0 || currentDay >= n) return;
  const int credits = rewardsCredit[currentDay];
  // The token list may be shorter than the credit list; days beyond its end pay no tokens.
  const int tokens = currentDay < static_cast<int>(rewardsToken.size()) ? rewardsToken[currentDay] : 0;
  Log::Info("Claimed reward for Day {}: {}", currentDay + 1, credits);
  Wallet::Of(engine()).Add(credits, tokens);
  StopGiftBox();

  Prefs& p = engine().prefs();
  p.SetString(LAST_CLAIM_DATE_KEY, webtime::Format(t));
  ++currentDay;
  p.SetInt(CURRENT_DAY_KEY, currentDay);
  p.Save();
  // The wait runs from the moment of the claim, not from when the reward fell due: due at 08:00
  // but claimed at 10:00, the next one comes at 10:00 the following day.
  nextClaimTime = t + std::chrono::hours(24);
  SetDue(false);
  if (claimButton) claimButton->SetInteractable(false);
  // With 28 rewards, claiming index 27 brings currentDay to 28, and the cycle returns to day 0.
  if (currentDay >= n) {
    p.SetInt(CURRENT_DAY_KEY, 0);
    p.SetString(LAST_CLAIM_DATE_KEY, "");
    p.Save();
    currentDay = 0;
  }
  RefreshPanels();
}

namespace {

// Gives null both for a list shorter than the panels and for an unset slot, so callers need a
// single check.
template <class T>
T* Entry(const std::vector<Ref<T>>& list, size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

// The amount and its row (the label's parent, with the currency's emblem): a day that pays
// none of this currency does not show the row.
void ShowAmount(Text* text, int amount) {
  if (!text) return;
  GameObject* row = text->transform().parent() ? text->transform().parent()->gameObject() : nullptr;
  if (row) row->SetActive(amount != 0);
  text->SetText(IAPManager::FormatGrouped(amount));
}

}  // namespace

void DailyRewards::RefreshPanels() {
  const int n = static_cast<int>(rewardsCredit.size());
  // Integer division finds the first day of the current week. With currentDay 9, week is 7 and the
  // first seven panels show indexes 7 to 13, labelled DAY 8 to DAY 14: 7 and 8 get the claimed
  // overlay, 9 the today mark, and 10 onwards the locked mark.
  const int week = (currentDay / 7) * 7;
  for (size_t i = 0; i < rewardPanels.size(); ++i) {
    GameObject* panel = rewardPanels[i].get();
    if (!panel) continue;
    const int k = week + static_cast<int>(i);
    // A cycle that is not a whole number of weeks leaves spare panels on its last page, and these
    // are hidden.
    if (k >= n) {
      panel->SetActive(false);
      continue;
    }
    panel->SetActive(true);
    if (i < rewardIcons.size() && rewardIcons[i] && k < static_cast<int>(rewardSprites.size()))
      rewardIcons[i]->SetSprite(rewardSprites[k]);
    if (i < rewardBlurOverlays.size() && rewardBlurOverlays[i])
      rewardBlurOverlays[i]->gameObject()->SetActive(k < currentDay);
    if (Text* day = Entry(rewardDayTexts, i)) day->SetText("DAY " + std::to_string(k + 1));
    ShowAmount(Entry(rewardCreditTexts, i), rewardsCredit[k]);
    ShowAmount(Entry(rewardTokenTexts, i), k < static_cast<int>(rewardsToken.size()) ? rewardsToken[k] : 0);
    if (GameObject* mark = Entry(rewardTodayMarks, i)) mark->SetActive(k == currentDay);
    if (Text* label = Entry(rewardTodayTexts, i)) label->SetText(due_ ? "TODAY" : "NEXT");
    if (GameObject* veil = Entry(rewardLockedMarks, i)) veil->SetActive(k > currentDay);
  }
}

void DailyRewards::PlayGiftBox() {
  // The flag keeps the repeated calls from ShowTime from stacking sequences on the same box.
  if (isPlaying || !giftBox) return;
  isPlaying = true;
  BuildGiftSequence();
}

// Plays one round, and its completion handler builds the next. The hop is not tweened back down,
// so the box is put back in its resting pose after 0.1 s and the new round begins at 0.2 s, from
// that pose.
void DailyRewards::BuildGiftSequence() {
  if (!giftBox) return;
  auto& tw = engine().System<TweenManager>();
  Transform& box = giftBox->transform();
  Sequence s = tw.NewSequence();
  // Canvas y runs down: a hop of 20 up.
  s.Append(tw.AnchorPosY(giftBox.get(), initialPosition.y - 20.0f, 0.25f).SetEase(Ease::Linear))
      .Join(tw.Scale(box, 1.15f, 0.25f).SetLoops(2, LoopType::Yoyo))
      .Append(tw.ShakeRotation(box, 1.0f, glm::vec3(0.0f, 0.0f, 10.0f), 15.0f, 120.0f, false).SetLoops(2, LoopType::Yoyo))
      .AppendInterval(0.2f);
  s.OnComplete([this] {
    if (!isPlaying) return;
    auto& t = engine().System<TweenManager>();
    t.DelayedCall(0.1f, [this] { RestoreGiftBox(); }, true).SetTarget(this);
    t.DelayedCall(0.2f, [this] {
      // Checked again because the reward may be claimed during this short delay, and the delayed
      // call is separate from the sequence that StopGiftBox kills.
      if (isPlaying) BuildGiftSequence();
    }, true).SetTarget(this);
  });
  s.SetTarget(this);
  s.SetLink(this);
  giftSequence = s;
}

void DailyRewards::RestoreGiftBox() {
  if (!giftBox) return;
  giftBox->SetAnchoredPosition(initialPosition);
  giftBox->transform().localRotation = initialRotation;
}

void DailyRewards::StopGiftBox() {
  if (!isPlaying) return;
  // Cleared before the kill, so a completion handler or delayed call that still runs finds the
  // flag down and builds no new round.
  isPlaying = false;
  giftSequence.Kill();
  RestoreGiftBox();
}

}  // namespace brim
