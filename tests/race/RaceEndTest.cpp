// The end of a race: headings, time-trial experience and career progress, the slow motion,
// the player's elimination, time over with its black-and-white fade, and every way to the
// results screen when a piece of the scene is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/VehiclePosition.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/CanvasGroup.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

using T = LevelModel::LevelType;

// Drives a race in a simulated scene to its end and checks the headings, saved progress, payout
// and timing that follow. Make writes the race index to the prefs, then builds the scene, begins
// it and spawns the player, in that order. Most tests then set the player's place before they call
// LevelComplete, GameOver or OnTimeOver, because the end settles the race from the place it finds.
// Running the world on carries the fade or the slow motion through to the results screen, where
// the shown amounts are compared with the saved ones.
struct RaceEnd : ::testing::Test {
  RaceFixture f;
  // Race `index` of `index + 1` levels of `type`, built and in its lobby. The player's car
  // carries a VehiclePosition whose place the test sets.
  void Make(T type, int index = 1, json fields = json::object()) {
    LevelSpec spec;
    spec.type = type;
    spec.modelFields = std::move(fields);
    // Set after the caller's fields are moved in, so it holds for each race built here. Time over
    // needs this texture for its fade; a test that wants it missing clears it on the built level.
    spec.modelFields["lutTextureBW"] = "bw";
    PrefabRef l = RaceFixture::Level(spec);
    f.levels.assign(static_cast<size_t>(index) + 1, l);
    f.cars = {RaceFixture::Car("Car0", 150, true)};
    f.w.prefs().SetInt("level", index);
    f.Build();
    f.Begin();
    // The car has to exist before the race is started, since player() goes through playerCar()
    // without a null check and tests set the place straight after Make.
    f.level()->SpawnPlayer();
  }
  VehiclePosition* player() const { return f.playerCar()->GetComponent<VehiclePosition>(); }
  bool On(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
  bool ResultsShown() const { return On(f.model->raceFinishedUi); }
};

struct PlaceCase {
  int place;
  bool win;
  int storyBefore;  // -1 = absent
  int storyAfter;
  const char* logged;
};

class Placing : public RaceEnd, public ::testing::WithParamInterface<PlaceCase> {};

// A win in race 1 lifts storyProgress to 3, whether the key held 2, held 1 or was absent. A higher
// value such as 5 is kept, so replaying an early race can't take progress back. A loss leaves the
// key as it was, even if that means not there at all.
TEST_P(Placing, TopThreeWinAndUnlockTheNextRace) {
  const PlaceCase& c = GetParam();
  Make(T::Sprint);
  if (c.storyBefore >= 0) f.w.prefs().SetInt("storyProgress", c.storyBefore);
  player()->currentPosition = c.place;
  f.level()->LevelComplete();
  EXPECT_TRUE(f.w.log().Contains("player pos is " + std::to_string(c.place)));
  EXPECT_EQ(On(f.model->successHeadingAi), c.win);
  EXPECT_EQ(On(f.model->loseHeadingAi), !c.win);
  // The default of -1 tells an absent key from a stored 0, which is how the sixth-place case shows
  // that losing writes nothing.
  EXPECT_EQ(f.w.prefs().GetInt("storyProgress", -1), c.storyAfter);
  if (*c.logged) {
    EXPECT_TRUE(f.w.log().Contains(c.logged));
  }
}

// Place 3 is the last winning place and 4 the first losing one. Place 0 is expected to win and
// unlock as well.
INSTANTIATE_TEST_SUITE_P(LevelController, Placing,
                         ::testing::Values(PlaceCase{3, true, 2, 3, "next race unlocked"},
                                           PlaceCase{1, true, -1, 3, "next race unlocked"},
                                           PlaceCase{4, false, 2, 2, ""},
                                           PlaceCase{6, false, -1, -1, ""},
                                           PlaceCase{2, true, 5, 5, "next race already unlocked"},
                                           PlaceCase{0, true, 1, 3, "trying to add prefs"}));

// A game closed (or killed) during the finish camera must keep what the race paid as well as
// the race it unlocked: both are in the profile's file the moment the race ends, written in
// one commit, and the results screen 7 s later shows exactly what was saved.
struct SavedAtTheEndCase {
  const char* name;
  T type;
  int place;  // the player's place; for a time trial 1 = finished in time, 0 = time over
  bool eliminated;
  int credits, tokens, xp, storyAfter;
};

class SavedAtTheEnd : public RaceEnd, public ::testing::WithParamInterface<SavedAtTheEndCase> {};

TEST_P(SavedAtTheEnd, PayoutAndUnlockAreInTheFileBeforeTheResults) {
  const SavedAtTheEndCase& c = GetParam();
  char tmpl[] = "/tmp/brim-raceend-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string path = dir + "/profile.sqlite3";
  // The file-backed prefs go in before Make, because Make already writes the race index and the
  // race must keep using the same store to its end. Swapping them later would leave those values
  // behind in the old one.
  f.w.engine().SetPrefs(std::make_unique<Prefs>(path));
  f.w.prefs().SetInt("storyProgress", 2);
  Make(c.type, 1, {{"cash", 1000}, {"tokens", 10}});
  f.StartAndRelease();
  // A time trial has no place to set: which end is called decides whether it was won. The other
  // kinds read currentPosition, so it is written before either end is called.
  if (c.type == T::Timetrial) {
    if (c.place == 1) f.level()->LevelComplete();
    else f.level()->OnTimeOver();
  } else {
    player()->currentPosition = c.place;
    if (c.eliminated) f.level()->GameOver();
    else f.level()->LevelComplete();
  }
  {
    // What a restart after a kill right now would read.
    Prefs onDisk(path);
    // These reads go through a second Prefs opened on the same file, so a value still held in the
    // running game's memory would not show up here. An absent key reads as 0, which is what the
    // timed-out trial expects.
    EXPECT_EQ(onDisk.GetInt("credits", 0), c.credits);
    EXPECT_EQ(onDisk.GetInt("token", 0), c.tokens);
    EXPECT_EQ(onDisk.GetInt("Xp", 0), c.xp);
    EXPECT_EQ(onDisk.GetInt("storyProgress", 0), c.storyAfter);
  }
  EXPECT_TRUE(f.level()->settlement().saved);
  // Long enough for the slowest way to the results, the 7 s finish; elimination takes half a
  // second and time over two.
  f.w.Run(7.5f);
  ASSERT_TRUE(ResultsShown());
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), c.credits) << "the results screen pays nothing more";
  const GamePlayModel& m = *f.model;
  const bool trial = c.type == T::Timetrial;
  // Time trials have their own results panel with its own text fields, so the check must pick the
  // set that belongs to the race type.
  EXPECT_EQ(f.Txt(trial ? m.finishedcashTextTT : m.finishedcashText), std::to_string(c.credits));
  EXPECT_EQ(f.Txt(trial ? m.finishedtokenTextTT : m.finishedtokenText), std::to_string(c.tokens));
  std::filesystem::remove_all(dir);
}

// The purse is divided by the place and loses its fraction: 1000 credits and 10 tokens give 333
// and 3 for third, 250 and 2 for an elimination in fourth. Experience is 100 for first, 50 for
// third, 25 for fourth and none for fifth.
INSTANTIATE_TEST_SUITE_P(
    LevelController, SavedAtTheEnd,
    ::testing::Values(SavedAtTheEndCase{"SprintWon", T::Sprint, 1, false, 1000, 10, 100, 3},
                      SavedAtTheEndCase{"SprintFifth", T::Sprint, 5, false, 200, 2, 0, 2},
                      SavedAtTheEndCase{"CircuitThird", T::Circuit, 3, false, 333, 3, 50, 3},
                      SavedAtTheEndCase{"PlayerEliminated", T::Elimination, 4, true, 250, 2, 25, 2},
                      SavedAtTheEndCase{"TrialInTime", T::Timetrial, 1, false, 1000, 10, 100, 3},
                      SavedAtTheEndCase{"TrialTimedOut", T::Timetrial, 0, false, 0, 0, 0, 2}),
    [](const auto& info) { return info.param.name; });

TEST_F(RaceEnd, FinishSlowsTheWorldForSevenRealSecondsThenShowsTheResults) {
  Make(T::Sprint);
  f.StartAndRelease();
  // The controls must be fully visible first, or the zero alpha below would prove no fade at all.
  ASSERT_FLOAT_EQ(f.controls->alpha, 1.0f);
  player()->currentPosition = 2;
  f.level()->LevelComplete();
  Engine& e = f.w.engine();
  EXPECT_FLOAT_EQ(e.time().timeScale, 0.05f);
  EXPECT_TRUE(On(f.levelModel()->finishLineCam));
  f.w.Run(0.55f);
  EXPECT_FLOAT_EQ(f.controls->alpha, 0.0f);  // faded on real time despite the slow motion
  EXPECT_FALSE(On(f.model->raceCanvas));
  EXPECT_FALSE(On(f.model->miniMap));
  // 0.55 and 6.4 make 6.95 s, just short of the 7 s mark, and the next 0.1 s crosses it. At a time
  // scale of 0.05 those seven real seconds are only 0.35 s of game time, so a wait counted in game
  // time would fail here.
  f.w.Run(6.4f);
  EXPECT_FLOAT_EQ(e.time().timeScale, 0.05f);
  EXPECT_FALSE(ResultsShown());
  f.w.Run(0.1f);
  EXPECT_FLOAT_EQ(e.time().timeScale, 1.0f);
  EXPECT_TRUE(ResultsShown());
  EXPECT_FALSE(On(f.levelModel()->finishLineCam));
  EXPECT_TRUE(f.w.log().Contains("Race completed!"));
}

TEST_F(RaceEnd, FinishWithoutAFadeGroupStillShowsTheResults) {
  Make(T::Circuit);
  // With the group that normally fades gone, the finish must still hide the race canvas and reach
  // the results by itself.
  f.w.engine().Destroy(f.controls);
  f.w.Frames(1);
  player()->currentPosition = 1;
  f.level()->LevelComplete();
  f.w.Run(7.1f, 0.1f);
  EXPECT_TRUE(ResultsShown());
  EXPECT_FALSE(On(f.model->raceCanvas));
}

// Race 2 moves progress from 3 to 4 and the 100 experience points are added to the 40 already
// there, not written over them.
TEST_F(RaceEnd, TimeTrialWonWithFiveSecondsLeftGivesExperienceAndTheNextRace) {
  Make(T::Timetrial, 2);
  f.w.prefs().SetInt("storyProgress", 3);
  f.w.prefs().SetInt("Xp", 40);
  f.StartAndRelease();
  LevelModel* l = f.levelModel();
  ASSERT_TRUE(l->isTimeRunning);
  l->remainingTime = 5.0f;
  f.level()->LevelComplete();
  EXPECT_TRUE(On(f.model->successHeadingTT));
  EXPECT_FALSE(On(f.model->loseHeadingTT));
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), 140);
  EXPECT_EQ(f.w.prefs().GetInt("storyProgress", 0), 4);
  EXPECT_FALSE(l->isTimeRunning);
  // Read before the world runs on and cut to whole seconds, because the results text shows the
  // time as an integer.
  const int counted = static_cast<int>(l->completedtimetrial);
  f.w.Run(7.1f, 0.1f);
  ASSERT_TRUE(ResultsShown());
  EXPECT_TRUE(On(f.model->racefinishedUiTT));
  EXPECT_EQ(f.Txt(f.model->finishedtimeTextTT), std::to_string(counted) + " Sec");
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), 140);  // the results pay the purse, no more experience
}

TEST_F(RaceEnd, TimedOutTrialTouchedByTheRollingCarChangesNothing) {
  Make(T::Timetrial, 1, {{"timeTrialTimer", 0.05f}});  // 3 s
  f.w.prefs().SetInt("storyProgress", 2);
  f.StartAndRelease();
  // The clock needs 3 s, so a limit of 5 s leaves room for the start while still failing quickly
  // if time never runs out.
  ASSERT_TRUE(f.w.engine().RunUntil([&] { return f.w.log().Contains("Time's Up!!!"); }, 5.0f, 0.1f));
  EXPECT_TRUE(On(f.model->loseHeadingTT));
  EXPECT_FALSE(f.playerController()->engineRunning());
  EXPECT_TRUE(LevelController::CarControllerOf(f.opponent(0))->engineRunning());  // only the player stops
  f.level()->LevelComplete();  // the finish line
  EXPECT_TRUE(On(f.model->loseHeadingTT));
  EXPECT_FALSE(On(f.model->successHeadingTT));
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), 0);
  EXPECT_EQ(f.w.prefs().GetInt("storyProgress", 0), 2);
  // The race ended at time over: no second end, no slow motion over the fade.
  EXPECT_FLOAT_EQ(f.w.engine().time().timeScale, 1.0f);
  EXPECT_FALSE(On(f.levelModel()->finishLineCam));
}

// However many finish triggers are touched afterwards, a race ends once: one heading, one
// career advance, one results screen and one payout per race start.
enum class End { Finish, GameOver, TimeOver };
struct EndOnceCase {
  const char* name;
  T type;
  std::vector<End> ends;  // in order, two seconds apart
  bool win;
  int credits, xp, story;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const EndOnceCase& c, std::ostream* os) { *os << c.name; }

class EndsOnce : public RaceEnd, public ::testing::WithParamInterface<EndOnceCase> {};

TEST_P(EndsOnce, LaterEndsChangeNothing) {
  const EndOnceCase& c = GetParam();
  // The one-minute timer is longer than the whole script, so a time over comes from the case list
  // and never from the clock itself.
  Make(c.type, 1, {{"cash", 1000}, {"tokens", 8}, {"timeTrialTimer", 1.0f}});
  f.w.prefs().SetInt("storyProgress", 1);
  f.StartAndRelease();
  player()->currentPosition = 1;
  // With two seconds between calls, later ends land in different phases. The fifth finish of the
  // circuit case comes at 8 s, after the results appeared at 7 s, while the finish after an
  // elimination comes after results shown at half a second.
  for (End e : c.ends) {
    if (e == End::Finish) f.level()->LevelComplete();
    if (e == End::GameOver) f.level()->GameOver();
    if (e == End::TimeOver) f.level()->OnTimeOver();
    f.w.Run(2.0f);
  }
  f.w.Run(10.0f);
  ASSERT_TRUE(ResultsShown());
  const bool tt = c.type == T::Timetrial;
  EXPECT_EQ(On(tt ? f.model->successHeadingTT : f.model->successHeadingAi), c.win);
  EXPECT_EQ(On(tt ? f.model->loseHeadingTT : f.model->loseHeadingAi), !c.win);
  // At most one rather than exactly one, so a race that began its end with GameOver passes whether
  // or not this line is logged.
  EXPECT_LE(f.w.log().Count("Race completed!"), 1);
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), c.credits);
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), c.xp);
  EXPECT_EQ(f.w.prefs().GetInt("storyProgress", 0), c.story);
  EXPECT_FLOAT_EQ(f.w.engine().time().timeScale, 1.0f);
}

// The player is placed first throughout, so the eliminated case still earns 1000 credits and 100
// experience. It is the heading and the unlock that it loses: progress stays at 1.
INSTANTIATE_TEST_SUITE_P(
    LevelController, EndsOnce,
    ::testing::Values(
        EndOnceCase{"SprintFinishedThreeTimes", T::Sprint, {End::Finish, End::Finish, End::Finish}, true, 1000, 100, 3},
        EndOnceCase{"CircuitLappedFiveTimes", T::Circuit,
                    {End::Finish, End::Finish, End::Finish, End::Finish, End::Finish}, true, 1000, 100, 3},
        EndOnceCase{"TimeTrialFinishedTwice", T::Timetrial, {End::Finish, End::Finish}, true, 1000, 100, 3},
        EndOnceCase{"TimeTrialFinishedThenTimedOut", T::Timetrial, {End::Finish, End::TimeOver}, true, 1000, 100, 3},
        EndOnceCase{"EliminationWonThenGameOver", T::Elimination, {End::Finish, End::GameOver}, true, 1000, 100, 3},
        EndOnceCase{"EliminatedThenFinished", T::Elimination, {End::GameOver, End::Finish}, false, 1000, 100, 1},
        EndOnceCase{"BossFinishedTwice", T::Boss, {End::Finish, End::Finish}, true, 1000, 100, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceEnd, TimeOverFadesToBlackAndWhiteThenShowsTheResults) {
  Make(T::Timetrial);
  // This race is never started, so the canvas and the controls are made visible by hand; otherwise
  // finding them hidden afterwards would mean nothing.
  f.model->raceCanvas->SetActive(true);
  f.controls->alpha = 1.0f;
  f.level()->OnTimeOver();
  EXPECT_TRUE(f.w.log().Contains("Time's Up!!!"));
  EXPECT_TRUE(On(f.model->loseHeadingTT));
  EXPECT_FALSE(On(f.model->successHeadingTT));
  EXPECT_EQ(f.filterB->lookupTexture, "bw");
  EXPECT_EQ(f.filterA->lookupTexture, "");
  // Half of the two-second fade gives a blend of 0.5. The controls fade faster and are already
  // gone by now, while the results wait for the full blend.
  f.w.Run(1.0f);
  EXPECT_NEAR(f.filterB->blend, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(f.controls->alpha, 0.0f);
  EXPECT_FALSE(ResultsShown());
  f.w.Run(1.02f);
  EXPECT_FLOAT_EQ(f.filterB->blend, 1.0f);
  EXPECT_TRUE(ResultsShown());
  EXPECT_FALSE(On(f.model->raceCanvas));
}

struct MissingCase {
  const char* name;
  // A plain function pointer is enough, because the lambdas in the table capture nothing and get
  // the fixture as their argument.
  void (*remove)(RaceFixture&);
  const char* warning;
};

class TimeOverWithout : public RaceEnd, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(TimeOverWithout, StillReachesTheResults) {
  Make(T::Timetrial);
  GetParam().remove(f);
  f.w.Frames(1);
  f.level()->OnTimeOver();
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, GetParam().warning)) << f.w.log().Dump();
  // A missing piece costs the picture, not the timing: the results stay hidden at 1.9 s and are
  // there at 2.1 s, as with the full fade.
  f.w.Run(1.9f, 0.1f);
  EXPECT_FALSE(ResultsShown());
  f.w.Run(0.2f, 0.1f);
  EXPECT_TRUE(ResultsShown());
}

const char* kNoLut = "Required LUT components or texture not found.";
// The inactive child still exists but counts as missing, so it gives the same warning as a
// destroyed filter or an empty texture name.
INSTANTIATE_TEST_SUITE_P(
    LevelController, TimeOverWithout,
    ::testing::Values(
        MissingCase{"Camera", [](RaceFixture& f) { f.model->raceCamera.reset(); }, "No race camera"},
        MissingCase{"SecondFilter", [](RaceFixture& f) { f.w.engine().Destroy(f.filterB); }, kNoLut},
        MissingCase{"InactiveFilterChild", [](RaceFixture& f) { f.filterB->gameObject()->SetActive(false); }, kNoLut},
        MissingCase{"Texture", [](RaceFixture& f) { f.levelModel()->lutTextureBW.clear(); }, kNoLut},
        MissingCase{"FadeGroupAndTexture",
                    [](RaceFixture& f) {
                      f.w.engine().Destroy(f.controls);
                      f.levelModel()->lutTextureBW.clear();
                    },
                    kNoLut}),
    [](const auto& info) { return info.param.name; });

// Elimination stops the opponents as well, unlike time over, which stops the player alone. The two
// waits of 0.45 s and 0.1 s bracket the half-second mark.
TEST_F(RaceEnd, PlayerEliminatedFreezesEveryoneAndShowsResultsHalfASecondLater) {
  Make(T::Elimination);
  f.StartAndRelease();
  f.level()->GameOver();
  EXPECT_TRUE(f.w.log().Contains("Player Eliminated! Game Over."));
  EXPECT_TRUE(On(f.model->loseHeadingAi));
  EXPECT_FALSE(On(f.model->successHeadingAi));
  EXPECT_FALSE(f.playerController()->engineRunning());
  CarController* ai = LevelController::CarControllerOf(f.opponent(1));
  EXPECT_FALSE(ai->engineRunning());
  EXPECT_FALSE(ai->enabled());
  f.w.Run(0.45f);
  EXPECT_FALSE(ResultsShown());
  f.w.Run(0.1f);
  EXPECT_TRUE(ResultsShown());
  EXPECT_FALSE(On(f.model->raceCanvas));
  EXPECT_FLOAT_EQ(f.w.engine().time().timeScale, 1.0f);
}

TEST_F(RaceEnd, PlayerEliminatedWithoutAFadeGroupStillSeesTheResults) {
  Make(T::Elimination);
  f.w.engine().Destroy(f.controls);
  f.w.Frames(1);
  f.level()->GameOver();
  f.w.Run(0.6f);
  EXPECT_TRUE(ResultsShown());
}

}  // namespace
}  // namespace brim::racetest
