// Reminders scheduled on leaving the app, and the interstitial owner.
#include <gtest/gtest.h>

#include "services/AdsManager.h"
#include "services/NotificationController.h"
#include "services/WebTime.h"
#include "StoreFixture.h"

namespace brim {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Checks which local reminders are scheduled when the app loses focus, and how the interstitial
// owner loads, shows and reports ads. The reminder cases write prefs, leave the app and read what
// the recording service holds; leaving adds to that list without clearing it, so a case that
// leaves repeatedly empties it in between. The ad cases script a test service to fail or hold its
// work, then run frames so that its callbacks come through. The last test joins the ads to the
// start of a race, which waits for the ad to end.
class RemindersTest : public StoreFixture, public ::testing::Test {
 protected:
  RemindersTest() {
    // Reminders are sent with icons on this platform, so it is the default here; the icon test
    // switches to others.
    engine().device().platform = "Android";
    Create("Notifications")->AddComponent<NotificationController>();
    Frames(1);
  }
  RecordingNotifications& sent() { return *services().notifications_as<RecordingNotifications>(); }
  void Leave() {
    engine().NotifyFocus(false);
    Frames(1);
  }
  // Counts back from the system clock, not from the engine's time or a web clock, because the
  // reminder's delay is measured from the real present.
  void ClaimedAgo(milliseconds ago) {
    prefs().SetString("LastClaimDate",
                      webtime::Format(time_point_cast<milliseconds>(system_clock::now()) - ago));
  }
};

TEST_F(RemindersTest, RaceReminderDelayFollowsTheFrequency) {
  EXPECT_EQ(sent().initCalls, 1);
  struct Case {
    const char* frequency;  // nullptr: key absent
    int hours;
  } cases[] = {{"Occasionally", 28}, {"Sometimes", 16}, {"Frequently", 8}, {"Whenever", 8}, {nullptr, 16}};
  // A word that is not recognised gets the 8 hours of "Frequently", while a missing key gets the
  // 16 of "Sometimes".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency ? c.frequency : "(absent)");
    if (c.frequency) prefs().SetString("NotificationFrequency", c.frequency);
    else prefs().DeleteKey("NotificationFrequency");
    sent().pending.clear();
    Leave();
    // No claim date is stored, so the daily reward reminder stays out and the race reminder stands
    // alone.
    ASSERT_EQ(sent().pending.size(), 1u);
    const LocalNotification& n = sent().pending[0];
    EXPECT_EQ(n.title, "Brimvolt");
    EXPECT_EQ(n.text, "\U0001F3CE\uFE0F Ready for a high-speed duel? Challenge rivals and claim your rewards! \U0001F3C6");
    EXPECT_EQ(n.delaySeconds, c.hours * 3600.0);
    EXPECT_EQ(n.smallIcon, "icon_0");
    EXPECT_EQ(n.largeIcon, "icon_1");
    EXPECT_EQ(n.customData, "");
  }
}

TEST_F(RemindersTest, DailyRewardReminderForTheNextDueReward) {
  // With the race reminder off, the one entry left is the reward's.
  prefs().SetString("NotificationRaceReminders", "Off");
  ClaimedAgo(10h + 40min);
  Leave();
  ASSERT_EQ(sent().pending.size(), 1u);
  EXPECT_EQ(sent().pending[0].title, "Daily Reward");
  EXPECT_EQ(sent().pending[0].text, "\U0001F381 Your daily reward is ready! Don't forget to claim it!");
  // Due in 13 h 20 min: the reminder comes at the first whole hour after that, never before.
  EXPECT_EQ(sent().pending[0].delaySeconds, 14 * 3600.0);
  // The remaining wait is rounded up to whole hours: claimed 23:30 ago leaves 30 minutes and gives
  // 1, one minute ago leaves 23:59 and gives 24, and 20 hours ago gives 4.
  for (auto [ago, hours] : {std::pair<minutes, int>{23h + 30min, 1}, std::pair<minutes, int>{1min, 24},
                            std::pair<minutes, int>{20h, 4}}) {
    ClaimedAgo(ago);
    sent().pending.clear();
    Leave();
    ASSERT_EQ(sent().pending.size(), 1u) << duration_cast<minutes>(ago).count() << " min ago";
    EXPECT_EQ(sent().pending[0].delaySeconds, hours * 3600.0) << duration_cast<minutes>(ago).count() << " min ago";
    // The second of slack allows for the time that runs between storing the claim and scheduling
    // the reminder.
    EXPECT_GE(sent().pending[0].delaySeconds, duration_cast<seconds>(24h - ago).count() - 1.0)
        << "the reminder must not come before the reward is due";
  }

  // Without a readable last claim there is no due time to count to, so nothing is scheduled.
  for (const char* stored : {"", "not a date"}) {
    prefs().SetString("LastClaimDate", stored);
    sent().pending.clear();
    Leave();
    EXPECT_TRUE(sent().pending.empty()) << stored;
  }
  // This reward has been due for an hour, and no reminder is sent for one that can already be
  // claimed.
  ClaimedAgo(25h);
  Leave();
  EXPECT_TRUE(sent().pending.empty());
}

TEST_F(RemindersTest, MasterSwitchOffStillSendsTheRewardReminder) {
  // This switch silences the race reminder, but the reward's still goes out.
  prefs().SetString("Notification", "Off");
  ClaimedAgo(1h);
  Leave();
  ASSERT_EQ(sent().pending.size(), 1u);
  EXPECT_EQ(sent().pending[0].title, "Daily Reward");
}

TEST_F(RemindersTest, ReturningCancelsEverything) {
  ClaimedAgo(2h);
  Leave();
  Leave();
  // Leaving twice without coming back schedules both reminders twice; the second pair does not
  // replace the first.
  EXPECT_EQ(sent().pending.size(), 4u);
  engine().NotifyFocus(true);
  Frames(1);
  EXPECT_TRUE(sent().pending.empty());
}

TEST_F(RemindersTest, IconsOnlyOnAndroidNothingElsewhere) {
  ClaimedAgo(2h);
  // The iPhone gets both reminders with the icon fields empty, and Linux gets no reminders at all.
  for (const char* platform : {"IPhonePlayer", "Linux"}) {
    engine().device().platform = platform;
    sent().pending.clear();
    Leave();
    if (std::string(platform) == "Linux") {
      EXPECT_TRUE(sent().pending.empty());
      continue;
    }
    ASSERT_EQ(sent().pending.size(), 2u);
    for (auto& n : sent().pending) EXPECT_TRUE(n.smallIcon.empty() && n.largeIcon.empty());
  }
}

class AdsTest : public StoreFixture, public ::testing::Test {
 protected:
  TestAdService& service() { return *services().ads_as<TestAdService>(); }
  // Creates the manager and nothing more; frames have to run before it has started the service and
  // loaded an ad.
  AdsManager* Make() {
    AdsManager* m = Create("AdsManager")->AddComponent<AdsManager>();
    return m;
  }
};

TEST_F(AdsTest, OneInstanceForTheRun) {
  AdsManager* first = Make();
  Frames(2);
  AdsManager* second = Make();
  Frames(2);
  EXPECT_EQ(AdsManager::Instance, first);
  EXPECT_TRUE(first->gameObject()->activeInHierarchy());
  // One initialisation in total shows that the second manager did not start the service again.
  EXPECT_EQ(service().initCalls, 1);
  (void)second;
  engine().LoadSceneNow(0);  // not in this test's table: nothing loads, nothing breaks
  EXPECT_EQ(AdsManager::Instance, first);
}

// Two engines in one process (tests) each keep their own: the second is not taken for a
// duplicate of the first and destroyed.
TEST(AdsOwnership, EachEngineKeepsItsOwnAdsManager) {
  StoreFixture a;
  AdsManager* inA = a.Create("AdsManager")->AddComponent<AdsManager>();
  StoreFixture b;
  // Held through a Ref, which turns empty if the object is destroyed, so the check after the
  // frames can tell whether b's manager was taken for a duplicate.
  Ref<GameObject> inB(b.Create("AdsManager"));
  AdsManager* adsB = inB->AddComponent<AdsManager>();
  a.Frames(1);
  b.Frames(1);
  ASSERT_TRUE(inB);
  EXPECT_EQ(static_cast<AdsManager*>(AdsManager::Instance), adsB);  // b is the engine made last
  // Makes a the current engine for the rest of the test. Instance is looked up for the current
  // engine, so the same expression now gives the other manager.
  Engine::Scope inEngineA(a.engine());
  EXPECT_EQ(static_cast<AdsManager*>(AdsManager::Instance), inA);
}

TEST_F(AdsTest, PlatformChoosesIdsAndUnits) {
  struct Case {
    const char* platform;
    const char* gameId;
    const char* unit;
  } cases[] = {{"IPhonePlayer", "ios-id", "Interstitial_iOS"},
               {"Android", "android-id", "Interstitial_Android"},
               {"Linux", "android-id", "Interstitial_Android"}};
  for (const Case& c : cases) {
    StoreFixture w;
    w.engine().device().platform = c.platform;
    GameObject* o = w.Create("Ads");
    // Kept inactive while the ids are filled in, so the manager does not start with empty ones.
    // Activating it below lets it run.
    o->SetActive(false);
    auto* m = o->AddComponent<AdsManager>();
    m->androidGameId = "android-id";
    m->iosGameId = "ios-id";
    o->SetActive(true);
    w.Frames(2);
    auto& s = *w.services().ads_as<TestAdService>();
    EXPECT_EQ(s.gameId, c.gameId);
    EXPECT_TRUE(s.testMode);
    EXPECT_EQ(m->interstitialAdUnitId, c.unit);
    // The load was not asked for by a show: the manager fetches an ad ahead as soon as the service
    // is ready.
    ASSERT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.loads[0], c.unit);
    EXPECT_TRUE(m->isAdLoaded);
    EXPECT_TRUE(w.log().Contains(std::string("Loading Interstitial Ad for platform: ") + c.platform));
  }
}

TEST_F(AdsTest, RequestWhileNotLoadedShowsOnceLoadedThenReloads) {
  service().failLoad = AdLoadError::NO_FILL;  // the load ahead fails
  AdsManager* m = Make();
  Frames(3);
  ASSERT_FALSE(m->isAdLoaded);
  service().failLoad.reset();
  // Holds the new load open, so the request below stays waiting and the test can see that it has
  // not called back early.
  service().holdLoads = true;
  int calls = 0;
  m->ShowInterstitialAd([&] { ++calls; });
  EXPECT_TRUE(log().Contains("Ad not loaded yet. Loading ad..."));
  Frames(2);
  EXPECT_EQ(calls, 0);
  // The hold is lifted as well as released; otherwise the load that follows the show would be held
  // too and the last check would fail.
  service().holdLoads = false;
  service().ReleaseLoads();
  Frames(3);
  EXPECT_EQ(service().shows.size(), 1u);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log().Contains("Ad completed: Interstitial_Android with state: COMPLETED"));
  Frames(1);
  EXPECT_TRUE(m->isAdLoaded);  // the next one is loaded ahead
}

TEST_F(AdsTest, EveryEndingCallsBack) {
  struct Case {
    const char* name;
    // Runs once an ad is loaded, so it affects the show and not the load before it.
    std::function<void(TestAdService&)> script;
    const char* logged;
  } cases[] = {
      {"skipped", [](TestAdService& s) { s.nextState = AdShowCompletionState::SKIPPED; },
       "Ad completed: Interstitial_Android with state: SKIPPED"},
      {"show fails", [](TestAdService& s) { s.failShow = AdShowError::VIDEO_PLAYER_ERROR; },
       "Error showing Ad Unit Interstitial_Android: VIDEO_PLAYER_ERROR - scripted failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture w;
    auto* m = w.Create("Ads")->AddComponent<AdsManager>();
    w.Frames(3);
    ASSERT_TRUE(m->isAdLoaded);
    c.script(*w.services().ads_as<TestAdService>());
    int calls = 0;
    m->ShowInterstitialAd([&] { ++calls; });
    w.Frames(3);
    // Exactly once, even when the ad is skipped or fails: a caller such as the race start waits
    // for this call to go on.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w.log().Contains(c.logged));
  }
  StoreFixture w;
  auto& s = *w.services().ads_as<TestAdService>();
  // Set before the manager exists, so the load ahead fails. The request then has no ad to show and
  // must still call back, or its caller would wait for good.
  s.failLoad = AdLoadError::NO_FILL;
  auto* m = w.Create("Ads")->AddComponent<AdsManager>();
  w.Frames(3);
  int calls = 0;
  m->ShowInterstitialAd([&] { ++calls; });
  w.Frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(m->isAdLoaded);
  EXPECT_TRUE(w.log().Contains("Error loading Ad Unit Interstitial_Android: NO_FILL - scripted failure"));
}

TEST_F(AdsTest, FirstRaceOfARunMayShowAnAd) {
  EXPECT_FALSE(prefs().HasKey("LastAdDisplayTime"));
  EXPECT_TRUE(ui->CanShowAd());
  // Stamps an ad as shown at this very moment, so the 180 seconds between ads have only begun.
  prefs().SetFloat("LastAdDisplayTime", static_cast<float>(engine().time().realtimeSinceStartup));
  EXPECT_FALSE(ui->CanShowAd());
}

}  // namespace
}  // namespace brim

namespace brim {
namespace {

TEST_F(AdsTest, RaceStartShowsTheAdFirstAtMostEvery180Seconds) {
  AdsManager* m = Make();
  Frames(3);
  ASSERT_TRUE(m->isAdLoaded);
  // Qualified because gtest's Test class also has a member named Run, which makes the plain name
  // ambiguous in a class that derives from both.
  TestWorld::Run(10.0f);
  ui->StartRace(3);
  Frames(1);
  EXPECT_EQ(service().shows.size(), 1u);
  // The time is stamped when the ad is shown, not when the race starts; the tolerance covers the
  // frames run on the way.
  EXPECT_NEAR(prefs().GetFloat("LastAdDisplayTime", -1.0f), 10.0f, 0.1f);
  EXPECT_NE(prefs().GetInt("level", -1), 3);  // the race waits for the ad
  Frames(3);
  EXPECT_EQ(prefs().GetInt("level", -1), 3);

  // About 100 seconds after the first ad. One is loaded and ready, so it is the interval that
  // holds it back, and race 4 starts without waiting.
  TestWorld::Run(100.0f);
  ASSERT_TRUE(m->isAdLoaded);
  ui->StartRace(4);
  Frames(3);
  EXPECT_EQ(service().shows.size(), 1u);  // too soon for another
  EXPECT_EQ(prefs().GetInt("level", -1), 4);

  // 100 and 81 seconds make 181, just past the 180 needed, so this race is preceded by an ad
  // again.
  TestWorld::Run(81.0f);
  ui->StartRace(5);
  Frames(4);
  EXPECT_EQ(service().shows.size(), 2u);
  EXPECT_EQ(prefs().GetInt("level", -1), 5);
}

}  // namespace
}  // namespace brim
