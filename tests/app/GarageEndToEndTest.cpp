// The garage through the real menu and executable: unlock a car, select it, fit an engine
// kit, then race; the race report names the car and its upgraded top speed, and the profile
// file holds what the garage stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "garage/CarCatalogue.h"
#include "platform/engine/Prefs.h"
#include "support/RunGame.h"

namespace brim {
namespace {

using Outcome = test::GameRun;
using test::Tail;

Outcome Brimvolt(const std::string& args) { return test::RunGame("--headless " + args, test::Stderr::Separate); }

// The same trip by pointer taps and, inside the garage, by the keyboard alone.
class GarageEndToEnd : public testing::TestWithParam<const char*> {};

TEST_P(GarageEndToEnd, UnlockSelectUpgradeThenRaceWithIt) {
  const std::string script = GetParam();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("brim_garage_profile_" + std::to_string(getpid()) + "_" + script.substr(0, script.find('.')));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string profile = (dir / "profile.sqlite3").string();
  {
    // A player past the tutorial with enough credits for Blacktop Bruiser (2500, stage 2).
    Prefs p(profile);
    p.SetInt("isFirtsPlay", 1);
    p.SetInt("Tutorial", 1);
    p.SetInt("credits", 3000);
    p.SetInt("token", 2000);
    p.SetInt("storyProgress", 3);
    p.SetInt("SelectedCarIndex", 2);
    ASSERT_TRUE(p.Save());
  }

  Outcome menu = Brimvolt("--data-dir " + dir.string() + " --script " BRIM_TEST_DIR "/app/scripts/" + script);
  ASSERT_EQ(menu.code, 0) << Tail(menu.err);

  CarCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFile(BRIM_TEST_DIR "/../content", CarCatalogue::kFile, nullptr));
  const int index = catalogue.IndexOf("BlacktopBruiser");
  ASSERT_EQ(index, 3);
  const CarData& authored = *catalogue.At(index)->data;
  {
    Prefs p(profile);
    EXPECT_EQ(p.GetInt("SelectedCarIndex", -1), index);
    EXPECT_EQ(p.GetInt("BlacktopBruiserIsLocked", -1), 0);
    EXPECT_EQ(p.GetInt("BlacktopBruiserTopSpeedLevels", -1), 2);
    EXPECT_EQ(p.GetInt("BlacktopBruiserAccelerationMinValueLevel", -1), 2);
    EXPECT_EQ(p.GetInt("credits", -1), 3000 - authored.unlockCost - authored.topSpeed.upgradeCosts[1]);
  }

  Outcome race = Brimvolt("--data-dir " + dir.string() + " --race 1 --autopilot --report json");
  ASSERT_EQ(race.code, 0) << Tail(race.err);
  const nlohmann::json report = nlohmann::json::parse(race.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << race.out;
  EXPECT_EQ(report["car"]["id"], "BlacktopBruiser");
  EXPECT_EQ(report["car"]["name"], "Blacktop Bruiser");
  EXPECT_NEAR(report["car"]["topSpeed"].get<double>(),
              authored.topSpeed.valuesPerLevel[1] + authored.topSpeed.minValuesPerLevelToAdd[0], 0.05);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Paths, GarageEndToEnd,
                         testing::Values("garage_unlock_upgrade.script", "garage_keys_unlock_upgrade.script"));

}  // namespace
}  // namespace brim
