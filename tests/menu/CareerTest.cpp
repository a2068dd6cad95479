// Career and race selection: buttons opened by progress, the career texts, race start and
// quick race through the scene-load curtain, the advert interval, the notices.
#include "menu/MenuWorld.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/TransitionController.h"
#include "platform/services/Services.h"
#include "services/AdsManager.h"
#include "services/PopUpController.h"

namespace brim::menutest {
namespace {

// Counts the interactable buttons and checks each one's lock on the way. The lock must be the
// button's first child, so a button without children may not be passed in. A wrong lock is
// recorded as a failure and the count goes on.
int OpenCount(const std::vector<Ref<Button>>& buttons) {
  int n = 0;
  for (auto& b : buttons) {
    const bool lockShown = b->gameObject()->children().front()->activeSelf();
    EXPECT_EQ(lockShown, !b->interactable) << b->gameObject()->name << ": the lock shows exactly on closed buttons";
    if (b->interactable) ++n;
  }
  return n;
}

// Each case loads its own menu from a stored profile. The chapters expected for a stored
// chapterProgress follow gauge / 10 + 1, held within 1 and 5: 19 gives 2, 32 gives 4, 400 stops at
// 5 and -25 at 1. The race list's line takes off the earlier chapters' races and stays within ten:
// 13 races seen from chapter index 1 show 3/10, while 33 seen from index 0 show 10/10.
TEST(MenuCareer, ButtonsOpenByProgress) {
  struct Case {
    const char* name;
    int storyProgress;    // -1: absent
    int chapterProgress;  // -1: absent
    int races, chapters;
    const char* careerLine;
    int chapter;  // the race list looked at
    const char* chapterLine;
  };
  for (const Case& c : std::vector<Case>{{"fresh profile", -1, -1, 1, 1, "1/50", 0, "1/10"},
                                         {"an earlier build's fifteen races", 15, -1, 11, 2, "11/50", 0, "10/10"},
                                         {"three races", 3, 0, 3, 1, "3/50", 0, "3/10"},
                                         {"negative chapter progress", 2, -25, 2, 1, "2/50", 0, "2/10"},
                                         {"chapter gauge 10..19", 1, 19, 1, 2, "1/50", 0, "1/10"},
                                         {"chapter gauge past the buttons", 1, 400, 1, 5, "1/50", 0, "1/10"},
                                         {"into chapter 2", 13, 12, 13, 2, "13/50", 1, "3/10"},
                                         {"chapter 1 seen from chapter 4", 33, 32, 33, 4, "33/50", 0, "10/10"},
                                         {"the whole career", 50, 50, 50, 5, "50/50", 4, "10/10"}}) {
    SCOPED_TRACE(c.name);
    MenuWorld m("UI", [&](Prefs& p) {
      if (c.storyProgress >= 0) p.SetInt("storyProgress", c.storyProgress);
      // Compared with -1 and not with zero, because one case stores -25 and that value has to
      // reach the menu.
      if (c.chapterProgress != -1) p.SetInt("chapterProgress", c.chapterProgress);
    });
    UIManager& u = *m.ui;
    ASSERT_EQ(u.career.levelSelectionScreensButtons.size(), 50u) << "ten race buttons in each of five chapters";
    EXPECT_EQ(OpenCount(u.career.levelSelectionScreensButtons), c.races);
    EXPECT_EQ(OpenCount(u.career.chapterSelectionScreensButtons), c.chapters);
    u.NavigateToCareer();
    // The texts change at the swap, a moment after the call, so they are read after settling.
    m.Settle();
    EXPECT_EQ(u.career.chapterStoryText->text(), u.career.chaptersMainTitle);
    EXPECT_EQ(u.career.chapterStoryProgressText->text(), c.careerLine);
    // The chapter counts from zero and also picks the expected title from chaptersNames.
    u.OpenLevel(c.chapter);
    m.Settle();
    EXPECT_EQ(u.career.chapterStoryText->text(), u.career.chaptersNames.at(static_cast<size_t>(c.chapter)));
    EXPECT_EQ(u.career.chapterStoryProgressText->text(), c.chapterLine) << "the race list counts its own chapter's races";
  }
}

// The buttons lie in one flat list, ten to a chapter, but the stored level is the place within the
// chapter: chapter 4, button 9 is list entry 49 and must store level 9, not 49.
TEST(MenuCareer, RaceButtonsCarryTheirIndexAndOpenTheRaceScene) {
  struct Case {
    int chapter, button;  // the button's place in its chapter's list
    int level;
  };
  for (const Case c : {Case{0, 3, 3}, Case{1, 2, 2}, Case{4, 9, 9}}) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " button " + std::to_string(c.button));
    MenuWorld m("UI", [](Prefs& p) {
      // A finished career leaves the whole list open, so Press is accepted on whichever button a
      // case picks.
      p.SetInt("storyProgress", 50);
      p.SetInt("chapterProgress", 49);
    });
    m.ui->OpenLevel(c.chapter);
    // Lets the curtain of OpenLevel finish. A race asked for while it runs would wait for it, and
    // the timing below would no longer be that of a single curtain.
    m.w.Run(1.0f);
    Button* race = m.ui->career.levelSelectionScreensButtons.at(static_cast<size_t>(c.chapter * 10 + c.button)).get();
    ASSERT_TRUE(race->Press());
    m.w.Run(0.05f);
    EXPECT_EQ(m.scene(), "UI") << "the race scene waits for the curtain to close";
    m.w.Run(1.0f);
    EXPECT_EQ(m.scene(), "Race");
    EXPECT_EQ(m.w.prefs().GetInt("chapter", -1), c.chapter);
    EXPECT_EQ(m.w.prefs().GetInt("level", -1), c.level);
  }
}

// With a stored chapterProgress the expected race is its tens and units: 6 is race 6 of chapter 0,
// 10 is race 0 of chapter 1, and 49 is race 9 of chapter 4, the last one.
TEST(MenuCareer, QuickRaceStartsTheNextRaceNotWonYet) {
  struct Case {
    int storyProgress, chapterProgress;  // -1: absent
    int chapter, level;
  };
  for (const Case& c : std::vector<Case>{{-1, -1, 0, 1}, {1, 0, 0, 0}, {7, 6, 0, 6}, {11, 10, 1, 0}, {50, 49, 4, 9}}) {
    SCOPED_TRACE(c.storyProgress);
    MenuWorld m("UI", [&](Prefs& p) {
      if (c.storyProgress >= 0) p.SetInt("storyProgress", c.storyProgress);
      if (c.chapterProgress >= 0) p.SetInt("chapterProgress", c.chapterProgress);
    });
    m.ui->QuickRace();
    m.w.Run(1.5f);
    EXPECT_EQ(m.scene(), "Race");
    EXPECT_EQ(m.w.prefs().GetInt("chapter", -1), c.chapter);
    EXPECT_EQ(m.w.prefs().GetInt("level", -1), c.level);
  }
}

TEST(MenuCareer, QuickRaceAfterTheFinalBossLetsThePlayerPick) {
  MenuWorld m("UI", [](Prefs& p) {
    p.SetInt("storyProgress", 50);
    // One past 49, the value that still leads to the last race. The chapter and level below name
    // that last race as the one played before, so falling back on them would load the race scene
    // and fail the test.
    p.SetInt("chapterProgress", 50);
    p.SetInt("chapter", 4);
    p.SetInt("level", 9);
  });
  m.ui->QuickRace();
  m.w.Run(1.5f);
  EXPECT_EQ(m.scene(), "UI") << "no race replays on its own";
  EXPECT_EQ(m.ui->currentSceneState, SceneState::Career);
  EXPECT_EQ(m.ui->career.popUpController->popupTitle->text(), "Career Complete");
  EXPECT_EQ(OpenCount(m.ui->career.levelSelectionScreensButtons), 50);
}

TEST(MenuCareer, RaceAskedDuringARunningCurtainWaitsForItAndStarts) {
  MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 10); });
  m.w.Run(1.0f);
  UIManager& u = *m.ui;
  u.OpenLevel(0);  // its curtain is still running when the race is tapped
  m.w.Run(0.1f);
  // Makes sure the race is asked for in the middle of a curtain; without this the test could pass
  // without meeting the case it is for.
  ASSERT_TRUE(u.transitionController->isTransitioning);
  u.StartRace(4);
  // Long enough for the rest of the running curtain and then the race's own.
  m.w.Run(3.0f);
  EXPECT_EQ(m.scene(), "Race") << "the tap was not lost";
  EXPECT_EQ(m.w.prefs().GetInt("level", -1), 4);
}

// The second tap comes two frames into the curtain. The stored level must stay 2, since that is
// the race already on its way.
TEST(MenuCareer, SecondTapWhileTheRaceCurtainClosesKeepsTheFirstRace) {
  MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 10); });
  m.w.Run(1.0f);
  m.ui->StartRace(2);
  m.w.Frames(2);
  m.ui->StartRace(5);
  m.w.Run(1.5f);
  EXPECT_EQ(m.scene(), "Race");
  EXPECT_EQ(m.w.prefs().GetInt("level", -1), 2);
}

TEST(MenuCareer, RaceStartsWithoutACurtain) {
  MenuWorld m;
  // With the reference cleared there is no curtain to carry the scene load, so the start has to
  // reach the race scene by itself, and within 0.2 s.
  m.ui->transitionController = {};
  m.ui->StartRace(0);
  m.w.Run(0.2f);
  EXPECT_EQ(m.scene(), "Race");
  EXPECT_EQ(m.w.prefs().GetInt("level", -1), 0);
}

// The time passed is the running time less the stored time, and the limit itself counts as passed:
// with 500 stored, 679.9 is still refused and 680 is allowed. At running time 0 the difference is
// -500, which must refuse as well.
TEST(MenuCareer, AdIntervalCountsFromThisLaunch) {
  MenuWorld m;
  Time& t = m.e().time();
  t.realtimeSinceStartup = 0.0;
  EXPECT_TRUE(m.ui->CanShowAd()) << "never shown: the default lies 180 s back";
  // A relaunch: the stored time is the earlier run's, the running time starts at 0 again.
  m.w.prefs().SetFloat("LastAdDisplayTime", 500.0f);
  for (double now : {0.0, 100.0, 679.9}) {
    t.realtimeSinceStartup = now;
    EXPECT_FALSE(m.ui->CanShowAd()) << now;
  }
  t.realtimeSinceStartup = 680.0;
  EXPECT_TRUE(m.ui->CanShowAd());
}

// An ad service whose shown ad never reports its end.
class SilentAds : public TestAdService {
 public:
  // Records the unit but never calls the listener, so whoever waits for the advert has to stop
  // waiting by itself.
  void Show(const std::string& unit, AdShowListener*, const Object*) override { shows.push_back(unit); }
};

// The two times enclose the moment the race loads. For the silent service they are 29 and 32
// seconds, so the wait has to end between them; a raceBefore of 0 skips the early check.
struct AdCase {
  const char* name;
  bool answers;       // the ad service reports the end of the ad
  double raceBefore;  // the race scene must not have loaded by then (real seconds after the tap)
  double raceBy;      // and must have loaded by then
};

TEST(MenuCareer, TheInterstitialShowsOverTheClosedCurtainAndTheRaceFollowsIt) {
  MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 10); });
  m.w.Run(1.0f);
  ASSERT_TRUE(AdsManager::Instance && AdsManager::Instance->isAdLoaded);
  auto* ads = m.e().System<Services>().ads_as<TestAdService>();
  ASSERT_NE(ads, nullptr);
  TransitionController* curtain = m.ui->transitionController.get();
  ASSERT_NE(curtain, nullptr);
  bool curtainClosedWhenShown = false;
  // Adverts shown before the tap must not count, so the test looks for growth over this number.
  const size_t before = ads->shows.size();
  m.ui->StartRace(3);
  // The curtain is sampled inside the condition, at the first check that finds the new advert.
  // Read after the run, the panels could already have moved on.
  ASSERT_TRUE(m.e().RunUntil([&] {
    if (ads->shows.size() > before) {
      // Both pairs of panels have met in the middle: the page is hidden.
      curtainClosedWhenShown = curtain->yellowImage1->anchoredPosition.x == 0.0f &&
                               curtain->blueImage1->anchoredPosition.x == 0.0f;
      return true;
    }
    return false;
  }, 5.0f));
  EXPECT_TRUE(curtainClosedWhenShown) << "the advert comes over the closed curtain";
  EXPECT_EQ(m.scene(), "UI");
  m.w.Run(1.0f);
  EXPECT_EQ(m.scene(), "Race");
}

TEST(MenuCareer, InterstitialComesFirstAndItsWaitIsBounded) {
  for (const AdCase& c : {AdCase{"ad ends", true, 0.0, 2.0}, AdCase{"ad never reports", false, 29.0, 32.0}}) {
    SCOPED_TRACE(c.name);
    MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 10); });
    m.w.Run(1.0f);
    // Checked before the service is swapped below: the manager already holds a loaded advert, so
    // it is the showing that goes unanswered and not the loading.
    AdsManager* ads = AdsManager::Instance;  // the menu's own, loaded by now
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->isAdLoaded);
    if (!c.answers) m.e().System<Services>().SetAds(std::make_unique<SilentAds>());
    // No frame runs between this reading and StartRace, so the stored time must equal it.
    const double tapped = m.e().time().realtimeSinceStartup;
    m.ui->StartRace(3);
    EXPECT_FLOAT_EQ(m.w.prefs().GetFloat("LastAdDisplayTime", -1.0f), static_cast<float>(tapped))
        << "the advert time is stored before the advert starts";
    if (c.raceBefore > 0) {
      m.w.Run(static_cast<float>(c.raceBefore));
      EXPECT_EQ(m.scene(), "UI") << "still waiting for the advert";
    }
    // Runs the remainder up to raceBy: 32 - 29 = 3 s for the silent service, and the full 2 s for
    // the one that answers.
    m.w.Run(static_cast<float>(c.raceBy - c.raceBefore));
    EXPECT_EQ(m.scene(), "Race");
    EXPECT_EQ(m.w.prefs().GetInt("level", -1), 3);
  }
}

TEST(MenuCareer, GarageOnlyQuickRaceNeverShowsAnAdvert) {
  MenuWorld m("UI Garage Only");
  m.w.Run(1.0f);
  // An advert is ready, so its absence later cannot come from having none to show. The missing
  // LastAdDisplayTime is the proof, as a start with an advert stores it first.
  ASSERT_TRUE(AdsManager::Instance && AdsManager::Instance->isAdLoaded);
  m.ui->startRaceFromGarageUI();
  m.w.Run(1.5f);
  EXPECT_EQ(m.scene(), "Race");
  EXPECT_FALSE(m.w.prefs().HasKey("LastAdDisplayTime"));
}

// Both entries leave the screen state and the stored progress as they were; the notice is all they
// bring up.
TEST(MenuCareer, FreeRoamAndEventsOnlyShowANotice) {
  MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 4); });
  UIManager& u = *m.ui;
  PopUpController& pop = *u.career.popUpController;
  u.FreeRom();
  EXPECT_EQ(pop.popupTitle->text(), "Free Roam Locked");
  EXPECT_EQ(pop.popUpText->text(),
            "Please complete <color=#FFD700>Career 1</color> to unlock Free Roam and explore the city freely!");
  u.Events();
  EXPECT_EQ(pop.popupTitle->text(), "No Events Availible");
  EXPECT_EQ(u.currentSceneState, SceneState::Landing);
  EXPECT_EQ(m.w.prefs().GetInt("storyProgress", 0), 4);

  // Without the popup both calls must log the error and return instead of reaching through the
  // empty reference.
  u.career.popUpController = {};
  u.FreeRom();
  u.Events();
  EXPECT_TRUE(m.w.log().Contains(LogLevel::Error, "PopUpController reference is missing in UIManager!"));
}

}  // namespace
}  // namespace brim::menutest
