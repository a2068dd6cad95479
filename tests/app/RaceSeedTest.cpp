// The computer drivers' seed, end to end: the same seed plays the same race, other seeds give
// other fields, and the report names the seed it used.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "support/RunGame.h"

namespace brim {
namespace {

nlohmann::json Race(const std::string& extra) {
  test::GameRun r = test::RunGame("--headless --race 0 --autopilot --report json --log-level off --data-dir :memory: " + extra,
                                  test::Stderr::Separate);
  EXPECT_EQ(r.code, 0) << test::Tail(r.err);
  return r.code == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

// Who finished where, and when the cars that finished did.
std::string Outcome(const nlohmann::json& r) {
  std::string s;
  for (const auto& row : r["results"]) s += row["name"].get<std::string>() + ";";
  for (const auto& f : r["finishes"]) s += f.dump();
  return s + r["time_s"].dump();
}

TEST(RaceSeed, SameSeedSameRaceOtherSeedsOtherFields) {
  const nlohmann::json a = Race("--seed 1"), b = Race("--seed 1");
  ASSERT_TRUE(a.contains("seed"));
  EXPECT_EQ(a["seed"], 1);
  EXPECT_EQ(Outcome(a), Outcome(b)) << "a seed replays its race exactly";
  std::set<std::string> outcomes{Outcome(a)};
  for (int seed : {2, 3, 4}) outcomes.insert(Outcome(Race("--seed " + std::to_string(seed))));
  EXPECT_GE(outcomes.size(), 2u) << "other seeds draw other drivers, so the race plays out otherwise";
}

TEST(RaceSeed, WithoutASeedEachRaceDrawsItsOwnAndReportsIt) {
  const nlohmann::json a = Race(""), b = Race("");
  ASSERT_TRUE(a.contains("seed") && b.contains("seed"));
  EXPECT_NE(a["seed"], b["seed"]);
  // The reported seed plays that race again.
  EXPECT_EQ(Outcome(Race("--seed " + a["seed"].dump())), Outcome(a));
}

}  // namespace
}  // namespace brim
