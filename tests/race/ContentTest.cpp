// The shipped race content: every file validates, the race scene opens each race of
// chapter 1 with its lobby, the car templates follow the catalogue, the level templates'
// lobby rows follow their opponents, and two races driven by the autopilot reach a win.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ContentCheck.h"
#include "app/RaceRun.h"
#include "garage/CarCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LapSystem.h"
#include "race/LevelBuilder.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/VehiclePosition.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using LevelType = LevelModel::LevelType;

// Runs on the real content with first-run preferences. Components and scenes are registered before
// anything is loaded, since the content files name component types by string. Tests change only
// the chapter and race preferences on top of that.
class ContentTest : public ::testing::Test {
 protected:
  TestWorld w;
  void SetUp() override {
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    setInititialValue(w.prefs());
  }
  // Opens the race scene on race `race` and runs its first frame.
  GamePlayModel* OpenRace(int race) {
    // The preference must be set before the load, because the scene picks its race from it. The 2
    // below is the number of the race scene, not of a race.
    w.prefs().SetInt(PrefKeys::PrefLevel, race);
    if (!w.engine().LoadSceneNow(2)) return nullptr;
    w.Frames(1);
    // Null when the scene has no controller, so callers assert on the result. The model belongs to
    // the scene just opened and has to be fetched again after each load.
    return GamePlayController::Instance ? GamePlayController::Instance->gamePlayModel.get() : nullptr;
  }
  // A failed load is recorded with its first error but does not end the test: the null result
  // comes back, and callers must assert on it before reading the document.
  PrefabRef Load(const std::string& path) {
    std::vector<LoadError> errors;
    PrefabRef p = SceneFile::LoadPrefab(w.engine().contentDir(), path, &errors);
    EXPECT_TRUE(p) << path << (errors.empty() ? "" : ": " + errors.front().message());
    return p;
  }
  // A label that is not wired up reads as "<no text>", so the comparison fails with a clear
  // message instead of following a null reference.
  static std::string Shown(const Ref<Text>& t) { return t ? t->plainText() : "<no text>"; }
};

TEST_F(ContentTest, EveryShippedFileValidates) {
  int files = 0;
  std::vector<LoadError> errors = CheckContent(w.engine(), false, &files);
  // Errors are joined into one message, so a single run names each broken file and not just the
  // first.
  std::string all;
  for (const LoadError& e : errors) all += e.message() + "\n";
  EXPECT_TRUE(errors.empty()) << all;
  // An empty error list would also come from a check that found no files. The floor is 1 + 10 + 10
  // + 1 = 22, and it is a minimum so that added content does not break the test.
  EXPECT_GE(files, 22) << "the race scene, ten levels, ten cars and the default car at least";
}

struct RaceCase {
  int race;
  LevelType type;
  const char* map;
};

// The race number is at once the value of the level preference within chapter 1 and the number in
// the level's file name, race0.json to race9.json, so it must follow the order of the files.
const RaceCase kRaces[] = {
    {0, LevelType::Sprint, "Harbor Sprint"},
    {1, LevelType::Timetrial, "Canal Time Trial"},
    {2, LevelType::Circuit, "Neon District Circuit"},
    {3, LevelType::Elimination, "Warehouse Elimination"},
    {4, LevelType::Boss, "Docklands Duel"},
    {5, LevelType::DriftChallenge, "Rooftop Parking Drift"},
    {6, LevelType::DragRace, "Airport Runway Drag"},
    {7, LevelType::HighwayChase, "Ring Road Chase"},
    {8, LevelType::CheckpointRush, "Backstreet Checkpoint Rush"},
    {9, LevelType::Boss, "Midnight Crown"},
};

TEST_F(ContentTest, RaceSceneOpensEveryRaceWithItsLobby) {
  for (const RaceCase& c : kRaces) {
    SCOPED_TRACE("race " + std::to_string(c.race));
    GamePlayModel* m = OpenRace(c.race);
    ASSERT_TRUE(m);
    ASSERT_TRUE(LevelController::Instance);
    LevelModel* level = LevelController::Instance->levelModel.get();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->leveltype, c.type);
    ASSERT_TRUE(level->racecouter) << "countdown label of the scene";
    EXPECT_EQ(Shown(m->mapNameTxt), c.map);
    ASSERT_TRUE(m->CurrentPlayerCar);
    // Car objects are named driver, " + ", car. CarPart and DriverPart take such names apart in
    // the tests below.
    EXPECT_EQ(m->CurrentPlayerCar->name, "Player + Alley Cat") << "the first-run car";

    // The tutorial race goes straight to the loading wait; every other race waits in the lobby.
    EXPECT_EQ(m->raceLobbyUI->activeSelf(), c.race != 0);
    // Race 0 never shows its lobby here, so its rows and labels are not compared.
    if (c.race == 0) continue;
    // A time trial is driven alone and has a lobby panel of its own; the other kinds share the
    // panel with opponent rows.
    const bool opponents = c.type != LevelType::Timetrial;
    EXPECT_EQ(m->raceLobbyUIAI->activeSelf(), opponents);
    EXPECT_EQ(m->raceLobbyUITT->activeSelf(), c.type == LevelType::Timetrial);
    if (opponents) {
      for (size_t k = 0; k < level->aiName.size(); ++k) {
        EXPECT_EQ(Shown(m->aiPlayerNameTxts[k]), level->aiName[k]);
        EXPECT_EQ(Shown(m->aiPlayerVehicleTxts[k]), level->aiVehicleName[k]);
      }
      EXPECT_EQ(Shown(m->lapText), std::to_string(level->totalLaps));
      EXPECT_EQ(Shown(m->cashText), std::to_string(level->cash));
      EXPECT_EQ(Shown(m->weatherText), level->weather);
    }
    if (c.type == LevelType::Timetrial) {
      // The timer is held in minutes and shown in whole seconds, with any fraction cut off: 1.5
      // gives "90 Sec".
      EXPECT_EQ(Shown(m->timeTextTT), std::to_string(static_cast<int>(level->timeTrialTimer * 60.0f)) + " Sec");
    }
  }
}

TEST_F(ContentTest, CarTemplatesFollowTheCatalogue) {
  GamePlayModel* m = OpenRace(1);
  ASSERT_TRUE(m);
  const CarCatalogue& cat = CarCatalogue::Shared(w.engine());
  ASSERT_EQ(cat.size(), 10);
  ASSERT_EQ(m->allCars.size(), 10u);
  // The same ids in the same order let index i below stand for one car in both the catalogue and
  // the scene's list.
  EXPECT_EQ(m->cardataIds, cat.carIds());
  for (int i = 0; i < cat.size(); ++i) {
    const CarCatalogue::Car& entry = *cat.At(i);
    SCOPED_TRACE(entry.id);
    ASSERT_TRUE(m->allCars[i]);
    EXPECT_EQ(m->allCars[i]->path, "prefabs/cars/" + entry.id + ".json");
    // Cars are placed far below the track and 10 m apart, from y = -500 down to -590, so that they
    // touch neither the scene nor each other. The default car follows at -700.
    GameObject* car = w.engine().Instantiate(m->allCars[i], glm::vec3(0.0f, -500.0f - 10.0f * i, 0.0f));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->tag, "Player");
    EXPECT_EQ(GamePlayController::CarPart(car->name), entry.displayName);
    auto* cc = car->GetComponent<CarController>();
    ASSERT_TRUE(cc);
    EXPECT_TRUE(cc->isPlayer);
    EXPECT_FLOAT_EQ(cc->mass, entry.physics.massKg);
    EXPECT_FLOAT_EQ(cc->motorForce, entry.physics.engineForce);
    EXPECT_FLOAT_EQ(cc->brakeForce, entry.physics.brakeForce);
    EXPECT_FLOAT_EQ(cc->grip, entry.physics.grip);
    const CarData& data = *entry.data;
    // The template carries the speed of a car without upgrades: the first level's value plus the
    // first level's minimum addition.
    EXPECT_FLOAT_EQ(cc->maxSpeed, data.topSpeed.valuesPerLevel[0] + data.topSpeed.minValuesPerLevelToAdd[0]);
    GameObject* body = car->Find("Body");
    ASSERT_TRUE(body && body->GetComponent<MeshRenderer>());
    EXPECT_EQ(body->GetComponent<MeshRenderer>()->material.color, entry.bodyColor);
    ASSERT_TRUE(car->GetComponent<VehiclePosition>());
    EXPECT_EQ(car->GetComponent<VehiclePosition>()->carType, VehiclePosition::CarType::Player);
    EXPECT_TRUE(car->GetComponent<LapSystem>());
    ASSERT_TRUE(car->GetComponent<AIDriver>());
    EXPECT_FALSE(car->GetComponent<AIDriver>()->enabled()) << "only the autopilot drives the player's car";
  }

  // The default car is loaded by resource name and has no catalogue entry, so only the parts a
  // player's car needs are checked, not its figures.
  PrefabRef fallback = w.engine().LoadResource("DefaultCar");
  ASSERT_TRUE(fallback);
  GameObject* plain = w.engine().Instantiate(fallback, glm::vec3(0.0f, -700.0f, 0.0f));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->tag, "Player");
  ASSERT_TRUE(plain->GetComponent<CarController>());
  EXPECT_TRUE(plain->GetComponent<CarController>()->isPlayer);
  EXPECT_TRUE(plain->GetComponent<VehiclePosition>() && plain->GetComponent<LapSystem>());
}

// The lobby rows are authored beside the opponents; they must tell the same story.
TEST_F(ContentTest, LevelTemplatesAgreeWithTheirOpponents) {
  // Starting from 0 means that the first race must already pay something.
  int previousCash = 0, previousTokens = 0;
  for (const RaceCase& c : kRaces) {
    SCOPED_TRACE("race " + std::to_string(c.race));
    PrefabRef p = Load("prefabs/levels/race" + std::to_string(c.race) + ".json");
    ASSERT_TRUE(p);
    // Reads the raw file, not built objects, so a key that was left out has to be given its
    // default here, as the value() calls below do.
    const auto& comps = p->doc["components"];
    ASSERT_GE(comps.size(), 4u);
    // Order in the file matters: the builder comes first and the level model second, and the reads
    // below rely on those positions.
    EXPECT_EQ(comps[0]["type"], "LevelBuilder") << "builds the world before the others wake";
    // A file may leave the key out, which counts as no opponents; the time trial must come out
    // empty.
    const auto& opponents = comps[0].value("opponents", nlohmann::json::array());
    const auto& model = comps[1];
    ASSERT_EQ(model["type"], "LevelModel");
    const auto names = model.value("aiName", std::vector<std::string>{});
    const auto cars = model.value("aiVehicleName", std::vector<std::string>{});
    const auto points = model.value("aiPoints", std::vector<std::string>{});
    // The three lists run parallel to the opponents, one entry per car. The sizes are asserted
    // first because the loop below indexes names and cars by opponent.
    ASSERT_EQ(names.size(), opponents.size());
    ASSERT_EQ(cars.size(), opponents.size());
    ASSERT_EQ(points.size(), opponents.size());
    for (size_t i = 0; i < opponents.size(); ++i) {
      const std::string name = opponents[i]["name"];
      EXPECT_EQ(GamePlayController::DriverPart(name), names[i]);
      EXPECT_EQ(GamePlayController::CarPart(name), cars[i]);
    }
    // Together with the minimum of five cars below, a race with opponents has either 4 or 5 of
    // them, so isonlyOneAiCar has to be false in these files.
    EXPECT_LE(opponents.size(), 5u) << "lobby rows";
    EXPECT_EQ(model.value("isonlyOneAiCar", false), opponents.size() == 1);
    EXPECT_EQ(opponents.empty(), c.type == LevelType::Timetrial);
    // The top three win: with fewer than five cars, last place would still count as a win.
    if (!opponents.empty()) {
      EXPECT_GE(opponents.size() + 1, 5u) << "cars in the race";
    }
    if (c.type == LevelType::Boss) {
      EXPECT_EQ(names.front(), "Reaper") << "the boss races put Reaper among his crew";
    }
    const int laps = model.value("totalLaps", 3);
    if (c.type == LevelType::Circuit) {
      EXPECT_GE(laps, 2);
      EXPECT_LE(laps, 3);
    }
    // Rewards rise along the chapter.
    const int cash = model.value("cash", 1), tokens = model.value("tokens", 1);
    // The comparison is strict. A file without a purse reads as 1, which could pass only for the
    // first race; a later one would not exceed its predecessor.
    EXPECT_GT(cash, previousCash);
    EXPECT_GT(tokens, previousTokens);
    previousCash = cash;
    previousTokens = tokens;
  }
}

// The career after chapter 1: four chapters of ten races, each race on a track of its own,
// each chapter in its own setting, a mix of kinds ending in a boss, faster opponents and
// bigger purses from chapter to chapter.
TEST_F(ContentTest, LaterChaptersRaceNewTracksInTheirOwnSettings) {
  PrefabRef scene = Load("scenes/race.json");
  ASSERT_TRUE(scene);
  nlohmann::json model;
  // Finds the GamePlayModel among the components of the scene file, wherever its object stands in
  // the list; objects without components are passed over.
  for (const auto& o : scene->doc["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "GamePlayModel") model = c;
  ASSERT_TRUE(model.is_object());
  ASSERT_EQ(model["MapNames"].size(), 50u) << "a map name per race of the career";
  // These sets live across the chapter loop, so a track or a setting used again in a later chapter
  // is caught; the sets inside the loop start empty for each chapter.
  std::set<std::string> tracks, settings;
  double previousSpeed = 0.0;
  // One purse per position in a chapter: race 3 of chapter 2 is compared with race 3 of chapter 1,
  // not with the race driven just before it.
  std::vector<int> previousCash(10, 0);
  for (int chapter = 1; chapter <= 5; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    const auto& list = model["chapter" + std::to_string(chapter) + "Levels"];
    ASSERT_EQ(list.size(), 10u);
    std::set<std::string> kinds, chapterSettings;
    double speedSum = 0.0;
    int speedCount = 0;
    for (int race = 0; race < 10; ++race) {
      SCOPED_TRACE("race " + std::to_string(race + 1));
      PrefabRef p = Load(list[static_cast<size_t>(race)]["prefab"].get<std::string>());
      ASSERT_TRUE(p);
      const auto& builder = p->doc["components"][0];
      const auto& level = p->doc["components"][1];
      const std::string track = builder["track"];
      // The second member of insert's result is false when the track is already in the set.
      EXPECT_TRUE(tracks.insert(track).second) << track << " is raced twice";
      EXPECT_EQ(level["chapter"], "Chapter" + std::to_string(chapter));
      kinds.insert(level["leveltype"].get<std::string>());
      if (race == 9) {
        EXPECT_EQ(level["leveltype"], "Boss") << "a chapter ends with its boss";
      }
      for (const auto& o : builder.value("opponents", nlohmann::json::array())) {
        speedSum += o["topSpeed"].get<double>();
        ++speedCount;
      }
      const int cash = level["cash"];
      EXPECT_GT(cash, previousCash[static_cast<size_t>(race)]) << "purses grow from chapter to chapter";
      previousCash[static_cast<size_t>(race)] = cash;
      // Chapter 1 is left out of the check on settings; its tracks are still checked for repeats
      // above.
      if (chapter > 1) {
        PrefabRef t = Load(track);
        ASSERT_TRUE(t);
        chapterSettings.insert(t->doc.value("setting", ""));
      }
    }
    EXPECT_GE(kinds.size(), 7u) << "a mix of the race kinds";
    // The mean is taken over opponents, not races, so a race without opponents does not pull it
    // down. The floor of 1 avoids dividing by zero when a chapter lists none.
    const double meanSpeed = speedSum / std::max(speedCount, 1);
    // Each chapter's mean must beat the one before by more than 5; for chapter 1 that is measured
    // from 0.
    EXPECT_GT(meanSpeed, previousSpeed + 5.0) << "opponents get faster";
    previousSpeed = meanSpeed;
    if (chapter > 1) {
      ASSERT_EQ(chapterSettings.size(), 1u) << "one setting per chapter";
      EXPECT_TRUE(settings.insert(*chapterSettings.begin()).second) << "a setting of its own";
    }
  }
}

TEST_F(ContentTest, RaceScenePlaysTheChosenChaptersRace) {
  struct Case {
    int chapter, level;
  };
  // Both numbers count from 0, while chapterIndex counts from 1. The file number and the place in
  // MapNames are chapter * 10 + level: {2, 4} opens race24.json as chapter 3 race 5, and {4, 9}
  // reaches 49, the last of the 50 names.
  for (const Case c : {Case{1, 0}, Case{2, 4}, Case{4, 9}}) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter + 1) + " race " + std::to_string(c.level + 1));
    w.prefs().SetInt(PrefKeys::PrefChapter, c.chapter);
    GamePlayModel* m = OpenRace(c.level);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->chapterIndex, c.chapter + 1);
    ASSERT_TRUE(LevelController::Instance);
    PrefabRef p = Load("prefabs/levels/race" + std::to_string(c.chapter * 10 + c.level) + ".json");
    ASSERT_TRUE(p);
    EXPECT_EQ(LevelModel::LevelTypeName(LevelController::Instance->levelModel->leveltype),
              p->doc["components"][1]["leveltype"].get<std::string>());
    EXPECT_EQ(Shown(m->mapNameTxt), m->MapNames.at(static_cast<size_t>(c.chapter * 10 + c.level)));
    EXPECT_TRUE(m->raceLobbyUI->activeSelf()) << "only the career's first race skips the lobby";
  }
}

// An open sprint finished on its sprint line, and a one-lap closed time trial finished on
// the line its lap switch shows.
TEST_F(ContentTest, AutopilotWinsTheSprintAndTheTimeTrial) {
  for (int race : {0, 1}) {
    SCOPED_TRACE("race " + std::to_string(race));
    w.prefs().SetInt(PrefKeys::PrefLevel, race);
    // The scene is loaded without OpenRace, which would run a frame before RaceRun could see it.
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    RaceRun::Settings s;
    s.race = race;
    s.autopilot = true;
    // The limit is set 600 s past the present clock, because both races run in one world and the
    // second should not lose the time spent on the first.
    s.maxSimulatedSeconds = w.engine().time().unscaledTime + 600.0;
    RaceRun run(s);
    while (!run.done()) {
      // RaceRun has to be called on both sides of each step. The fixed step of 1/60 s ties the run
      // to simulated time and not to the speed of the machine.
      run.BeforeFrame(w.engine());
      w.engine().Step(1.0f / 60.0f);
      run.AfterFrame(w.engine());
    }
    // Asserted before the report is read, so a run that failed stops here.
    ASSERT_EQ(run.exitCode(), 0);
    const nlohmann::json& r = run.report();
    EXPECT_EQ(r["heading"], "win") << r.dump();
    EXPECT_EQ(r["rewards"]["xp"], 100) << r.dump();
    // Only race 0 is the tutorial, so only its report must show the tutorial as done.
    if (race == 0) {
      EXPECT_EQ(r["progress"]["Tutorial"], 1);
    }
  }
}

}  // namespace
}  // namespace brim
