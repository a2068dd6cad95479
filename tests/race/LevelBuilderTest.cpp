// The level builder on the shipped level templates: checkpoints across the road in index
// order, the grid and its opponents, the finish triggers each race type needs, the release
// of opponents in the race kinds the rules do not release, and broken tracks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrackGeometry.h"
#include "race/ChangedStartPointToFinishPoint.h"
#include "race/CheckPoint.h"
#include "race/FinishLineSprint.h"
#include "race/FinishLineTT.h"
#include "race/LapSystem.h"
#include "race/LevelBuilder.h"
#include "race/LevelModel.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using LevelType = LevelModel::LevelType;
using Finish = LevelBuilder::FinishKind;

// A level template on its own: the scene holds only the countdown label the templates
// point at, as the race scene does.
class LevelBuilderTest : public ::testing::Test {
 protected:
  TestWorld w;
  // The label whose text the release test changes from "1" to "GO" to stand in for a running
  // countdown.
  Text* counter = nullptr;

  void SetUp() override {
    // Comes before any template is loaded, since the level files name their components by type.
    RegisterGameComponents();
    GameObject* canvas = w.Create("Canvas");
    counter = w.Create("Countdown", canvas)->AddComponent<Text>();
  }

  // Instantiates a shipped level, or returns null after recording a failure with the first load
  // error. It uses EXPECT because ASSERT cannot be used in a function that returns a value, so
  // callers must check the result themselves.
  GameObject* Template(int race) {
    std::vector<LoadError> errors;
    PrefabRef p = SceneFile::LoadPrefab(w.engine().contentDir(), "prefabs/levels/race" + std::to_string(race) + ".json",
                                        &errors);
    EXPECT_TRUE(p) << (errors.empty() ? "" : errors.front().message());
    return p ? w.engine().Instantiate(p) : nullptr;
  }

  // Builds a level from JSON held in memory, for setups that no shipped template has. No file is
  // read for the level itself, although the track it names still comes from the content folder.
  GameObject* FromJson(json doc) {
    auto p = std::make_shared<Prefab>();
    p->path = "test/level.json";
    p->doc = std::move(doc);
    return w.engine().Instantiate(p);
  }

  // Returns the distance along the track that belongs to p and writes the sideways offset to
  // lateral. Callers that do not need the offset pass null.
  static float Projected(const TrackGeometry& g, glm::vec3 p, float* lateral) { return g.Project(p, -1.0f, lateral); }
};

TEST_F(LevelBuilderTest, CheckpointsCrossTheRoadInIndexOrder) {
  for (int race : {0, 2}) {  // an open and a closed track
    SCOPED_TRACE("race " + std::to_string(race));
    GameObject* level = Template(race);
    ASSERT_TRUE(level);
    auto* b = level->GetComponent<LevelBuilder>();
    ASSERT_TRUE(b && b->built());
    const TrackGeometry& g = *b->geometry();

    std::vector<GameObject*> cps = w.engine().FindGameObjectsWithTag("Checkpoint");
    // The search must return exactly this level's checkpoints, already in index order, because the
    // loop compares each index with its position in the list.
    ASSERT_EQ(static_cast<int>(cps.size()), b->checkpointCount);
    // Below zero so that a first checkpoint lying right on the start line, at distance 0, still
    // passes the rising test.
    float previous = -1.0f;
    for (size_t i = 0; i < cps.size(); ++i) {
      GameObject* cp = cps[i];
      EXPECT_EQ(cp->name, "Checkpoint");
      ASSERT_TRUE(cp->GetComponent<CheckPoint>());
      EXPECT_EQ(cp->GetComponent<CheckPoint>()->index, static_cast<int>(i));
      auto* box = cp->GetComponent<BoxCollider>();
      ASSERT_TRUE(box);
      EXPECT_TRUE(box->isTrigger);
      EXPECT_GT(box->size.x, g.width()) << "wall to wall";

      float lateral = 0.0f;
      const float s = Projected(g, cp->transform().position(), &lateral);
      EXPECT_NEAR(lateral, 0.0f, 0.5f) << "centred on the road";
      // For unit vectors a dot product above 0.99 allows about 8 degrees between the checkpoint
      // and the road.
      EXPECT_GT(glm::dot(cp->transform().forward(), g.SampleAt(s).tangent), 0.99f) << "facing along the road";
      // Distance driven from the start line: strictly rising with the index.
      float along = s - b->startLine();
      // On a closed track the start line need not be at distance 0. With a length of 400 and the
      // line at 380, a checkpoint at 10 gives -370, which becomes 30 driven.
      if (g.closed() && along < 0.0f) along += g.length();
      EXPECT_GT(along, previous) << "checkpoint " << i;
      previous = along;
    }
    // A lap ends on the last checkpoint before the grid on a closed track; on an open one
    // before the finish line.
    if (g.closed()) {
      EXPECT_LT(previous, g.length() - 20.0f);
    } else {
      // previous counts from the start line but finishLine counts from the beginning of the track,
      // so the start is added back before the two are compared.
      EXPECT_LT(previous + b->startLine(), b->finishLine());
    }
    // The level is destroyed and a frame run before the next round; checkpoints left over from
    // this one would otherwise turn up in the next search by tag.
    w.engine().Destroy(level);
    w.Frames(1);
  }
}

TEST_F(LevelBuilderTest, GridHoldsThePlayerSpawnAndTheOpponentsAsAIs) {
  GameObject* level = Template(3);  // elimination: five opponents
  ASSERT_TRUE(level);
  auto* b = level->GetComponent<LevelBuilder>();
  auto* m = level->GetComponent<LevelModel>();
  // As the standings find them on their first frame.
  auto* pm = level->GetComponent<PositionManager>();
  ASSERT_TRUE(pm);
  ASSERT_EQ(pm->cars.size(), m->aiCars.size() + 1);
  EXPECT_FALSE(pm->cars[0]) << "the player's place";
  for (size_t i = 0; i < m->aiCars.size(); ++i) EXPECT_EQ(pm->cars[i + 1].get(), m->aiCars[i].get());
  w.Frames(1);  // the opponents' lap counters go at the end of the frame
  const TrackGeometry& g = *b->geometry();

  ASSERT_TRUE(m->playerSpawnPoint);
  float lateral = 0.0f;
  Projected(g, m->playerSpawnPoint->transform().position(), &lateral);
  EXPECT_LT(std::fabs(lateral), g.width() * 0.5f - 1.0f) << "spawn on the road";

  ASSERT_EQ(m->aiCars.size(), b->opponents.size());
  ASSERT_EQ(m->aiCars.size(), m->aiName.size());
  std::vector<glm::vec3> taken{m->playerSpawnPoint->transform().position()};
  for (size_t i = 0; i < m->aiCars.size(); ++i) {
    SCOPED_TRACE("opponent " + std::to_string(i));
    GameObject* car = m->aiCars[i].get();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->name, m->aiName[i] + " + " + m->aiVehicleName[i]);
    EXPECT_NE(car->tag, "Player");
    auto* cc = car->GetComponent<CarController>();
    auto* ai = car->GetComponent<AIDriver>();
    auto* vp = car->GetComponent<VehiclePosition>();
    ASSERT_TRUE(cc && ai && vp);
    EXPECT_FALSE(cc->isPlayer);
    EXPECT_TRUE(ai->enabled());
    EXPECT_TRUE(ai->speedLimit);
    EXPECT_FLOAT_EQ(ai->maxSpeed, b->opponents[i].topSpeed);
    // The difficulty scales the top speed only, not the corners.
    EXPECT_FLOAT_EQ(ai->paceSpeed, 0.0f);
    EXPECT_FLOAT_EQ(ai->cornerGrip, b->opponents[i].cornerGrip);
    EXPECT_EQ(vp->carType, VehiclePosition::CarType::AI);
    EXPECT_FALSE(car->GetComponent<LapSystem>());
    // Waiting on the grid for the race to release it.
    EXPECT_FALSE(cc->enabled());
    EXPECT_FALSE(cc->engineRunning());
    for (glm::vec3 p : taken) EXPECT_GT(glm::distance(p, car->transform().position()), 3.5f) << "own grid slot";
    taken.push_back(car->transform().position());
  }

  ASSERT_TRUE(m->redLight && m->greenLight && m->finishLineCam);
  EXPECT_TRUE(m->redLight->activeInHierarchy());
  EXPECT_FALSE(m->greenLight->activeSelf());
  EXPECT_FALSE(m->finishLineCam->activeSelf());
  EXPECT_TRUE(m->finishLineCam->GetComponent<Camera>());
}

// What one shipped template must resolve to. The race number selects the file, and type guards
// against a template whose level type was changed without its row here.
struct FinishCase {
  int race;
  LevelType type;
  Finish finish;
  bool lapSwitch;  // closed track: the finish shows for the last lap
};

TEST_F(LevelBuilderTest, EveryTemplateCarriesTheFinishItsRaceTypeNeeds) {
  const FinishCase cases[] = {
      {0, LevelType::Sprint, Finish::SprintLine, false},
      {1, LevelType::Timetrial, Finish::FinishLine, true},
      {2, LevelType::Circuit, Finish::FinishLine, true},
      {3, LevelType::Elimination, Finish::None, false},
      {4, LevelType::Boss, Finish::FinishLine, true},
      {5, LevelType::DriftChallenge, Finish::FinishLine, true},
      {6, LevelType::DragRace, Finish::FinishLine, false},
      {7, LevelType::HighwayChase, Finish::FinishLine, false},
      {8, LevelType::CheckpointRush, Finish::FinishLine, false},
      {9, LevelType::Boss, Finish::FinishLine, true},
  };
  for (const FinishCase& c : cases) {
    SCOPED_TRACE("race " + std::to_string(c.race));
    GameObject* level = Template(c.race);
    ASSERT_TRUE(level);
    auto* b = level->GetComponent<LevelBuilder>();
    ASSERT_TRUE(b->built());
    EXPECT_EQ(level->GetComponent<LevelModel>()->leveltype, c.type);
    EXPECT_EQ(b->resolvedFinish(), c.finish);
    // Closed tracks are those with a lap switch, plus the elimination race, which runs on a closed
    // track but has no finish at all.
    EXPECT_EQ(b->geometry()->closed(), c.lapSwitch || c.finish == Finish::None);
    GameObject* fin = b->finishObject();
    if (c.finish == Finish::None) {
      EXPECT_FALSE(fin);
      EXPECT_FALSE(b->lapSwitchObject());
    } else {
      ASSERT_TRUE(fin);
      ASSERT_TRUE(fin->GetComponent<BoxCollider>());
      EXPECT_TRUE(fin->GetComponent<BoxCollider>()->isTrigger);
      // Together with the next check this makes the two finish components exclusive: a sprint line
      // carries FinishLineSprint and no FinishLineTT, and a plain finish line the reverse.
      EXPECT_EQ(fin->GetComponent<FinishLineSprint>() != nullptr, c.finish == Finish::SprintLine);
      EXPECT_EQ(fin->GetComponent<FinishLineTT>() != nullptr, c.finish == Finish::FinishLine);
      if (c.lapSwitch) {
        EXPECT_FALSE(fin->activeSelf()) << "hidden until the last lap";
        // On a closed track the finish lies exactly on the start line, so the two objects share
        // one place and the switch trades one for the other.
        EXPECT_FLOAT_EQ(b->finishLine(), b->startLine());
        ASSERT_TRUE(b->lapSwitchObject());
        auto* sw = b->lapSwitchObject()->GetComponent<ChangedStartPointToFinishPoint>();
        ASSERT_TRUE(sw);
        EXPECT_EQ(sw->startPoint.get(), b->startObject());
        EXPECT_EQ(sw->finishPoint.get(), fin);
        // Just past the line, before the second checkpoint: the cars on the grid never
        // touch it, and a pass after the last lap's line crossing flips it.
        ASSERT_TRUE(b->lapSwitchObject()->GetComponent<BoxCollider>());
        const TrackGeometry& g = *b->geometry();
        float after = Projected(g, b->lapSwitchObject()->transform().position(), nullptr) - b->startLine();
        // Same wrap as for the checkpoints: a switch that lies beyond the seam of the loop
        // projects to a small distance and would come out negative.
        if (after < 0.0f) after += g.length();
        EXPECT_GT(after, 5.0f);
        EXPECT_LT(after, b->checkpointStations()[1] - b->startLine());
      } else {
        EXPECT_TRUE(fin->activeSelf());
        EXPECT_FALSE(b->lapSwitchObject());
        // Short of the walls that close the end of the road, past the last checkpoint.
        EXPECT_LT(b->finishLine(), b->geometry()->length() - 10.0f);
        EXPECT_GT(b->finishLine(), b->checkpointStations().back());
      }
    }
    w.engine().Destroy(level);
    w.Frames(1);
  }
}

TEST_F(LevelBuilderTest, OpponentsWaitOnTheGridForTheRaceRules) {
  for (int race : {0, 6}) {  // a sprint and a drag race: the rules release both
    SCOPED_TRACE("race " + std::to_string(race));
    GameObject* level = Template(race);
    ASSERT_TRUE(level);
    auto* m = level->GetComponent<LevelModel>();
    ASSERT_FALSE(m->aiCars.empty());
    auto* cc = m->aiCars[0]->GetComponent<CarController>();
    counter->SetText("GO");
    w.Frames(3);
    EXPECT_FALSE(cc->enabled());
    EXPECT_FALSE(cc->engineRunning());
    w.engine().Destroy(level);
    w.Frames(1);
  }
}

// An opponent without a car is reported by name and the rest of the grid is still built. The list
// closes up: "Ace + Comet" is second in the file but lands at aiCars[0], so after a skip an index
// into opponents no longer matches one into aiCars.
TEST_F(LevelBuilderTest, OpponentWithoutCarTemplateIsSkipped) {
  json level = {{"name", "Level"},
                {"components",
                 {{{"type", "LevelBuilder"},
                   {"track", "tracks/test_oval.json"},
                   {"opponents",
                    {{{"name", "Ghost + Nothing"}, {"car", nullptr}},
                     {{"name", "Ace + Comet"}, {"car", {{"prefab", "prefabs/cars/IronMule.json"}}}}}}},
                  {{"type", "LevelModel"}, {"leveltype", "Circuit"}}}}};
  GameObject* o = FromJson(level);
  ASSERT_TRUE(o);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Ghost + Nothing"));
  auto* m = o->GetComponent<LevelModel>();
  ASSERT_EQ(m->aiCars.size(), 1u);
  EXPECT_EQ(m->aiCars[0]->name, "Ace + Comet");
}

// A corner share the tyres cannot give is a content error: logged, and the driver keeps its own.
TEST_F(LevelBuilderTest, OpponentCornerGripOutsideTheTyresLimitIsReported) {
  json car = {{"prefab", "prefabs/cars/IronMule.json"}};
  json level = {{"name", "Level"},
                {"components",
                 {{{"type", "LevelBuilder"},
                   {"track", "tracks/test_oval.json"},
                   {"opponents",
                    {{{"name", "Ace + Comet"}, {"car", car}, {"cornerGrip", 1.7}},
                     {{"name", "Bo + Comet"}, {"car", car}, {"cornerGrip", 0.6}, {"row", 1}}}}},
                  {{"type", "LevelModel"}, {"leveltype", "Circuit"}}}}};
  GameObject* o = FromJson(level);
  ASSERT_TRUE(o);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "'Ace + Comet') has cornerGrip 1.7"));
  auto* m = o->GetComponent<LevelModel>();
  ASSERT_EQ(m->aiCars.size(), 2u);
  EXPECT_FLOAT_EQ(m->aiCars[0]->GetComponent<AIDriver>()->cornerGrip, 0.72f);  // its default
  EXPECT_FLOAT_EQ(m->aiCars[1]->GetComponent<AIDriver>()->cornerGrip, 0.6f);
}

// The grid takes at most half the track and as many columns as the road is wide: 9 m rows
// behind a 6 m gap and a 4.6 m car, 4 m columns on a road less 2.2 m.
TEST(LevelBuilderGrid, CountsAndRowsTheTrackCannotHoldAreRefused) {
  struct Case {
    const char* name;
    float length, width;
    int opponents;
    int lastRow;  // the row of the last opponent
    const char* problem;  // nullptr: fits
  };
  for (const Case& c : {
           Case{"shipped size", 1200.0f, 14.0f, 5, 2, nullptr},
           // 600 m usable: 66 rows of 3 columns.
           Case{"a thousand opponents", 1200.0f, 14.0f, 1000, 0, "1000 opponents and the player need 1001 grid places"},
           Case{"exactly full", 1200.0f, 14.0f, 197, 65, nullptr},
           Case{"one over", 1200.0f, 14.0f, 198, 65, "holds 198 (66 rows of 3)"},
           Case{"a row beyond the grid", 1200.0f, 14.0f, 2, 66, "opponent 1 ('Car 1') is on grid row 66"},
           Case{"a road too narrow for a car", 1200.0f, 2.0f, 1, 0, "holds 0 (66 rows of 0)"},
           Case{"a track too short for a grid", 20.0f, 14.0f, 1, 0, "holds 0 (0 rows of 3)"},
       }) {
    SCOPED_TRACE(c.name);
    LevelBuilder b;
    for (int i = 0; i < c.opponents; ++i) {
      LevelBuilder::Opponent o;
      o.name = "Car " + std::to_string(i);
      o.row = i + 1 == c.opponents ? c.lastRow : 0;
      b.opponents.push_back(o);
    }
    const auto problems = b.GridProblems(c.length, c.width);
    if (!c.problem) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_FALSE(problems.empty());
      EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    }
  }
}

// Track files that cannot become a road, each in a content folder of its own.
class BrokenTrackTest : public LevelBuilderTest {
 protected:
  // The process id in the folder name keeps test processes running side by side from writing into,
  // or deleting, each other's tracks.
  fs::path dir;
  void SetUp() override {
    LevelBuilderTest::SetUp();
    dir = fs::temp_directory_path() / ("brim_levelbuilder_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tracks");
    // Done after the base SetUp and before a level is made, so that the "tracks/..." paths resolve
    // inside this folder.
    w.engine().SetContentDir(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a level tries to read it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / "tracks" / name) << text; }
};

TEST_F(BrokenTrackTest, LogsTheFileAndBuildsNothing) {
  // Each file fails at a different stage: this one is cut off in the middle of the JSON, the next
  // parses but has too few points for a road, and the third has enough points but no width. The
  // loop adds a file that does not exist and an empty path.
  Write("not_json.json", "{ \"points\": [[0, 0], ");
  Write("two_points.json", R"({"name": "Stub", "closed": false, "width": 14, "points": [[0, 0], [10, 0]]})");
  Write("no_width.json", R"({"name": "Flat", "closed": false, "width": 0, "points": [[0, 0], [10, 0], [20, 0]]})");
  for (const char* file : {"tracks/missing.json", "tracks/not_json.json", "tracks/two_points.json",
                           "tracks/no_width.json", ""}) {
    SCOPED_TRACE(file);
    // Cleared each round so that an error logged for an earlier file cannot satisfy the check for
    // this one.
    w.log().Clear();
    json level = {{"name", "Level"},
                  {"components",
                   {{{"type", "LevelBuilder"}, {"track", file}},
                    {{"type", "LevelModel"}, {"leveltype", "Sprint"}},
                    {{"type", "PositionManager"}, {"cars", json::array()}}}}};
    GameObject* o = FromJson(level);
    ASSERT_TRUE(o);
    auto* b = o->GetComponent<LevelBuilder>();
    EXPECT_FALSE(b->built());
    // The error must name the offending file. An empty path has no name to look for, so there the
    // message "no track file" is expected instead.
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, *file ? file : "no track file")) << w.log().Dump();
    // One frame passes before looking, so anything created late would show as well. The level
    // object itself survives with its components, but without children, spawn point or
    // checkpoints.
    w.Frames(1);
    EXPECT_TRUE(o->children().empty());
    EXPECT_FALSE(o->GetComponent<LevelModel>()->playerSpawnPoint);
    // Not even the empty slot for the player is added, unlike on a level that was built, where
    // cars starts with one.
    EXPECT_TRUE(o->GetComponent<PositionManager>()->cars.empty());
    EXPECT_TRUE(w.engine().FindGameObjectsWithTag("Checkpoint").empty());
    w.engine().Destroy(o);
    w.Frames(1);
  }
}

}  // namespace
}  // namespace brim
