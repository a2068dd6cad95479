// Automation scripts against the real race scene, through the executable.
#include <gtest/gtest.h>

#include <string>
#include "support/RunGame.h"

namespace {

using ScriptRun = brim::test::GameRun;
using brim::test::Tail;

// The profile lives in memory, so no test here sees what another one saved.
ScriptRun Script(const std::string& file) {
  return brim::test::RunGame("--headless --race 2 --data-dir :memory: --script " BRIM_TEST_DIR "/app/scripts/" + file,
                             brim::test::Stderr::Separate);
}

TEST(ScriptEndToEnd, LobbyStartCountdownAndRelease) {
  ScriptRun r = Script("race2_start.script");
  EXPECT_EQ(r.code, 0) << Tail(r.err);
  EXPECT_NE(r.err.find("fading out music"), std::string::npos) << "the race was never released";
}

TEST(ScriptEndToEnd, EscapePausesTheRaceAndBacksOutOfItsSettings) {
  ScriptRun r = Script("race2_pause.script");
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  const size_t paused = r.err.find("Race paused");
  const size_t resumed = r.err.find("Race resumed");
  ASSERT_NE(paused, std::string::npos);
  // Needed beside the order check below: npos is the largest size_t, so a missing resume line
  // would pass EXPECT_LT.
  EXPECT_NE(resumed, std::string::npos);
  EXPECT_LT(paused, resumed);
  // The search starts one past the first match, which relies on the ASSERT above: npos + 1 would
  // wrap to 0.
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
