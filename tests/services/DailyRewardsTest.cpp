// Daily rewards on the web time: scripted replies for the calendar's rules, and a real HTTPS
// server for what the network can throw at the fetch.
#include "services/DailyRewards.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fmt/format.h>
#include <thread>

#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "StoreFixture.h"
#include "support/LocalHttpsServer.h"

namespace brim {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Checks the daily reward calendar against a scripted web time. A case writes a last claim and a
// day into the prefs, sets the web clock, builds the panel and runs frames so that the time reply
// is handled; then it claims and looks at the balance, the prefs, the log or the panels. The
// scripted replies are made from the fixture's own clock, so moving that clock moves the time the
// calendar sees. The closing test swaps the scripted client for a real HTTPS one and checks which
// replies let a claim pay.
WebTime At(const char* iso) { return *webtime::Parse(iso); }

// The service's own shape: no zone, seven fractional digits.
std::string ServiceReply(WebTime t) {
  std::string iso = webtime::Format(t);  // ...T10:00:00.000Z
  // Format gives 24 characters, and the first 23 end after the milliseconds. Dropping the Z and
  // adding four zeros turns 10:00:00.000Z into 10:00:00.0000000, with seven fractional digits. The
  // doubled braces are fmt's escape for literal JSON braces.
  return fmt::format(R"({{"year":2026,"dateTime":"{}0000","timeZone":"UTC","dstActive":false}})", iso.substr(0, 23));
}

const WebTime kT0 = At("2026-12-20T10:00:00Z");

// Not a gtest fixture itself, so a test can make a fresh world for each row of its table, with no
// prefs, log or balance carried over from the row before.
class RewardsWorld : public StoreFixture {
 public:
  RewardsWorld() {
    // The clock is read when a request is handled, not when the handler is installed, so a
    // SetClock after Build still changes the next reply.
    web()->handler = [this](const std::string&) { return WebReply{true, 200, ServiceReply(clock()), ""}; };
  }
  TestWebClient* web() { return services().web_as<TestWebClient>(); }
  // The web clock runs with the engine's real time from `base`.
  WebTime clock() { return base + milliseconds(static_cast<long long>(engine().time().realtimeSinceStartup * 1000)); }
  // Takes off the time already run, so that clock() gives t now and moves on from there. Two
  // seconds into the run, setting 10:00:00 stores a base of 09:59:58.
  void SetClock(WebTime t) { base = t - milliseconds(static_cast<long long>(engine().time().realtimeSinceStartup * 1000)); }

  // Wires a complete panel by hand. The sprite list and both reward lists get the same length,
  // which sets the cycle: Build(26) makes one of 26 days. Prefs must be written before the frames
  // that follow, and the panel's fields can still be changed until then.
  DailyRewards* Build(int days = 28) {
    GameObject* root = Create("DailyRewardsPanel");
    daily = root->AddComponent<DailyRewards>();
    daily->dalyObj = Create("Daily", root);
    GameObject* claim = Create("Claim", daily->dalyObj.get());
    claim->AddComponent<RectTransform>();
    claim->AddComponent<UIImage>();
    daily->claimButton = claim->AddComponent<Button>();
    daily->timerText = Create("Timer", claim)->AddComponent<Text>();
    GameObject* gift = Create("Gift", daily->dalyObj.get());
    daily->giftBox = gift->AddComponent<RectTransform>();
    // A resting place away from zero lets the wiggle test tell a real return to it from a reset to
    // the origin.
    daily->giftBox->anchoredPosition = {100, 50};
    for (int i = 0; i < 7; ++i) {
      GameObject* panel = Create("Panel" + std::to_string(i), daily->dalyObj.get());
      daily->rewardPanels.push_back(panel);
      daily->rewardIcons.push_back(Create("Icon", panel)->AddComponent<UIImage>());
      daily->rewardBlurOverlays.push_back(Create("Blur", panel)->AddComponent<UIImage>());
      daily->rewardDayTexts.push_back(Create("Day", panel)->AddComponent<Text>());
      // The amount sits inside a group object because a reward of zero hides the group, not just
      // the text.
      daily->rewardCreditTexts.push_back(Create("Amount", Create("Credits", panel))->AddComponent<Text>());
      daily->rewardTokenTexts.push_back(Create("Amount", Create("Tokens", panel))->AddComponent<Text>());
      GameObject* today = Create("Today", panel);
      daily->rewardTodayMarks.push_back(today);
      daily->rewardTodayTexts.push_back(Create("Label", today)->AddComponent<Text>());
      daily->rewardLockedMarks.push_back(Create("Locked", panel));
    }
    // Hangs from the root, outside the calendar object that the panel shows and hides.
    daily->dueMarks.push_back(Create("Due", root));
    // Sprite names count from 1 while list positions count from 0, so an icon's name tells the day
    // directly.
    for (int d = 1; d <= days; ++d) daily->rewardSprites.push_back("day" + std::to_string(d));
    daily->rewardsCredit.resize(days);
    daily->rewardsToken.resize(days);
    return daily;
  }
  // Calls the method directly, so a disabled button does not stop it and the refusal has to come
  // from ClaimReward. The frame afterwards lets the time reply be handled before the test looks at
  // the result.
  void Claim() {
    daily->ClaimReward();
    Frames(1);
  }
  std::string timer() { return daily->timerText->text(); }
  bool claimable() { return daily->claimButton->interactable; }
  std::vector<int> shownPanels() {
    std::vector<int> out;
    for (size_t i = 0; i < 7; ++i)
      if (daily->rewardPanels[i]->activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }

  // The web time at engine time zero; SetClock shifts it.
  WebTime base = kT0;
  // Null until Build, and replaced by the next Build. Once a test destroys the panel's object it
  // has to build again before using this.
  DailyRewards* daily = nullptr;
};

TEST(DailyRewardsTest, FirstStartPaysDayOneThenCountsDown) {
  RewardsWorld w;
  w.Build();
  w.Frames(2);
  EXPECT_FALSE(w.daily->dalyObj->activeSelf());  // shown by the first tick
  EXPECT_TRUE(w.claimable());
  const int credits = w.credits(), tokens = w.tokens();
  w.Claim();
  EXPECT_EQ(w.credits() - credits, 7500);
  EXPECT_EQ(w.tokens() - tokens, 7500);
  EXPECT_TRUE(w.log().Contains("Claimed reward for Day 1: 7500"));
  // CurrentDay holds the day last claimed, so after the first claim it is 1. The fallback of -1
  // tells a missing key from a stored 0.
  EXPECT_EQ(w.prefs().GetInt("CurrentDay", -1), 1);
  // The fixed, locale-independent form.
  EXPECT_EQ(w.prefs().GetString("LastClaimDate", "").substr(0, 19), webtime::Format(w.clock()).substr(0, 19));
  EXPECT_EQ(w.prefs().GetString("LastClaimDate", "").back(), 'Z');
  EXPECT_FALSE(w.claimable());
  // Just over a second, enough to pass the first tick, which opens the calendar and writes the
  // timer.
  w.Run(1.1f);
  EXPECT_TRUE(w.daily->dalyObj->activeSelf());
  // About 1.1 s after the claim some 23:59:58 is left. Leaving out the last digit keeps the check
  // independent of which tick wrote the text.
  EXPECT_EQ(w.timer().substr(0, 7), "23:59:5");
}

TEST(DailyRewardsTest, DueExactlyOneDayAfterTheLastClaim) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  w.prefs().SetInt("CurrentDay", 3);
  // One minute short of the full day, so the claim below must be refused.
  w.SetClock(kT0 + 23h + 59min);
  w.Build();
  w.Frames(2);
  EXPECT_FALSE(w.claimable());
  const int credits = w.credits();
  w.Claim();
  EXPECT_EQ(w.credits(), credits);  // refused silently
  w.Run(1.1f);
  // Less than a minute is left, so hours and minutes both read zero while the reward is still not
  // due.
  EXPECT_EQ(w.timer().substr(0, 5), "00:00");
  // Exactly 24 hours counts as due. No frame runs between the jump and the claim, so the claim has
  // to ask for the web time again rather than go by the countdown's earlier answer.
  w.SetClock(kT0 + 24h);
  w.Claim();
  EXPECT_EQ(w.credits() - credits, 10000);  // day 4
  EXPECT_EQ(w.prefs().GetInt("CurrentDay", -1), 4);
}

// One wrong reply of the time service (a year far ahead) stored as the last claim must not
// lock the calendar for good: more than a day ahead of the web time, it counts as due and is
// stored again at a day before now, so the reminder agrees. Less than a day ahead it is kept.
TEST(DailyRewardsTest, ClaimStoredFarAheadOfTheWebTimeIsDueAndRewritten) {
  struct Case {
    const char* stored;
    bool due;
  };
  // The web time is 10:00:00 on 20 December, so the limit is 10:00:00 on the 21st. One second past
  // it the stored claim is treated as wrong; 23 hours ahead it is still believed.
  for (Case c : {Case{"2099-01-01T00:00:00Z", true}, Case{"9999-12-31T23:59:59Z", true},
                 Case{"2026-12-21T10:00:01Z", true},    // a day and a second ahead
                 Case{"2026-12-21T09:00:00Z", false}}) {  // 23 h ahead: waits
    SCOPED_TRACE(c.stored);
    RewardsWorld w;
    w.prefs().SetString("LastClaimDate", c.stored);
    w.prefs().SetInt("CurrentDay", 5);
    w.Build();
    w.Frames(2);
    EXPECT_EQ(w.claimable(), c.due);
    // A date within the limit must stay in the prefs exactly as it was stored, and the rest of the
    // checks concern the rewritten one.
    if (!c.due) {
      EXPECT_EQ(w.prefs().GetString("LastClaimDate", ""), c.stored);
      continue;
    }
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "more than a day ahead of the web time")) << w.log().Dump();
    // The new date is 24 hours before the web time, here 2026-12-19T10:00:00, which makes the
    // reward due at once. Cutting at 19 characters ignores the fraction, since the clock has moved
    // on by a few frames.
    EXPECT_EQ(w.prefs().GetString("LastClaimDate", "").substr(0, 19), webtime::Format(kT0 - 24h).substr(0, 19));
    EXPECT_EQ(w.prefs().pendingWrites(), 0u) << "the mended date is saved at once";
    const int credits = w.credits();
    w.Claim();
    EXPECT_EQ(w.credits() - credits, 15000) << "day 6 is paid: the streak is kept";
    EXPECT_EQ(w.prefs().GetInt("CurrentDay", -1), 6);
  }
}

TEST(DailyRewardsTest, CountdownShowsTheWholeWait) {
  struct Case {
    seconds left;
    const char* shown;
  };
  // The days part appears from 24 hours on, and the hours then start again from zero: 47:05:03
  // becomes 1d 23:05:03, and 722 hours become 30d 02:00:00.
  for (Case c : {Case{23h + 59min + 59s, "23:59:59"}, Case{1s, "00:00:01"}, Case{24h, "1d 00:00:00"},
                 Case{47h + 5min + 3s, "1d 23:05:03"}, Case{hours(24 * 30) + 2h, "30d 02:00:00"}}) {
    EXPECT_EQ(DailyRewards::CountdownText(c.left), c.shown) << c.left.count() << " s";
  }
  // On the screen: a claim 23 h ahead of the web time waits a day and 23 hours.
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0 + 23h));
  w.Build();
  w.Frames(2);
  w.Run(1.1f);
  // The reward is due 47 hours after kT0. Just over a second has passed, so the wait is a little
  // under 47 hours and reads 1d 22:59 and some seconds.
  EXPECT_EQ(w.timer().substr(0, 6), "1d 22:") << w.timer();
}

TEST(DailyRewardsTest, DueRewardShowsClaimAndWigglesTheGiftBox) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  w.SetClock(kT0 + 25h);
  w.Build();
  w.Run(1.2f);
  EXPECT_EQ(w.timer(), "Claim");
  EXPECT_TRUE(w.daily->isPlaying);
  w.Run(0.1f);
  // Checks that the box has moved, not by how much.
  EXPECT_NE(w.daily->giftBox->anchoredPosition, glm::vec2(100, 50));
  w.Claim();
  EXPECT_FALSE(w.daily->isPlaying);
  // A claim stops the wiggle and puts the box back where it started, so the offset of an
  // interrupted wiggle does not remain.
  EXPECT_EQ(w.daily->giftBox->anchoredPosition, glm::vec2(100, 50));
}

TEST(DailyRewardsTest, CompletingTheCycleStartsItAgain) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  // Day 27 is claimed, which leaves day 28, the last of the default cycle.
  w.prefs().SetInt("CurrentDay", 27);
  w.SetClock(kT0 + 30h);
  w.Build();
  w.Frames(2);
  const int tokens = w.tokens();
  w.Claim();
  EXPECT_EQ(w.tokens() - tokens, 40);
  EXPECT_EQ(w.prefs().GetInt("CurrentDay", -1), 0);
  // The date is stored as an empty string, not removed: a missing key would give the fallback "x".
  // With no last claim there is nothing to wait for.
  EXPECT_EQ(w.prefs().GetString("LastClaimDate", "x"), "");
  // The next visit: day 1 is due at once.
  w.engine().Destroy(w.daily->gameObject());
  // Lets the engine finish the destruction before a second panel is built. The prefs belong to the
  // same engine, so the new panel starts from what the old one left.
  w.Frames(1);
  w.Build();
  w.Frames(2);
  EXPECT_TRUE(w.claimable());
  w.Claim();
  // Counted from before the day 28 claim: 40 for that day and 7500 for day 1 of the new cycle.
  EXPECT_EQ(w.tokens() - tokens, 40 + 7500);
}

// A claim pays the day after the last one claimed, whatever the gap.
TEST(DailyRewardsTest, AClaimPaysTheDayAfterTheLastOneClaimed) {
  struct Case {
    const char* name;
    int storedDay;
    hours since;
    int credits;
    // What CurrentDay holds once the claim is paid, which is also the day that was paid.
    int dayAfter;
  } cases[] = {
      {"a day after day 3", 3, 24h, 10000, 4},
      {"days missed keep the streak: day 6, not day 1", 5, 72h, 15000, 6},
      {"an unreadable stored day starts the cycle again", 99, 25h, 7500, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RewardsWorld w;
    w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
    // The cycle has 28 days, so 99 cannot be a claimed day. It counts as none claimed: the claim
    // pays day 1, 7500, and stores 1.
    w.prefs().SetInt("CurrentDay", c.storedDay);
    w.SetClock(kT0 + c.since);
    w.Build();
    w.Frames(2);
    const int credits = w.credits();
    w.Claim();
    EXPECT_EQ(w.credits() - credits, c.credits);
    EXPECT_EQ(w.prefs().GetInt("CurrentDay", -1), c.dayAfter);
  }
}

TEST(DailyRewardsTest, PanelsShowTheCurrentWeek) {
  // The panels show the seven-day block holding the next day to claim. After day 9 that is days 8
  // to 14, with 8 and 9 blurred as claimed. After day 23 the block starts at 22, and a cycle of 26
  // days ends it after five panels.
  struct Case {
    int day, cycle;
    std::vector<int> shown;
    int firstIcon;
    std::vector<int> blurred;
  } cases[] = {
      {9, 28, {0, 1, 2, 3, 4, 5, 6}, 8, {0, 1}},
      {0, 28, {0, 1, 2, 3, 4, 5, 6}, 1, {}},
      {23, 26, {0, 1, 2, 3, 4}, 22, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    RewardsWorld w;
    w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
    w.prefs().SetInt("CurrentDay", c.day);
    w.Build(c.cycle);
    w.Frames(2);
    EXPECT_EQ(w.shownPanels(), c.shown);
    EXPECT_EQ(w.daily->rewardIcons[0]->sprite, "day" + std::to_string(c.firstIcon));
    std::vector<int> blurred;
    // Looks at the shown panels alone; what a hidden panel's overlay does is left open.
    for (int i : c.shown)
      if (w.daily->rewardBlurOverlays[i]->gameObject()->activeSelf()) blurred.push_back(i);
    EXPECT_EQ(blurred, c.blurred);
  }
}

// Each panel tells its day, what it pays, and whether it is claimed, the next one or later.
TEST(DailyRewardsTest, PanelsTellEachDayAndItsState) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  w.prefs().SetInt("CurrentDay", 9);
  w.SetClock(kT0 + 2h);
  w.Build();
  w.daily->rewardsCredit = DailyRewards::DefaultRewards();
  w.daily->rewardsToken = DailyRewards::DefaultRewards();
  // Position 7 is day 8, since the lists count from 0.
  w.daily->rewardsToken[7] = 0;  // day 8 pays credits only
  w.Frames(2);
  auto marks = [&](const std::vector<Ref<GameObject>>& list) {
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
      if (list[i]->activeSelf()) out.push_back(i);
    return out;
  };
  EXPECT_EQ(w.daily->rewardDayTexts[0]->text(), "DAY 8");
  EXPECT_EQ(w.daily->rewardDayTexts[6]->text(), "DAY 14");
  EXPECT_EQ(w.daily->rewardCreditTexts[0]->text(), "5,000");
  // The token text's parent is its group, which must be hidden for a day that pays no tokens.
  EXPECT_FALSE(w.daily->rewardTokenTexts[0]->gameObject()->transform().parent()->gameObject()->activeSelf());
  EXPECT_TRUE(w.daily->rewardTokenTexts[3]->gameObject()->transform().parent()->gameObject()->activeSelf());
  EXPECT_EQ(w.daily->rewardTokenTexts[3]->text(), "8,000");
  // Day 9 is claimed, so day 10 is next. The week starts at day 8, which puts day 10 on panel 2
  // and leaves days 11 to 14 locked on panels 3 to 6.
  EXPECT_EQ(marks(w.daily->rewardTodayMarks), std::vector<int>{2});
  EXPECT_EQ(marks(w.daily->rewardLockedMarks), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(w.daily->rewardTodayTexts[2]->text(), "NEXT");  // the countdown runs
  EXPECT_FALSE(w.daily->dueMarks[0]->activeSelf());

  w.SetClock(kT0 + 24h);
  w.Claim();
  // Claiming day 10 moves the mark on to day 11. It says NEXT and not TODAY because the claim has
  // started a new wait.
  EXPECT_EQ(marks(w.daily->rewardTodayMarks), std::vector<int>{3});
  EXPECT_EQ(w.daily->rewardTodayTexts[3]->text(), "NEXT");
  EXPECT_TRUE(w.daily->rewardBlurOverlays[2]->gameObject()->activeSelf());
}

TEST(DailyRewardsTest, TheDueDayIsMarkedToday) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  w.prefs().SetInt("CurrentDay", 4);
  w.SetClock(kT0 + 25h);
  w.Build();
  w.Frames(2);
  // Day 4 is claimed and 25 hours have passed, so day 5, on panel 4, can be claimed now.
  EXPECT_TRUE(w.daily->rewardTodayMarks[4]->activeSelf());
  EXPECT_EQ(w.daily->rewardTodayTexts[4]->text(), "TODAY");
  EXPECT_TRUE(w.daily->dueMarks[0]->activeSelf());
  w.Claim();
  EXPECT_FALSE(w.daily->dueMarks[0]->activeSelf());
}

TEST(DailyRewardsTest, OfflineKeepsTheCalendarHidden) {
  RewardsWorld w;
  // Set before Build, so the panel's first look at the network already finds it down.
  w.services().reachability().Force(false);
  w.Build();
  w.Run(3.0f);
  EXPECT_TRUE(w.log().Contains("No internet detected. Keeping UI hidden."));
  EXPECT_FALSE(w.daily->dalyObj->activeSelf());
  const int credits = w.credits();
  w.Claim();
  EXPECT_EQ(w.credits(), credits);
  // Neither the panel's start nor the claim may send a request while the device is offline.
  EXPECT_TRUE(w.web()->requests.empty());
}

TEST(DailyRewardsTest, AFailingTimeServiceIsSaidOnceAsInformation) {
  RewardsWorld w;
  // The handler holds this by reference, so changing it between visits switches the service on or
  // off.
  bool up = false;
  w.web()->handler = [&](const std::string&) {
    return up ? WebReply{true, 200, ServiceReply(w.clock()), ""} : WebReply{false, 0, "", "Could not resolve host"};
  };
  // Every visit to the menu asks again.
  auto visit = [&] {
    w.Build();
    w.Run(2.0f);
    w.engine().Destroy(w.daily->gameObject());
    w.Frames(1);
  };
  visit();
  visit();
  visit();
  // One request for each visit: a failed fetch is not tried again within the two seconds a visit
  // lasts.
  ASSERT_EQ(w.web()->requests.size(), 3u);
  // A visit builds a new panel, so what remembers that the failure was already logged must outlive
  // the component.
  EXPECT_EQ(w.log().Count("Error fetching time: Could not resolve host"), 1);
  EXPECT_FALSE(w.log().Contains(LogLevel::Error, "Error fetching time"));
  EXPECT_FALSE(w.log().Contains(LogLevel::Warning, "Error fetching time"));
  // A good answer clears that memory, so the next failure is logged again and the count goes from
  // 1 to 2.
  up = true;
  visit();
  up = false;
  visit();
  EXPECT_EQ(w.log().Count("Error fetching time: Could not resolve host"), 2) << "said again after an answer";
}

TEST(DailyRewardsTest, CountdownAsksTheServiceAtMostOnceAMinute) {
  RewardsWorld w;
  w.prefs().SetString("LastClaimDate", webtime::Format(kT0));
  w.SetClock(kT0 + 2h);
  w.Build();
  w.Frames(2);
  ASSERT_EQ(w.web()->requests.size(), 1u);
  EXPECT_EQ(w.web()->requests[0], std::string(Services::kDefaultTimeService) + "/api/Time/current/zone?timeZone=UTC");
  w.Run(1.05f);
  const std::string first = w.timer();
  w.Run(1.0f);
  EXPECT_NE(w.timer(), first);  // the countdown still moves every second
  w.Run(150.0f);
  // About 152 seconds have passed. One request at the start and one a minute give three; a fourth
  // is tolerated.
  EXPECT_LE(w.web()->requests.size(), 4u);
  EXPECT_GE(w.web()->requests.size(), 3u);
  // Of the 22 hours left at the start, about 152 seconds are gone, which leaves roughly 21:57:28.
  EXPECT_EQ(w.timer().substr(0, 5), "21:57");
}

TEST(WebTimeTest, ReadsTheServiceFormsAndRefusesOthers) {
  // Digits beyond the milliseconds are cut off: .1234567 reads as 123 ms. A time without a zone is
  // taken as UTC.
  EXPECT_EQ(webtime::Parse("2026-12-20T10:00:00.1234567"), kT0 + 123ms);
  // The offset is taken off, so 12:00 at +02:00 is 10:00 UTC.
  EXPECT_EQ(webtime::Parse("2026-12-20T12:00:00+02:00"), kT0);
  EXPECT_EQ(webtime::Parse(webtime::Format(kT0 + 250ms)), kT0 + 250ms);
  // Impossible dates and hours are refused rather than rolled over into the next month or day, and
  // text after a valid time spoils the whole string.
  for (const char* bad : {"", "yesterday", "2026-02-30T10:00:00", "2026-12-20T25:00:00", "12/20/2026 10:00:00 AM",
                          "2026-12-20T10:00:00Zjunk"})
    EXPECT_FALSE(webtime::Parse(bad)) << bad;
}

// Against a real HTTPS server: whatever the reply, no crash and no reward granted wrongly.
TEST(DailyRewardsServerTest, EveryKindOfReply) {
  TestPki pki;
  struct Case {
    const char* name;
    LocalHttpsServer::Cert cert;
    int status;
    // Empty stands for the service's normal reply, which the handler fills in.
    std::string body;
    int delayMs;
    bool loads;          // the calendar opens and a claim pays
    const char* logged;  // a line the fetch leaves in the log
    // Tells two failures apart. A fetch that fails ends with the empty time and logs the offline
    // line; a reply that arrives but cannot be read logs its own error without that line.
    bool offlineLine;    // the fetch ended with the empty time
  } cases[] = {
      {"good", LocalHttpsServer::Cert::Good, 200, "", 0, true, "Claimed reward for Day 1: 7500", false},
      {"junk", LocalHttpsServer::Cert::Good, 200, "<html>busy</html>", 0, false, "Error reading time", false},
      {"no dateTime", LocalHttpsServer::Cert::Good, 200, R"({"time":"10:00"})", 0, false, "Error reading time", false},
      {"bad date", LocalHttpsServer::Cert::Good, 200, R"({"dateTime":"soon"})", 0, false, "Error reading time", false},
      {"500", LocalHttpsServer::Cert::Good, 500, "{}", 0, false, "Error fetching time: HTTP/1.1 500", true},
      {"slow", LocalHttpsServer::Cert::Good, 200, "", 2500, false, "Error fetching time: ", true},
      {"too big", LocalHttpsServer::Cert::Good, 200, std::string(10000, ' ') + "{}", 0, false,
       "Error fetching time: reply larger than", true},
      {"wrong host", LocalHttpsServer::Cert::WrongHost, 200, "", 0, false, "Error fetching time: ", true},
      {"unknown authority", LocalHttpsServer::Cert::UnknownAuthority, 200, "", 0, false, "Error fetching time: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpsServer server(pki, c.cert);
    server.On("/api/Time/current/zone", [&c](const httplib::Request& req, httplib::Response& res) {
      if (c.delayMs) std::this_thread::sleep_for(milliseconds(c.delayMs));
      // A request without the UTC zone gets a 400, so the good row also proves that the query is
      // sent correctly.
      if (req.get_param_value("timeZone") != "UTC") return Reply(res, 400, "{}");
      Reply(res, c.status, c.body.empty() ? ServiceReply(kT0) : c.body);
    });
    RewardsWorld w;
    // Must come before Build, whose first frames send the request. The limits are small enough for
    // the table's 2500 ms delay and its body of 10,002 bytes to exceed them, and the CA file is
    // what makes the good certificate acceptable.
    w.services().SetWeb(std::make_unique<CurlWebClient>(CurlWebClient::Settings{1000, 1500, 4096, pki.caFile()}));
    w.services().timeService = server.base();
    // Real replies do not arrive in step with frames, so a round waits for the client to go idle
    // and then runs a frame to handle what came in. Repeating it leaves room for a reply that
    // leads to another request.
    auto settle = [&] {
      for (int i = 0; i < 3; ++i) {
        w.services().web().WaitIdle(10s);
        w.Frames(1);
      }
    };
    w.Build();
    w.Frames(1);
    settle();
    const int credits = w.credits();
    // Called without the Claim helper, because a single frame is not enough for a reply over a
    // real connection.
    w.daily->ClaimReward();
    settle();
    EXPECT_EQ(w.credits() - credits, c.loads ? 7500 : 0);
    EXPECT_TRUE(w.log().Contains(c.logged)) << w.log().Dump();
    EXPECT_EQ(w.log().Contains("No internet detected. Keeping UI hidden."), c.offlineLine);
    // Long enough for the tick that opens the calendar, so a calendar still hidden here was held
    // back by the reply and not by timing.
    w.Run(1.5f);
    EXPECT_EQ(w.daily->dalyObj->activeSelf(), c.loads);
  }
}

}  // namespace
}  // namespace brim
