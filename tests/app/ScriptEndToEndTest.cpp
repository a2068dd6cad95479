// Automation scripts against the real race scene, through the executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct ScriptRun {
  int code = -1;
  std::string err;
};

ScriptRun Script(const std::string& file) {
  std::string cmd = std::string(BRIM_BINARY) + " --headless --race 2 --data-dir :memory: --script " +
                    BRIM_TEST_DIR "/app/scripts/" + file + " 2>&1 >/dev/null";
  ScriptRun r;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.err.append(buf, n);
  int rc = pclose(p);
  r.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

TEST(ScriptEndToEnd, LobbyStartCountdownAndRelease) {
  ScriptRun r = Script("race2_start.script");
  EXPECT_EQ(r.code, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
  EXPECT_NE(r.err.find("fading out music"), std::string::npos) << "the race was never released";
}

TEST(ScriptEndToEnd, EscapePausesTheRaceAndBacksOutOfItsSettings) {
  ScriptRun r = Script("race2_pause.script");
  ASSERT_EQ(r.code, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
  const size_t paused = r.err.find("Race paused");
  const size_t resumed = r.err.find("Race resumed");
  ASSERT_NE(paused, std::string::npos);
  EXPECT_NE(resumed, std::string::npos);
  EXPECT_LT(paused, resumed);
  EXPECT_EQ(r.err.find("Race paused", paused + 1), std::string::npos) << "paused twice";
  EXPECT_EQ(r.err.find("Escape: quitting"), std::string::npos);
}

TEST(ScriptEndToEnd, FailedExpectationExitsWithItsLine) {
  ScriptRun r = Script("race2_wrong_text.script");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("race2_wrong_text.script:3:"), std::string::npos) << r.err.substr(0, 2000);
  EXPECT_NE(r.err.find("Neon District Circuit"), std::string::npos);
}

}  // namespace
