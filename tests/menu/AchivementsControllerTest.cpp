// An achievements display: its count and bar, kept within the steps it has.
#include "menu/AchivementsController.h"

#include <gtest/gtest.h>

#include "menu/SettingsTestKit.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using namespace settingstest;

// Each test gets a fresh world. The pointers stay null until Make or the test itself fills them,
// and a display that Make was told to leave out remains null.
struct Achievement : ::testing::Test {
  TestWorld w;
  Engine& e = w.engine();
  AchivementsController* a = nullptr;
  Text* text = nullptr;
  UIImage* bar = nullptr;
  // Sets the references before running the one frame, so the component's first frame already finds
  // its displays.
  void Make(bool withText = true, bool withBar = true) {
    GameObject* o = e.CreateObject("RacesWon");
    a = o->AddComponent<AchivementsController>();
    if (withText) a->progressText = text = MakeText(e, "Count", o);
    if (withBar) a->progressImage = bar = e.CreateObject("Bar", o)->AddComponent<UIImage>();
    w.Frames(1);
  }
};

TEST_F(Achievement, StartsAtZeroOfTenWithAnEmptyBar) {
  Make();
  EXPECT_EQ(text->text(), "0/10");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
}

TEST_F(Achievement, ProgressIsKeptWithinItsSteps) {
  Make();
  struct Case {
    int given;
    const char* shown;
    float fill;
  };
  // The cases share one display, which shows that UpdateProgress sets a value rather than adding
  // to it: -3 straight after 12 gives 0/10, where adding to the kept 10 would give 7/10.
  for (Case c : {Case{3, "3/10", 0.3f}, Case{12, "10/10", 1.0f}, Case{-3, "0/10", 0.0f}, Case{10, "10/10", 1.0f}}) {
    a->UpdateProgress(c.given);
    EXPECT_EQ(text->text(), c.shown) << c.given;
    EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill) << c.given;
  }
}

TEST_F(Achievement, EitherDisplayMayBeMissing) {
  Make(false, true);
  // Make built the display that has just a bar, so the one that has just a text needs its own
  // object.
  GameObject* o = e.CreateObject("CarsUnlocked");
  AchivementsController* textOnly = o->AddComponent<AchivementsController>();
  Text* count = MakeText(e, "Count", o);
  textOnly->progressText = count;
  w.Frames(1);
  a->UpdateProgress(5);
  textOnly->UpdateProgress(4);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
  EXPECT_EQ(count->text(), "4/10");
}

TEST_F(Achievement, ZeroTotalStepsIsTreatedAsOne) {
  GameObject* o = e.CreateObject("Broken");
  a = o->AddComponent<AchivementsController>();
  // Set before the first frame. With the total taken as 1, one step gives 1/1, a full bar, and no
  // division by zero.
  a->totalSteps = 0;
  a->progressImage = bar = e.CreateObject("Bar", o)->AddComponent<UIImage>();
  w.Frames(1);
  a->UpdateProgress(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace brim
