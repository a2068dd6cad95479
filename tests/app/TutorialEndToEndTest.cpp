// A fresh profile's first race through the executable, on the keyboard only: the tutorial
// runs every lesson and the race still ends in a win.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(TutorialEndToEnd, FirstRaceTaughtAndWonOnTheKeyboard) {
  const std::string cmd = std::string(BRIM_BINARY) +
                          " --headless --race 0 --data-dir :memory: --report text --log-level info --script " +
                          BRIM_TEST_DIR "/app/scripts/race0_tutorial_keyboard.script 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  const std::string tail = out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << tail;
  for (const char* step : {"Race button activated with fade-in", "Steering button pressed - fading out elements",
                           "Activating break button", "Break button pressed - fading out elements",
                           "Activating camera button", "Camera button clicked - fading out elements"})
    EXPECT_NE(out.find(step), std::string::npos) << step;
  EXPECT_NE(out.find("Race 0 (Sprint): WIN"), std::string::npos) << tail;
  EXPECT_NE(out.find("Tutorial 1"), std::string::npos) << tail;
}

}  // namespace
