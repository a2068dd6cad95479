// Whole races, headless, driven by the autopilot through the executable: the report and
// the profile it leaves behind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/DataDir.h"
#include "platform/engine/Prefs.h"
#include "support/RunGame.h"

namespace brim {
namespace {
namespace fs = std::filesystem;

using RunResult = test::GameRun;

RunResult RunBinary(const std::string& args) { return test::RunGame(args, test::Stderr::Discarded); }

struct RaceReport : ::testing::TestWithParam<int> {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brimvolt-race-" + std::to_string(GetParam()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_P(RaceReport, AutopilotReachesTheResultsAndThePayoutIsSaved) {
  const int race = GetParam();
  RunResult r = RunBinary("--headless --race " + std::to_string(race) + " --autopilot --report json --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << "standard output is not one JSON object: " << r.out;
  for (const char* k : {"race", "type", "heading", "results", "rewards", "progress", "simulated_s", "wall_s", "peak_rss_mb"})
    EXPECT_TRUE(j.contains(k)) << k;
  EXPECT_EQ(j["race"], race);
  const std::string heading = j["heading"];
  EXPECT_TRUE(heading == "win" || heading == "lose") << heading;
  ASSERT_FALSE(j["results"].empty());
  EXPECT_LT(j["simulated_s"].get<double>(), 1800.0);

  // What the report says was paid is what the saved profile holds.
  Prefs saved(PrefsPathIn(dir.string()));
  EXPECT_EQ(saved.GetInt("credits"), 30 + j["rewards"]["credits"].get<int>());
  EXPECT_EQ(saved.GetInt("token"), 2000 + j["rewards"]["tokens"].get<int>());
  EXPECT_EQ(saved.GetInt("Xp"), j["rewards"]["xp"].get<int>());
  EXPECT_EQ(saved.GetInt("level"), race);
  EXPECT_GT(j["rewards"]["credits"].get<int>(), 0);  // opponent races pay every place
  EXPECT_EQ(saved.GetInt("storyProgress"), heading == "win" ? race + 2 : 0);
  if (j["type"] == "Elimination") {
    // The player's row is either the winner's or an eliminated one; every row has a status.
    for (auto& row : j["results"]) EXPECT_FALSE(row["status"].get<std::string>().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(CircuitAndElimination, RaceReport, ::testing::Values(2, 3));

}  // namespace
}  // namespace brim
