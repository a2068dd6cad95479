// House ads: a full-screen card with a countdown and a skip button that comes after a few
// seconds; answers arrive at the next poll.
#include "platform/services/HouseAds.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/services/LocalNotifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponents.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Turns each callback into one line of text, so a test can compare both the order and the content
// of the answers. The free-text messages are dropped and thus not checked.
struct AdRecorder : Object, AdInitializationListener, AdLoadListener, AdShowListener {
  std::vector<std::string> events;
  void OnInitializationComplete() override { events.push_back("init"); }
  void OnInitializationFailed(AdInitializationError e, const std::string&) override {
    events.push_back(std::string("init failed ") + ErrorName(e));
  }
  void OnAdLoaded(const std::string& u) override { events.push_back("loaded " + u); }
  void OnAdFailedToLoad(const std::string& u, AdLoadError e, const std::string&) override {
    events.push_back("load failed " + u + " " + ErrorName(e));
  }
  void OnShowFailure(const std::string& u, AdShowError e, const std::string&) override {
    events.push_back("show failed " + u + " " + ErrorName(e));
  }
  void OnShowStart(const std::string& u) override { events.push_back("start " + u); }
  void OnShowClick(const std::string& u) override { events.push_back("click " + u); }
  void OnShowComplete(const std::string& u, AdShowCompletionState s) override {
    events.push_back("complete " + u + " " + StateName(s));
  }
};

class HouseAdsTest : public ::testing::Test {
 protected:
  // The countdown lasts 5 seconds and the skip button comes after 3. `w` is declared before `ads`,
  // so the engine exists by the time it is passed on.
  HouseAdsTest() : ads(w.engine(), HouseAds::Settings{5.0, 3.0}) { UIComponents::Register(); }
  // Initialising and loading are each followed by a poll because that is when they are answered.
  // The events are then cleared, so a test sees only what its show causes.
  void Ready(bool testMode = true) {
    ads.Initialize("game", testMode, &r, &r);
    ads.Poll(0);
    ads.Load("Interstitial_Android", &r, &r);
    ads.Poll(0);
    r.events.clear();
  }
  // Null once the overlay has closed, so callers that dereference it need a running ad.
  GameObject* Skip() { return ads.overlay() ? ads.overlay()->Find("Skip") : nullptr; }
  TestWorld w;
  HouseAds ads;
  AdRecorder r;
};

TEST_F(HouseAdsTest, RunsItsCountdownAndCompletes) {
  Ready();
  ads.Show("Interstitial_Android", &r, &r);
  ASSERT_NE(ads.overlay(), nullptr);
  // A finished promotion, test mode or not: no test marking anywhere on it.
  for (Text* t : ads.overlay()->GetComponentsInChildren<Text>(true)) EXPECT_EQ(t->text().find("TEST"), std::string::npos);
  EXPECT_EQ(Overlay::TextAt(ads.overlay(), "Badge/Label")->text(), "FEATURED");
  EXPECT_FALSE(Overlay::TextAt(ads.overlay(), "Card/Title")->text().empty());
  // The first poll after Show starts the clock, here at 10.0; skipping is then due at 13.0 and the
  // end at 15.0.
  ads.Poll(10.0);
  EXPECT_EQ(r.events, std::vector<std::string>{"start Interstitial_Android"});
  EXPECT_FALSE(Skip()->activeSelf());
  ads.Poll(12.9);
  EXPECT_FALSE(Skip()->activeSelf());
  // At 12.9 there are 2.1 seconds left, which the label rounds up to 3.
  EXPECT_EQ(Overlay::TextAt(ads.overlay(), "Countdown")->text(), "3");
  ads.Poll(13.0);
  EXPECT_TRUE(Skip()->activeSelf());
  ads.Poll(15.0);
  EXPECT_EQ(ads.overlay(), nullptr);
  EXPECT_EQ(r.events.back(), "complete Interstitial_Android COMPLETED");
  // One load, one show: the next show needs a new load.
  ads.Show("Interstitial_Android", &r, &r);
  ads.Poll(16.0);
  EXPECT_EQ(r.events.back(), "show failed Interstitial_Android NOT_READY");
}

TEST_F(HouseAdsTest, SkipOnlyOnceOfferedByClickOrKeys) {
  for (bool byKey : {false, true}) {
    // Needed in each round, since a show uses up its load.
    Ready(false);
    ads.Show("Interstitial_Android", &r, &r);
    EXPECT_TRUE(ads.overlay()->Find("Badge")->activeSelf());
    ads.Poll(0);
    // The ad started at 0 and skipping is offered from 3.0, so this request must have no effect,
    // not even a delayed one at the next poll.
    ads.Skip();  // too early: ignored
    ads.Poll(1.0);
    EXPECT_NE(ads.overlay(), nullptr);
    ads.Poll(3.5);
    if (byKey) {
      w.engine().input().PressKey(Key::Escape);
      // The key press takes effect when a frame runs, whereas the button below is pressed
      // directly.
      w.Frames(1);
    } else {
      Skip()->GetComponent<Button>()->Press();
    }
    // Still short of the 5 seconds, so the ad can only have ended through the skip.
    ads.Poll(3.7);
    EXPECT_EQ(r.events.back(), "complete Interstitial_Android SKIPPED");
  }
}

TEST_F(HouseAdsTest, FailuresAreReported) {
  ads.Load("Interstitial_Android", &r, &r);
  ads.Show("Interstitial_Android", &r, &r);
  // An empty game id is refused, and the load and show before it fail because nothing was
  // initialised yet.
  ads.Initialize("", true, &r, &r);
  ads.Poll(0);
  EXPECT_EQ(r.events, (std::vector<std::string>{"load failed Interstitial_Android INITIALIZE_FAILED",
                                                 "show failed Interstitial_Android NOT_INITIALIZED",
                                                 "init failed INVALID_ARGUMENT"}));
}

TEST_F(HouseAdsTest, NothingReachesAListenerThatIsGone) {
  auto gone = std::make_unique<AdRecorder>();
  ads.Initialize("game", true, gone.get(), gone.get());
  // The listener goes while its answer is still waiting for the poll.
  gone.reset();
  ads.Poll(0);  // would crash on a dangling listener
  SUCCEED();
}

TEST(LibnotifyNotifications, HeldUntilDueAndDroppedOnCancel) {
  LibnotifyNotifications n;
  // Sets the clock to 100, from which the delays count: the first message is due at 3700, the
  // second at 7300.
  n.Poll(100.0);
  n.Send({"Brimvolt", "text", 3600.0, "", "", ""});
  n.Send({"Daily Reward", "text", 7200.0, "", "", ""});
  n.Poll(100.0 + 3599.0);
  EXPECT_EQ(n.heldCount(), 2u);
  n.Poll(100.0 + 3600.0);  // due: shown (or, without a daemon, let go)
  EXPECT_EQ(n.heldCount(), 1u);
  // The second message is not yet due, so only the cancel can remove it.
  n.CancelAll();
  EXPECT_EQ(n.heldCount(), 0u);
}

}  // namespace
}  // namespace brim
