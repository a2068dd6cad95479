// The shipped race scene honours the race-screen options when the race starts: a part
// switched off shows nothing of itself once the race runs, frames and markers included.
#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"
#include "race/GamePlayController.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Graphics drawn under `path` (active in the hierarchy and not fully transparent).
int ShownGraphics(Engine& e, const std::string& path) {
  GameObject* root = e.Find(path);
  if (!root) return 0;
  int n = 0;
  for (Graphic* g : root->GetComponentsInChildren<Graphic>(false))
    if (g->gameObject()->activeInHierarchy() && g->color.a > 0.0f) ++n;
  return n;
}

struct RaceScreenOption : ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(RaceScreenOption, OffHidesTheWholePartOnceTheRaceRuns) {
  const auto [key, path] = GetParam();
  for (const char* value : {"On", "Off"}) {
    SCOPED_TRACE(value);
    TestWorld w;
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    w.prefs().SetInt(PrefKeys::PrefLevel, 2);
    w.prefs().SetString(key, value);
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    w.Frames(1);
    ASSERT_TRUE(GamePlayController::Instance);
    GamePlayController::Instance->StartBtn();
    ASSERT_TRUE(w.engine().RunUntil(
        [] {
          LevelController* lc = LevelController::Instance;
          return lc && lc->isRacing();
        },
        20.0f));
    w.Run(1.0f);
    if (std::string(value) == "On")
      EXPECT_GT(ShownGraphics(w.engine(), path), 0);
    else
      EXPECT_EQ(ShownGraphics(w.engine(), path), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RaceScreenOption,
    ::testing::Values(std::pair{"miniMap", "Canvas/RaceCanvas/HUD/MiniMap"},
                      std::pair{"speedoMeterType", "Canvas/RaceCanvas/HUD/SpeedoMeter"},
                      std::pair{"LapTimer", "Canvas/RaceCanvas/HUD/LapTimer"},
                      std::pair{"PositionIndicator", "Canvas/RaceCanvas/HUD/PositionIndicator"}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brim
