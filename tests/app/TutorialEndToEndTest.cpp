// A fresh profile's first race through the executable, its lessons taught on the keyboard:
// the tutorial runs every lesson and the race still ends in a win.
#include <gtest/gtest.h>

#include <string>
#include "support/RunGame.h"

namespace {

TEST(TutorialEndToEnd, FirstRaceTaughtAndWonOnTheKeyboard) {
  const brim::test::GameRun run = brim::test::RunGame(
      // The script answers every lesson on the keyboard; between them the autopilot steers,
      // as a player would. A script holding only the throttle scraped the walls, and once the
      // opponents overtook it was pushed into one and pinned there in some draws of the field.
      "--headless --race 0 --seed 10 --autopilot --data-dir :memory: --report text --log-level info --script " BRIM_TEST_DIR
      "/app/scripts/race0_tutorial_keyboard.script",
      brim::test::Stderr::Merged);
  const std::string& out = run.out;
  const std::string tail = brim::test::Tail(out);
  EXPECT_EQ(run.code, 0) << tail;
  for (const char* step : {"Race button activated with fade-in", "Steering button pressed - fading out elements",
                           "Activating break button", "Break button pressed - fading out elements",
                           "Activating camera button", "Camera button clicked - fading out elements"})
    EXPECT_NE(out.find(step), std::string::npos) << step;
  EXPECT_NE(out.find("Race 0 (Sprint): WIN"), std::string::npos) << tail;
  EXPECT_NE(out.find("Tutorial 1"), std::string::npos) << tail;
}

}  // namespace
