// A fresh profile's first race through the executable, on the keyboard only: the tutorial
// runs every lesson and the race still ends in a win.
#include <gtest/gtest.h>

#include <string>
#include "support/RunGame.h"

namespace {

TEST(TutorialEndToEnd, FirstRaceTaughtAndWonOnTheKeyboard) {
  const brim::test::GameRun run = brim::test::RunGame(
      // A fixed field (--seed), so the scripted drive meets the same opponents every run. The
      // script only holds the throttle and scrapes along the walls: on Easy that still wins,
      // unless the field happens to box it in at a wall (seed 10 since launches from the line
      // got their surge).
      "--headless --race 0 --seed 11 --difficulty Easy --data-dir :memory: --report text --log-level info --script " BRIM_TEST_DIR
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
