// The career loop end to end, through the executable: boot, menu, race, back. After each
// trip a second run checks the menu's header and race buttons against the saved profile.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "menu/UIManager.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/Prefs.h"
#include "profile/Profile.h"
#include "support/RunGame.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

using ExeRun = test::GameRun;
using test::Tail;

// Standard error is kept apart from standard output so that the career tests can parse r.out as
// one JSON document and still quote r.err when a run fails.
ExeRun Brimvolt(const std::string& args) { return test::RunGame("--headless " + args, test::Stderr::Separate); }

// Read fills this by position, and since the fields are all ints, a changed order would still
// compile and mix the values up.
struct Profile {
  int credits, tokens, xp, story, level;
};

// Opens the stored profile anew on each call, so it sees what the last run saved. A missing level
// reads as -1, which keeps it apart from race 0.
Profile Read(const fs::path& dir) {
  Prefs p(PrefsPathIn(dir.string()));
  return {p.GetInt("credits", 0), p.GetInt("token", 0), p.GetInt("Xp", 0), p.GetInt("storyProgress", 0),
          p.GetInt("level", -1)};
}

class MenuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // profiles.
    dir_ = fs::temp_directory_path() / ("brim_menu_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each run within a test uses the same dir_, so a later run starts from the profile the earlier
  // one left.
  ExeRun Play(const std::string& script, const std::string& extra = "") {
    return Brimvolt("--autopilot --log-level warning --data-dir " + dir_.string() + " --script " + script + " " + extra);
  }

  // Opens the full menu on the saved profile: the header shows the stored amounts, the next
  // race past the open ones does not start, and the newest open race does.
  void CheckMenuAgainstProfile() {
    // Read before the second run, because that run starts a race and so changes the stored level.
    // A failed ASSERT here leaves only this helper, not the test that called it.
    const Profile p = Read(dir_);
    ASSERT_GE(p.story, 2);
    std::string races = "Canvas/CareerPage/Chapter1Races/Scroll/Content/Race";
    std::string s = "wait-scene UI\nwait 1.5\n";
    s += "expect-text Canvas/Header/Credits/Value Credits: " + UIManager::FormatCurrency(p.credits) + "\n";
    s += "expect-text Canvas/Header/Tokens/Value Tokens: " + UIManager::FormatCurrency(p.tokens) + "\n";
    s += "expect-text Canvas/Header/Xp/Value " + std::to_string(p.xp) + "/5000\n";
    s += "tap Canvas/LandingPage/CareerButton\nwait 0.3\n";
    s += "expect-text Canvas/CareerPage/Progress " + std::to_string(p.story) + "/50\n";
    s += "tap Canvas/CareerPage/Chapters/Scroll/Content/Chapter1\nwait 0.3\n";
    // Buttons count races from 1 and the story value is the number of open races, so story 2 taps
    // Race3, which must leave the page at 2/10. At story 4 the next button would be Race5, so this
    // step is skipped.
    if (p.story + 1 <= 4) {  // still in view without scrolling
      s += "tap " + races + std::to_string(p.story + 1) + "\nwait 1.5\n";
      s += "expect-text Canvas/CareerPage/Progress " + std::to_string(p.story) + "/10\n";
    }
    s += "tap " + races + std::to_string(p.story) + "\nwait-scene Race\nquit\n";
    const fs::path file = dir_ / "check.script";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the game reads it.
    std::ofstream(file) << s;
    ExeRun r = Play(file.string());
    ASSERT_EQ(r.code, 0) << s << Tail(r.err);
    // The stored level counts from 0 and the buttons from 1: with story 2, Race2 is tapped and
    // level 1 is expected.
    EXPECT_EQ(Read(dir_).level, p.story - 1) << "the newest open race started";
  }

  fs::path dir_;
};

TEST_F(MenuEndToEnd, NewPlayerRacesTheTutorialFromTheGarageAndComesBack) {
  ExeRun r = Play(BRIM_TEST_DIR "/app/scripts/menu_garage_race0.script");
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  const Profile p = Read(dir_);
  EXPECT_EQ(p.level, 0);
  EXPECT_EQ(p.story, 2) << "race 0 won opens race 1";
  EXPECT_GT(p.credits, 30);
  CheckMenuAgainstProfile();
}

TEST_F(MenuEndToEnd, ReturnsThatCloseTheResultsLineGoNoFurther) {
  ExeRun r = Play(BRIM_TEST_DIR "/app/scripts/results_dialogue_returns.script");
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  // After a won race 0 a quick race would pick race 1, so a press that went too far would show up
  // here as another level.
  EXPECT_EQ(Read(dir_).level, 0) << "no quick race was started by the presses";
}

TEST_F(MenuEndToEnd, FullMenuToRaceTwoAndBack) {
  {
    // A player two races in: races 0 to 2 open.
    Prefs p(PrefsPathIn(dir_.string()));
    // The defaults go in first so that the values set below stand. The inner block closes this
    // Prefs before the game opens the same profile.
    setInititialValue(p);
    p.SetInt("Tutorial", 1);
    p.SetInt("storyProgress", 3);
    p.SetInt("credits", 1530);
    p.SetInt("Xp", 200);
    ASSERT_TRUE(p.Save());
  }
  ExeRun r = Play(BRIM_TEST_DIR "/app/scripts/menu_race2.script");
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  EXPECT_EQ(Read(dir_).level, 2);
  CheckMenuAgainstProfile();
}

TEST(CareerRun, PlaysTheCareerThroughTheMenuAndReportsIt) {
  ExeRun r = Brimvolt("--career 3 --report json --log-level warning --data-dir :memory:");
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["races"].size(), 3u);
  int race = 0;
  for (auto& row : j["races"]) {
    // The expected race moves on only after a win, so a lost race must appear again in the next
    // row.
    EXPECT_EQ(row["race"], race) << "a won race opens the next one, which the quick race picks";
    for (const char* k : {"index", "kind", "heading", "place", "credits", "tokens", "xp"}) EXPECT_TRUE(row.contains(k)) << k;
    if (row["heading"] == "win") ++race;
  }
  EXPECT_EQ(j["races"][0]["kind"], "Sprint");
  EXPECT_EQ(j["profile"]["Tutorial"], 1);
  // Three wins leave race at 3 and story progress at 4: races 0 to 3 are open.
  EXPECT_EQ(j["profile"]["storyProgress"], race + 1);
  EXPECT_TRUE(j["complete"].get<bool>());
}

TEST_F(MenuEndToEnd, CareerStuckOnARaceLowersTheDifficultyAndWinsRaiseItBack) {
  {
    // Four races won and Hard set: the next one is the first boss.
    Prefs p(PrefsPathIn(dir_.string()));
    setInititialValue(p);
    p.SetInt("Tutorial", 1);
    p.SetInt("storyProgress", 5);
    p.SetString("DifficultyLevel", "Hard");
    ASSERT_TRUE(p.Save());
  }
  ExeRun r = Brimvolt("--career 9 --seed 5 --report json --log-level warning --data-dir " + dir_.string());
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  auto j = nlohmann::json::parse(r.out);
  const auto& rows = j["races"];
  ASSERT_EQ(rows.size(), 9u);
  const std::vector<std::string> ladder = {"Easy", "Medium", "Hard"};
  // Turns a difficulty name into its place on the ladder, Easy 0 to Hard 2, so that one step is a
  // difference of 1.
  auto step = [&](const std::string& d) { return std::find(ladder.begin(), ladder.end(), d) - ladder.begin(); };
  // The rule replayed over the rows: two losses on one race lower a step (not below Easy);
  // three wins in a row at a lowered difficulty raise a step, back up to where it started.
  long lowered = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto was = step(rows[i - 1]["difficulty"]), now = step(rows[i]["difficulty"]);
    // Pairs of losses may overlap: rows 0 and 1 lost on Hard make row 2 Medium, and losing the
    // same race again in row 2 makes row 3 Easy.
    const bool stuck = i >= 2 && rows[i - 1]["race"] == rows[i - 2]["race"] &&
                       rows[i - 1]["heading"] == "lose" && rows[i - 2]["heading"] == "lose" && was > 0;
    bool raise = !stuck && lowered > 0 && i >= 3;
    // The three wins must all be at the current difficulty, so the count starts over after each
    // step. Wins in rows 2 to 4 on Medium put row 5 back on Hard.
    for (size_t k = i >= 3 ? i - 3 : 0; raise && k < i; ++k)
      raise = rows[k]["heading"] == "win" && step(rows[k]["difficulty"]) == was;
    const auto want = stuck ? was - 1 : raise ? was + 1 : was;
    EXPECT_EQ(now, want) << "race " << i << (stuck ? ": two losses lower the difficulty one step"
                                                   : raise ? ": three wins raise it back a step" : "");
    // Goes up by 1 for a step down and back by 1 for a step up. At 0 the difficulty is where it
    // started, and no further raise is expected.
    lowered += was - now;
  }
  EXPECT_EQ(j["profile"]["DifficultyLevel"], rows.back()["difficulty"]);
  EXPECT_EQ(Prefs(PrefsPathIn(dir_.string())).GetString("DifficultyLevel", ""), rows.back()["difficulty"].get<std::string>())
      << "changed through the settings page, which stores it";
}

}  // namespace
}  // namespace brim
