// The race scene driver: car spawn and its fallbacks, level choice, the lobby per race type,
// the loading wait, the controller mode and the buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneFile.h"
#include "platform/vehicle/ControllerSettings.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

namespace fs = std::filesystem;

// A content folder of its own, so the "DefaultCar" resource is there or not as a case needs.
struct ContentDir {
  fs::path dir;
  ContentDir() {
    // The process id keeps parallel test runs apart, and the object's address keeps two folders
    // within one process apart.
    dir = fs::temp_directory_path() / ("brim_race_content_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir / "resources");
  }
  ~ContentDir() {
    // The overload with an error code does not throw for a file system error, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Scene files are cached, so without this a file read from the deleted folder could still turn
    // up in a later case.
    SceneFile::ClearCache();
  }
  // Creates no folders: rel must lie directly in the content folder or in "resources", which the
  // constructor makes.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

// setup runs before the scene is built, so it can change both the stored preferences and the list
// of car templates.
struct CarCase {
  const char* name;
  std::function<void(RaceFixture&)> setup;
  std::string spawned;   // name of the car object
  std::string logged;    // "" = nothing in particular
  // Takes part in the check only when a log text is given.
  LogLevel level = LogLevel::Info;
};

class CarSpawn : public ::testing::TestWithParam<CarCase> {};

TEST_P(CarSpawn, SpawnsTheGuardedCarInactive) {
  const CarCase& c = GetParam();
  RaceFixture f;
  ContentDir content;
  // Points at a folder with no DefaultCar file, so a case without a usable template ends at the
  // empty placeholder and not at a resource from the real content.
  f.w.engine().SetContentDir(content.dir.string());
  c.setup(f);
  f.Build();
  f.driver->InitializeCar();
  ASSERT_NE(f.playerCar(), nullptr);
  EXPECT_EQ(f.playerCar()->name, c.spawned);
  // The placeholder's active state is left open; a real car has to wait inactive until the race
  // rules place it.
  if (c.spawned != "Empty Player Car") {
    EXPECT_FALSE(f.playerCar()->activeSelf());
  }
  if (!c.logged.empty()) {
    EXPECT_TRUE(f.w.log().Contains(c.level, c.logged)) << f.w.log().Dump();
  }
}

const char* kOutOfBounds = "Selected car index out of bounds! Defaulting to first car.";

// The fixture supplies five templates, Car0 to Car4, so 7 and -1 are both out of range and fall
// back to Car0 with a warning, while 3 is used as stored. The kit's own key counts only when
// SelectedCarIndex is absent.
INSTANTIATE_TEST_SUITE_P(
    GamePlayController, CarSpawn,
    ::testing::Values(
        CarCase{"IndexSevenOfFive", [](RaceFixture& f) { f.w.prefs().SetInt("SelectedCarIndex", 7); }, "Car0",
                kOutOfBounds, LogLevel::Warning},
        CarCase{"NegativeIndex", [](RaceFixture& f) { f.w.prefs().SetInt("SelectedCarIndex", -1); }, "Car0",
                kOutOfBounds, LogLevel::Warning},
        CarCase{"StoredIndex", [](RaceFixture& f) { f.w.prefs().SetInt("SelectedCarIndex", 3); }, "Car3", ""},
        CarCase{"BothKeysAbsent", [](RaceFixture&) {}, "Car0", ""},
        CarCase{"KitKeyWhenOursIsAbsent",
                [](RaceFixture& f) { f.w.prefs().SetInt(ControllerSettings::kSelectedVehicleKey, 2); }, "Car2", ""},
        CarCase{"FirstPresentTemplate",
                [](RaceFixture& f) {
                  // Index 0 is in range but its template is null, so the search runs on past index
                  // 1 and takes CarC at index 2.
                  f.cars = {nullptr, nullptr, RaceFixture::Car("CarC", 150)};
                  f.w.prefs().SetInt("SelectedCarIndex", 0);
                },
                "CarC", "Car template at index 0 is missing", LogLevel::Error},
        CarCase{"NoPresentTemplate",
                [](RaceFixture& f) {
                  // The index is valid and the list is not empty, yet every template is null, so
                  // the search finds nothing to spawn.
                  f.cars = {nullptr, nullptr};
                  f.w.prefs().SetInt("SelectedCarIndex", 1);
                },
                "Empty Player Car", "No valid car template found", LogLevel::Error}),
    [](const auto& info) { return info.param.name; });

// The fixture fills an empty car list with defaults, so this case clears it after building.
TEST(GamePlayController, NoTemplatesFallsBackToTheDefaultCarResource) {
  // Runs the same start twice: with the resource the default car appears, without it the empty
  // placeholder does.
  for (bool hasResource : {true, false}) {
    SCOPED_TRACE(hasResource);
    RaceFixture f;
    ContentDir content;
    if (hasResource)
      content.Write("resources/DefaultCar.json", R"({"name": "DefaultCar", "tag": "Player",
        "components": [{"type": "CarController", "isPlayer": true}]})");
    f.w.engine().SetContentDir(content.dir.string());
    f.Build();
    f.model->allCars.clear();
    f.driver->InitializeCar();
    ASSERT_NE(f.playerCar(), nullptr);
    // Logged in both rounds, because the missing templates are noticed before the resource is
    // looked for.
    EXPECT_TRUE(f.w.log().Contains(LogLevel::Error, "No car templates assigned in allCars!"));
    if (hasResource) {
      EXPECT_EQ(f.playerCar()->name, "DefaultCar");
      EXPECT_FALSE(f.playerCar()->activeSelf());
      // The controller comes from the JSON written above, so this shows that the resource was
      // really loaded with its components.
      EXPECT_NE(f.playerController(), nullptr);
      // This path does not apply the controller mode.
      EXPECT_FALSE(f.w.log().Contains("Setting mobile controller to:"));
    } else {
      EXPECT_EQ(f.playerCar()->name, "Empty Player Car");
      EXPECT_TRUE(f.w.log().Contains(LogLevel::Error, "No default car found! Player car will be missing."));
    }
  }
}

TEST(GamePlayController, StartUpLogsTheCarIndexAndTemplateCount) {
  RaceFixture f;
  f.w.prefs().SetInt("level", 0);
  f.Build();
  f.Begin();
  EXPECT_TRUE(f.w.log().Contains("[GamePlayController] allCars array has 5 cars"));
  // No car preference is stored here, so index 0 is the default.
  EXPECT_TRUE(f.w.log().Contains("[GamePlayController] Selected car index: 0"));
}

// type is the stored number. -1 means that the key is not written at all, so -3 is the row that
// covers a negative stored value.
struct ControllerCase {
  int type;
  bool mobile;
  MobileControllerMode mode;
  const char* message;  // "" = none
};

class ControllerType : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(ControllerType, AppliesTheStoredMode) {
  const ControllerCase& c = GetParam();
  RaceFixture f;
  f.Build();
  ControllerSettings& s = f.w.engine().System<ControllerSettings>();
  // Starts from the opposite of the expected value, so the check cannot pass on a setting that was
  // never touched.
  s.SetMobileController(!c.mobile);
  // Joystick differs from the expected mode in every mobile row except type 3, where the log
  // message shows that the mode was applied.
  s.SetMode(MobileControllerMode::Joystick);
  if (c.type != -1) f.w.prefs().SetInt("ControllerType", c.type);  // -1: absent
  f.driver->SetControllerTypeFromPrefs();
  EXPECT_EQ(s.mobileController, c.mobile);
  // With type 4 the mobile controller is switched off and the mode no longer matters, so it is not
  // compared.
  if (c.mobile) {
    EXPECT_EQ(s.mode, c.mode);
  }
  if (*c.message) {
    EXPECT_TRUE(f.w.log().Contains(LogLevel::Info, c.message));
  } else {
    EXPECT_FALSE(f.w.log().Contains("controller to:"));
    EXPECT_FALSE(f.w.log().Contains("defaulting to:"));
  }
}

// Types 0 to 3 each pick a mode and 4 turns the mobile controls off without a message. Anything
// else, such as 9 or -3, falls back to TouchScreen and says so in the log.
INSTANTIATE_TEST_SUITE_P(
    GamePlayController, ControllerType,
    ::testing::Values(
        ControllerCase{-1, true, MobileControllerMode::TouchScreen, "Setting mobile controller to: TouchScreen"},
        ControllerCase{0, true, MobileControllerMode::TouchScreen, "Setting mobile controller to: TouchScreen"},
        ControllerCase{1, true, MobileControllerMode::Gyro, "Setting mobile controller to: Gyro"},
        ControllerCase{2, true, MobileControllerMode::SteeringWheel, "Setting mobile controller to: SteeringWheel"},
        ControllerCase{3, true, MobileControllerMode::Joystick, "Setting mobile controller to: Joystick"},
        ControllerCase{4, false, MobileControllerMode::TouchScreen, ""},
        ControllerCase{9, true, MobileControllerMode::TouchScreen, "Invalid controller type, defaulting to: TouchScreen"},
        ControllerCase{-3, true, MobileControllerMode::TouchScreen,
                       "Invalid controller type, defaulting to: TouchScreen"}));

TEST(GamePlayController, ResetControllerSettingsReappliesTheSetting) {
  RaceFixture f;
  f.Build();
  f.w.prefs().SetInt("ControllerType", 2);
  // Called by its name, as a button would be, so the string has to follow any rename of the
  // method.
  ASSERT_TRUE(InvokeMethod(f.driver, "ResetControllerSettings", {}));
  EXPECT_EQ(f.w.engine().System<ControllerSettings>().mode, MobileControllerMode::SteeringWheel);
}

// --- lobby ---

struct LobbyCase {
  const char* name;
  LevelModel::LevelType type;
  const char* difficulty;  // "" = absent
  float minutes;
  // Exactly one of the two sections is expected in each row of the table: the time-trial one for
  // Timetrial, the opponents' one for the other types.
  bool aiSection, ttSection;
  std::string timeText;  // time-trial lobby
};

class Lobby : public ::testing::TestWithParam<LobbyCase> {};

TEST_P(Lobby, ShowsTheDetailsOfTheRaceType) {
  const LobbyCase& c = GetParam();
  RaceFixture f;
  LevelSpec spec;
  spec.type = c.type;
  spec.modelFields = {{"cash", 1200}, {"tokens", 7}, {"totalLaps", 2}, {"weather", "Rain"}, {"timeTrialTimer", c.minutes}};
  PrefabRef level = RaceFixture::Level(spec);
  // The same level fills both places because race 0 skips the lobby; the lobby can be seen from
  // race 1 onwards.
  f.levels = {level, level};
  f.mapNames = {"Harbor", "Canal"};
  if (*c.difficulty) f.w.prefs().SetString("DifficultyLevel", c.difficulty);
  f.w.prefs().SetInt("level", 1);
  f.Build();
  f.Begin();
  GamePlayModel& m = *f.model;

  EXPECT_TRUE(m.raceLobbyUI->activeSelf());
  // The race canvas and camera stay off for as long as the lobby covers the screen.
  EXPECT_FALSE(m.raceCanvas->activeSelf());
  EXPECT_FALSE(m.raceCamera->activeSelf());
  EXPECT_EQ(f.Txt(m.mapNameTxt), "Canal");
  EXPECT_EQ(m.raceLobbyUIAI->activeSelf(), c.aiSection);
  EXPECT_EQ(m.raceLobbyUITT->activeSelf(), c.ttSection);
  if (c.aiSection) {
    EXPECT_EQ(f.Txt(m.aiPlayerNameTxts[0]), "Ace");
    // A boss race is a duel: only the boss's row.
    EXPECT_EQ(f.Txt(m.aiPlayerNameTxts[1]), c.type == LevelModel::LevelType::Boss ? "" : "Blaze");
    EXPECT_EQ(f.Txt(m.aiPlayerVehicleTxts[1]), c.type == LevelModel::LevelType::Boss ? "" : "Viper");
    EXPECT_EQ(f.Txt(m.aiPlayerPoints[0]), "1200");
    EXPECT_EQ(f.Txt(m.cashText), "1200");
    EXPECT_EQ(f.Txt(m.tokenText), "7");
    EXPECT_EQ(f.Txt(m.lapText), "2");
    EXPECT_EQ(f.Txt(m.weatherText), "Rain");
  } else {
    // The fields of the hidden section must stay empty, which shows that only the matching section
    // is filled in.
    EXPECT_EQ(f.Txt(m.cashText), "");
  }
  if (c.ttSection) {
    EXPECT_EQ(f.Txt(m.timeTextTT), c.timeText);
    // The purse a win pays at the difficulty set.
    const std::string d = c.difficulty;
    // Hard pays 1.4 times the purse and Easy 0.8 times: 1200 becomes 1680 or 960. Tokens are
    // rounded to the nearest whole number, so 7 becomes 9.8 and shows 10, or 5.6 and shows 6.
    EXPECT_EQ(f.Txt(m.cashTextTT), d == "Hard" ? "1680" : d == "Easy" ? "960" : "1200");
    EXPECT_EQ(f.Txt(m.tokenTextTT), d == "Hard" ? "10" : d == "Easy" ? "6" : "7");
    EXPECT_EQ(f.Txt(m.weatherTextTT), "Rain");
  } else {
    EXPECT_EQ(f.Txt(m.timeTextTT), "");
  }
  // The camera already follows the player's car.
  EXPECT_EQ(f.camera->targetCar(), f.playerController());
  EXPECT_TRUE(f.dialogue->enabled());
}

using T = LevelModel::LevelType;
// The trial times use the same factors as the race clock: 60 s gives 42 on Hard and 78 on Easy. A
// quarter of a minute on Hard is 15 x 0.7 = 10.5 s, which shows as 10 because a half goes to the
// even neighbour; rounding up would show 11.
INSTANTIATE_TEST_SUITE_P(
    GamePlayController, Lobby,
    ::testing::Values(LobbyCase{"Sprint", T::Sprint, "", 1, true, false, ""},
                      LobbyCase{"Circuit", T::Circuit, "", 1, true, false, ""},
                      LobbyCase{"Elimination", T::Elimination, "", 1, true, false, ""},
                      LobbyCase{"TimeTrialMedium", T::Timetrial, "Medium", 1, false, true, "60 Sec"},
                      LobbyCase{"TimeTrialHard", T::Timetrial, "Hard", 1, false, true, "42 Sec"},
                      LobbyCase{"TimeTrialEasy", T::Timetrial, "Easy", 1, false, true, "78 Sec"},
                      LobbyCase{"TimeTrialHalfRoundsToEven", T::Timetrial, "Hard", 0.25f, false, true, "10 Sec"},
                      LobbyCase{"DragRace", T::DragRace, "", 1, true, false, ""},
                      LobbyCase{"Boss", T::Boss, "", 1, true, false, ""},
                      LobbyCase{"DriftChallenge", T::DriftChallenge, "", 1, true, false, ""},
                      LobbyCase{"HighwayChase", T::HighwayChase, "", 1, true, false, ""},
                      LobbyCase{"CheckpointRush", T::CheckpointRush, "", 1, true, false, ""}),
    [](const auto& info) { return info.param.name; });

TEST(GamePlayController, OneOpponentRaceHidesTheExtraRows) {
  RaceFixture f;
  LevelSpec spec;
  spec.modelFields = {{"isonlyOneAiCar", true}};
  f.levels = {RaceFixture::Level(spec), RaceFixture::Level(spec)};
  // Race 1 again, as race 0 would go past the lobby.
  f.w.prefs().SetInt("level", 1);
  f.Build();
  f.Begin();
  const auto& lobbyRows = f.model->aiPlayerLobbyDetailObj;
  const auto& resultRows = f.model->aiPlayerLobbyResultDetailObj;
  EXPECT_TRUE(lobbyRows[0]->activeSelf());
  EXPECT_FALSE(lobbyRows[1]->activeSelf());
  EXPECT_FALSE(lobbyRows[2]->activeSelf());
  // The result table keeps two rows where the lobby keeps one; everything from the third row on is
  // hidden.
  EXPECT_TRUE(resultRows[0]->activeSelf());
  EXPECT_TRUE(resultRows[1]->activeSelf());
  for (size_t k = 2; k < resultRows.size(); ++k) EXPECT_FALSE(resultRows[k]->activeSelf()) << k;
}

// Checks the layout function alone, without a scene, for fields of 0 to 8 rows. Rows may shrink to
// fit, but no further than 36, and must keep their gap and stay above the figures.
TEST(LobbyRows, AnyFieldFitsBetweenTheHeaderAndTheFigures) {
  using G = GamePlayController;
  EXPECT_TRUE(G::LobbyRowSlots(0).empty());
  for (size_t n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const auto slots = G::LobbyRowSlots(n);
    ASSERT_EQ(slots.size(), n);
    EXPECT_FLOAT_EQ(slots[0].y, G::kLobbyListTop);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_LE(slots[i].height, G::kLobbyRowHeight);
      EXPECT_GE(slots[i].height, 36.0f) << "still a readable row";
      EXPECT_LE(slots[i].y + slots[i].height, G::kLobbyListBottom) << "clear of the figures below";
      // The small tolerance absorbs rounding when the positions are added up. The last row has no
      // successor and is covered by the bottom limit above.
      if (i + 1 < n) EXPECT_LE(slots[i].y + slots[i].height + G::kLobbyRowGap, slots[i + 1].y + 1e-3f);
    }
  }
  EXPECT_FLOAT_EQ(G::LobbyRowSlots(3)[0].height, G::kLobbyRowHeight) << "a small field keeps full rows";
}

TEST(GamePlayController, LobbyWithoutLevelShowsOnlyTheMapName) {
  RaceFixture f;
  f.Build();
  // Set by hand because no level is loaded in this test, and the map name is looked up by this
  // index.
  f.model->levelIndex = 0;
  // Called directly, without InitializeLevel, so the lobby has to cope with there being no
  // LevelController.
  f.driver->ShowRaceLooby();
  EXPECT_EQ(LevelController::Instance, nullptr);
  EXPECT_TRUE(f.model->raceLobbyUI->activeSelf());
  EXPECT_EQ(f.Txt(f.model->mapNameTxt), "Map 0");
  EXPECT_FALSE(f.model->raceLobbyUIAI->activeSelf());
  EXPECT_FALSE(f.model->raceLobbyUITT->activeSelf());
}

// --- level choice ---

TEST(GamePlayController, RaceIndexPastTheLastRacePlaysTheLastOne) {
  RaceFixture f;
  LevelSpec sprint, trial;
  trial.type = T::Timetrial;
  // The two races differ in type, so the type of the loaded level shows which one was chosen.
  f.levels = {RaceFixture::Level(sprint, "test/a.json"), RaceFixture::Level(trial, "test/b.json")};
  f.mapNames = {"Harbor", "Canal"};
  // Of two races, index 5 is brought back to the last valid one, 2 - 1 = 1.
  f.w.prefs().SetInt("level", 5);
  f.Build();
  f.Begin();
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "Race index 5 is outside the 2 authored races; playing race 1"));
  EXPECT_EQ(f.model->levelIndex, 1);
  ASSERT_NE(f.levelModel(), nullptr);
  EXPECT_EQ(f.levelModel()->leveltype, T::Timetrial);
  EXPECT_EQ(f.Txt(f.model->mapNameTxt), "Canal");
  EXPECT_TRUE(f.model->raceLobbyUI->activeSelf());
  EXPECT_EQ(f.w.prefs().GetInt("level", -1), 1);  // the career advance reads the race played
}

// Story progress ends at the played race plus 2: stored level 10 plays race 2 of 0 to 2 and gives
// 4, and -1 plays race 0 and gives 2. Counting from the stored 10 would jump to 12.
TEST(GamePlayController, OutOfListRaceAdvancesTheCareerFromTheRacePlayed) {
  struct Case {
    int level, played, storyAfter;
  };
  for (const Case c : {Case{10, 2, 4}, Case{-1, 0, 2}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    RaceFixture f;
    PrefabRef l = RaceFixture::Level({});
    f.levels = {l, l, l};
    f.w.prefs().SetInt("level", c.level);
    f.w.prefs().SetInt("storyProgress", 1);
    f.Build();
    f.Begin();
    EXPECT_EQ(f.model->levelIndex, c.played);
    // The race rules have not run yet, so the test hands over the player's car itself before it
    // completes the level.
    f.levelModel()->playerObj = f.playerCar();
    f.level()->LevelComplete();  // no standings: counts as a win
    EXPECT_EQ(f.w.prefs().GetInt("storyProgress", -1), c.storyAfter);
  }
}

TEST(GamePlayController, MissingMapNameShowsTheLastOne) {
  RaceFixture f;
  PrefabRef l = RaceFixture::Level({});
  f.levels = {l, l, l};
  // One name fewer than there are races: race 2 is still the one played, and only its label falls
  // back to the last name.
  f.mapNames = {"Harbor", "Canal"};
  f.w.prefs().SetInt("level", 2);
  f.Build();
  f.Begin();
  EXPECT_EQ(f.Txt(f.model->mapNameTxt), "Canal");
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "No map name for race 2"));
}

TEST(GamePlayController, ChapterWithoutLevelsLoadsNothing) {
  RaceFixture f;
  f.Build();
  // Two different gaps: chapter 6 has no list at all, while chapter 2 has a list with nothing in
  // it. Each has its own warning, and neither may leave a LevelController behind.
  f.driver->InitializeLevel(6);
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "Chapter 6 has no level list"));
  f.driver->InitializeLevel(2);
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "Chapter 2 has no level templates"));
  EXPECT_EQ(LevelController::Instance, nullptr);
}

// --- loading wait ---

TEST(GamePlayController, TutorialRaceSkipsTheLobbyAndWaitsATenthOfASecond) {
  RaceFixture f;
  f.w.prefs().SetInt("level", 0);
  f.Build();
  f.Begin();
  GamePlayModel& m = *f.model;
  EXPECT_FALSE(m.raceLobbyUI->activeSelf());
  EXPECT_FALSE(f.dialogue->enabled());
  EXPECT_TRUE(m.raceCanvas->activeSelf());
  EXPECT_TRUE(m.raceCamera->activeSelf());  // the race view replaces the lobby at once
  EXPECT_EQ(f.Txt(m.loadingText), "");  // no percentage for race 0
  const double started = f.w.engine().time().time;
  // The last log line of the difficulty step serves as the sign that the race rules have started.
  const char* rulesStarted = "Completed applying difficulty settings to all AI cars";
  ASSERT_TRUE(f.w.engine().RunUntil([&] { return f.w.log().Contains(rulesStarted); }, 1.0f));
  // The wait ends on a frame boundary, so it may be off by one frame at 60 frames per second.
  EXPECT_NEAR(f.w.engine().time().time - started, 0.1, 1.0 / 60.0 + 1e-6);
  // The race rules took over: the car stands on the spawn point.
  EXPECT_TRUE(f.playerCar()->activeSelf());
  EXPECT_FLOAT_EQ(f.playerCar()->transform().position().x, 5.0f);
  EXPECT_FALSE(m.raceLobbyUI->activeSelf());
}

TEST(GamePlayController, OtherRacesCountOneToOneHundredPercentInTheLobby) {
  RaceFixture f;
  PrefabRef l = RaceFixture::Level({});
  f.levels = {l, l};
  f.w.prefs().SetInt("level", 1);
  f.Build();
  f.Begin();
  GamePlayModel& m = *f.model;
  EXPECT_TRUE(f.dialogue->enabled());
  // In a race other than 0, loading waits for this press; the dialogue is on screen until then.
  f.PressStart();
  std::vector<std::string> seen;
  // The limit of 200 entries ends the loop if the text keeps changing and the lobby never closes.
  while (m.raceLobbyUI->activeSelf() && seen.size() < 200) {
    // Stores a text only when it differs from the last one, so the list shows the steps of the
    // counter no matter how many frames each step lasts.
    if (seen.empty() || seen.back() != f.Txt(m.loadingText)) seen.push_back(f.Txt(m.loadingText));
    EXPECT_FALSE(m.raceCamera->activeSelf());
    f.w.Frames(1);
  }
  // One entry for each percentage from 1 to 100: no step is skipped, and the first text seen is
  // already "1%".
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], std::to_string(i + 1) + "%");
  EXPECT_EQ(m.loadingTimeCounter, 100);
  EXPECT_TRUE(m.raceCanvas->activeSelf());
  // The camera replaces the lobby in the same frame; 0.2 s later the race rules start.
  EXPECT_TRUE(m.raceCamera->activeSelf());
  const char* rulesStarted = "Completed applying difficulty settings to all AI cars";
  // Checked before the extra 0.2 s, so the rules cannot have started in the same frame in which
  // the lobby closed.
  EXPECT_FALSE(f.w.log().Contains(rulesStarted));
  f.w.Run(0.2f);
  EXPECT_TRUE(f.w.log().Contains(rulesStarted));
  EXPECT_TRUE(f.playerCar()->activeSelf());
}

// No frame between the lobby and the race is drawn without the race camera, or from a
// camera that has not yet found the car on its spawn point.
TEST(GamePlayController, FirstFrameAfterTheLobbyShowsTheCarCameraInPlace) {
  // Race 0 goes straight to the race and race 1 comes through the lobby, so both ways into the
  // race view are covered.
  for (int race : {0, 1}) {
    SCOPED_TRACE("race " + std::to_string(race));
    RaceFixture f;
    PrefabRef l = RaceFixture::Level({});
    f.levels = {l, l};
    f.w.prefs().SetInt("level", race);
    f.Build();
    f.Begin();
    GamePlayModel& m = *f.model;
    if (race != 0) f.PressStart();
    // Stops at the end of the first frame without the lobby, before another frame could move the
    // camera into place.
    ASSERT_TRUE(f.w.engine().RunUntil([&] { return !m.raceLobbyUI->activeSelf(); }, 5.0f));
    // The state the renderer sees at the end of the frame the lobby went.
    EXPECT_TRUE(m.raceCamera->activeSelf());
    const glm::vec3 car = f.playerCar()->transform().position();
    EXPECT_FLOAT_EQ(car.x, 5.0f);  // already on the spawn point
    EXPECT_FLOAT_EQ(car.z, 10.0f);
    const glm::vec3 eye = m.raceCamera->transform().position();
    // The camera sits distance behind and height above the car, so its straight-line distance is
    // the hypotenuse of the two. The half unit leaves room for small offsets.
    EXPECT_NEAR(glm::length(eye - car), glm::length(glm::vec2(f.camera->distance, f.camera->height)), 0.5f);
    // A positive product means that the car lies ahead of the camera in the car's own driving
    // direction; from in front of the car it would be negative.
    EXPECT_GT(glm::dot(car - eye, f.playerCar()->transform().forward()), 0.0f) << "behind the car, looking at it";
  }
}

TEST(GamePlayController, SecondStartPressDoesNotStartTheRaceTwice) {
  RaceFixture f;
  PrefabRef l = RaceFixture::Level({});
  f.levels = {l, l};
  f.w.prefs().SetInt("level", 1);
  f.Build();
  f.Begin();
  // The first press goes straight to the button's method, and the second follows ten frames later,
  // while the count is still running.
  ASSERT_TRUE(InvokeMethod(f.driver, "StartBtn", {}));
  f.w.Frames(10);
  f.PressStart();
  // Runs on into the countdown, long enough for a second loading count to show its effects.
  ASSERT_TRUE(f.RunUntilCounter("3", 5.0f));
  EXPECT_EQ(f.model->loadingTimeCounter, 100);
  // A second loading run would apply the difficulty again and log this line twice.
  EXPECT_EQ(f.w.log().Count("Completed applying difficulty settings to all AI cars"), 1);
}

TEST(GamePlayController, HomeButtonLoadsTheMenu) {
  RaceFixture f;
  // The menu is registered under build index 1, the index the button is expected to load.
  f.w.engine().RegisterScene({1, "UI", "", [](Scene& s) { s.CreateObject("Menu"); }});
  f.Build();
  ASSERT_TRUE(InvokeMethod(f.driver, "HomeBtn", {}));
  // The press only requests the load; the scene changes during the next frame, and the old driver
  // goes with the old scene.
  EXPECT_TRUE(f.w.engine().sceneLoadPending());
  f.w.Frames(1);
  EXPECT_EQ(f.w.engine().activeScene().buildIndex(), 1);
  EXPECT_EQ(GamePlayController::Instance, nullptr);
}

TEST(GamePlayController, TimeTrailTextShowsTheClock) {
  RaceFixture f;
  f.Build();
  // The clock starts hidden, so the check after the call proves that the call showed it.
  EXPECT_FALSE(f.model->timeTrailTimerText->activeSelf());
  f.driver->TimeTrailText();
  EXPECT_TRUE(f.model->timeTrailTimerText->activeSelf());
}

TEST(GamePlayController, InstanceFollowsTheLiveScene) {
  {
    // The inner scope ends the fixture's life before the last two checks. Both Instance pointers
    // must be cleared by then, or the next test would start with a pointer to a destroyed object.
    RaceFixture f;
    f.Build();
    EXPECT_EQ(GamePlayController::Instance, f.driver);
  }
  EXPECT_EQ(GamePlayController::Instance, nullptr);
  EXPECT_EQ(LevelController::Instance, nullptr);
}

}  // namespace
}  // namespace brim::racetest
