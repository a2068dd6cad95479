// Desktop touch controls: out of sight while driving by keys or pad with the on-screen
// controller off, back (and driving) once a control is touched; phones keep them.
#include "race/TouchControlsAutoHide.h"

#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/ControllerSettings.h"
#include "platform/vehicle/InputManager.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Feeds pointer, key and pad input to a TouchControlsAutoHide and reads the outcome from the alpha
// of the CanvasGroup on the same object. Make sets the platform, the control scheme and the lesson
// flag before it adds the component, then runs a frame so that the component has made its choice.
// Touch sets the pointer and runs one frame.
struct TouchControls : ::testing::Test {
  TestWorld w;
  Engine& e = w.engine();
  TouchControlsAutoHide* hide = nullptr;
  CanvasGroup* group = nullptr;
  ControllerButton* gas = nullptr;

  void Make(const char* platform, int scheme, bool lessonDone = true) {
    e.device().platform = platform;
    w.prefs().SetInt("ControllerType", scheme);
    w.prefs().SetInt("Tutorial", lessonDone ? 1 : 0);
    e.System<InputManager>();
    e.System<ControllerSettings>().SetMobileController(scheme != 4);
    GameObject* controls = e.CreateObject("Controls");
    gas = e.CreateObject("Gas", controls)->AddComponent<ControllerButton>();
    gas->type = ControllerButtonType::Gas;
    // The tests press at (150, 150) to hit this control and at (600, 600) to miss it, so a new
    // rectangle has to keep both true.
    gas->rectPosition = {100, 100};
    gas->rectSize = {100, 100};
    hide = controls->AddComponent<TouchControlsAutoHide>();
    w.Frames(1);
    // Make adds no CanvasGroup itself. The group comes with the component, so it is looked up only
    // after the first frame.
    group = controls->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
  }
  void Touch(glm::vec2 at, bool down) {
    e.input().SetPointer(at);
    e.input().SetPointerButton(down);
    w.Frames(1);
  }
};

TEST_F(TouchControls, DesktopWithControlsOffHidesThemUntilOneIsTouched) {
  Make("Linux", 4);
  EXPECT_TRUE(hide->active());
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  Touch({150, 150}, true);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(e.System<ControllerSettings>().mobileController);
  // Letting go is not enough to hide the controls again; that takes a key or the pad.
  Touch({150, 150}, false);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  e.input().SetKey(Key::W, true);
  w.Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  // W is released first, so that the trigger alone is what hides the controls at the end.
  e.input().SetKey(Key::W, false);
  e.input().SetPadConnected(true);
  Touch({150, 150}, true);
  Touch({150, 150}, false);
  ASSERT_FLOAT_EQ(group->alpha, 1.0f);
  e.input().SetPadAxis(PadAxis::RightTrigger, 1.0f);
  w.Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(TouchControls, APressAwayFromTheControlsLeavesThemHidden) {
  Make("Linux", 4);
  Touch({600, 600}, true);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(TouchControls, TheFirstRacesLessonKeepsThem) {
  Make("Linux", 4, false);
  EXPECT_FALSE(hide->active());
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

struct KeptControls : TouchControls, ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(KeptControls, PhonesAndTouchSchemesKeepThem) {
  Make(GetParam().first, GetParam().second);
  EXPECT_FALSE(hide->active());
  // This key hides the controls on a desktop with scheme 4, so here it shows that they really
  // stay.
  e.input().SetKey(Key::W, true);
  w.Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptControls,
                         ::testing::Values(std::pair{"Android", 4}, std::pair{"IPhonePlayer", 4}, std::pair{"Linux", 0},
                                           std::pair{"Linux", 2}));

}  // namespace
}  // namespace brim
