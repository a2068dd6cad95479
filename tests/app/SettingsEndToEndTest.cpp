// Settings changed in a race's pause menu are in the profile when the game starts again, and
// the menu's settings page shows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Prefs.h"
#include "support/RunGame.h"

namespace {

using brim::test::GameRun;
using brim::test::Tail;

GameRun Play(const std::string& args, const std::string& script) {
  // The time service is pointed at a closed local port so no test run reaches the internet.
  return brim::test::RunGame("--headless --services desktop --time-service https://127.0.0.1:9 " + args +
                                 " --script " BRIM_TEST_DIR "/app/scripts/" + script,
                             brim::test::Stderr::Merged);
}

TEST(SettingsEndToEnd, InRaceSettingsSurviveARestartOfTheGame) {
  const auto dir = std::filesystem::temp_directory_path() / ("brim-settings-e2e-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const GameRun race = Play("--race 2 --data-dir " + dir.string(), "race2_settings_then_quit.script");
  ASSERT_EQ(race.code, 0) << Tail(race.out);
  EXPECT_NE(race.out.find("Loading scene UI"), std::string::npos) << Tail(race.out);
  {
    brim::Prefs stored((dir / "profile.sqlite3").string());
    EXPECT_EQ(stored.GetString("DifficultyLevel"), "Hard");
    EXPECT_EQ(stored.GetString("speedoMeterType"), "Off");
    EXPECT_NEAR(stored.GetFloat("MusicVolume", -1.0f), 0.5f, 0.05f);
  }
  const GameRun menu = Play("--scene UI --data-dir " + dir.string(), "menu_settings_after_race.script");
  EXPECT_EQ(menu.code, 0) << Tail(menu.out);
  std::filesystem::remove_all(dir);
}

}  // namespace
