#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

// The index of a checkpoint trigger.
class Gate : public Component {
 public:
  int index = 0;
};

// Lists the checkpoints its car passes, in order.
class GateLog : public Component {
 public:
  std::vector<int> passed;
  // The tag is checked first, so other triggers are ignored, and a tagged object without a Gate is
  // skipped instead of dereferenced.
  void OnTriggerEnter(Collider* c) override {
    if (c->gameObject()->tag != "Checkpoint") return;
    if (auto* g = c->gameObject()->GetComponent<Gate>()) passed.push_back(g->index);
  }
};

// The 2 km test oval with eight checkpoint triggers, stepped in 1/30 s frames.
class OvalFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 30.0f;
  static constexpr int kGates = 8;
  Engine e;
  GameObject* track = nullptr;
  RacingLine* line = nullptr;

  // A fatal assertion here keeps the test body from running, so the tests can use line without
  // checking it again.
  void SetUp() override {
    track = TrackBuilder::Create(e, "tracks/test_oval.json");
    ASSERT_NE(track, nullptr);
    line = track->GetComponent<RacingLine>();
    ASSERT_NE(line, nullptr);
    const std::vector<float> at = line->geometry()->EvenStations(kGates);
    for (int i = 0; i < kGates; ++i) {
      GameObject* g = e.CreateObject("Checkpoint");
      g->tag = "Checkpoint";
      const Placement p = line->geometry()->PlaceAlong(at[static_cast<size_t>(i)], 0.0f);
      g->transform().localPosition = p.position + glm::vec3(0, 2, 0);
      g->transform().localRotation = p.rotation;
      auto* box = g->AddComponent<BoxCollider>();
      // The box is 6 wider than the road, so a car near either edge still trips the gate. Being a
      // trigger, it reports the car without blocking it.
      box->size = {line->width() + 6.0f, 5.0f, 2.0f};
      box->isTrigger = true;
      g->AddComponent<Gate>()->index = i;
    }
  }

  // Places the car at distance s along the line, shifted sideways by lateral. The controller is
  // added before the driver, which works the car through it, and the gate log sits on the same
  // object to receive the trigger calls.
  AIDriver* MakeAI(const std::string& name, float s, float lateral, float maxKmh = 200.0f) {
    GameObject* o = e.CreateObject(name);
    glm::vec3 p;
    glm::quat q;
    line->CarPose(s, lateral, p, q);
    o->transform().localPosition = p;
    o->transform().localRotation = q;
    auto* car = o->AddComponent<CarController>();
    car->maxSpeed = maxKmh;
    o->AddComponent<GateLog>();
    return o->AddComponent<AIDriver>();
  }
};

TEST_F(OvalFixture, AICarLapsThreeTimesThroughEveryCheckpointInOrderOnTheRoad) {
  // Starting 12 short of the line's end, the car crosses the start almost at once. That crossing
  // must not count as a lap: if it did, the third would come after only 17 gates, not the 24
  // required below.
  AIDriver* ai = MakeAI("AI", line->length() - 12.0f, 0.0f);
  float worstLateral = 0.0f, top = 0.0f;
  int frames = 0;
  // The limit of 12000 frames is 400 s of simulated time, so a car that never finishes fails the
  // test instead of hanging it.
  while (ai->lapsCompleted() < 3 && frames < 30 * 400) {
    e.Step(kFrame);
    ++frames;
    worstLateral = std::max(worstLateral, std::fabs(ai->lateralOffset()));
    top = std::max(top, ai->car()->currentSpeed());
  }
  ASSERT_EQ(ai->lapsCompleted(), 3) << "after " << frames / 30 << " s";
  const std::vector<int>& passed = ai->gameObject()->GetComponent<GateLog>()->passed;
  // More than 24 gates are allowed, since the car may already have touched the first gate of a
  // fourth lap; only the first 24 are compared.
  ASSERT_GE(passed.size(), 3u * kGates);
  for (size_t i = 0; i < 3u * kGates; ++i) EXPECT_EQ(passed[i], static_cast<int>(i % kGates)) << "gate #" << i;
  EXPECT_LT(worstLateral, line->width() * 0.5f);  // wheels inside the road edge
  EXPECT_EQ(ai->recoveries(), 0);
  EXPECT_GT(top, 150.0f);  // flat out on the straights
  EXPECT_LT(frames / 30, 200);  // three laps of 2 km in well under 70 s each
}

TEST_F(OvalFixture, StopAfterLapStopsTheCarAtItsLap) {
  AIDriver* ai = MakeAI("AI", line->length() - 12.0f, 0.0f);
  ai->stopAfterLap = true;
  ai->stopLap = 1;
  int frames = 0;
  while (ai->lapsCompleted() < 1 && frames < 30 * 200) {
    e.Step(kFrame);
    ++frames;
  }
  ASSERT_EQ(ai->lapsCompleted(), 1);
  // Ten more seconds give the car time to brake to a halt, and the lap count must not move
  // meanwhile.
  for (int i = 0; i < 30 * 10; ++i) e.Step(kFrame);
  EXPECT_TRUE(ai->stoppedAfterLap());
  EXPECT_LT(ai->car()->currentSpeed(), 1.0f);
  EXPECT_EQ(ai->lapsCompleted(), 1);
  EXPECT_LT(ai->progress(), line->length() + 150.0f);  // stopped soon after the line
  const glm::vec3 p = ai->transform().position();
  for (int i = 0; i < 30 * 3; ++i) e.Step(kFrame);
  EXPECT_LT(glm::length(ai->transform().position() - p), 0.2f);  // and stays
}

TEST_F(OvalFixture, SpeedLimitMakesMaxSpeedTheCarsTopSpeed) {
  // The car is built with a ceiling of 300, so holding 90 can only come from the driver's limit,
  // which the last check finds written into the controller.
  AIDriver* ai = MakeAI("AI", 10.0f, 0.0f, 300.0f);
  ai->speedLimit = true;
  ai->maxSpeed = 90.0f;
  float top = 0.0f;
  for (int i = 0; i < 30 * 25; ++i) {
    e.Step(kFrame);
    top = std::max(top, ai->car()->currentSpeed());
  }
  EXPECT_LE(top, 90.01f);
  // The lower bound rules out passing merely because the car drove slowly.
  EXPECT_GT(top, 85.0f);
  EXPECT_FLOAT_EQ(ai->car()->maxSpeed, 90.0f);
}

// The pace rule: the share of grip a paced driver corners with follows (max / pace)², inside
// the band the tyres allow; without the speed limit or a pace the authored share stands.
TEST(AIDriverPace, CornerShareFollowsTheMaximumSpeed) {
  struct Case {
    bool speedLimit;
    float pace, max, cornerGrip, share;
  };
  const Case cases[] = {
      {false, 150.0f, 105.0f, 0.72f, 0.72f},  // no speed limit: max is not a pace
      {true, 0.0f, 105.0f, 0.72f, 0.72f},     // no pace: max only caps
      {true, 150.0f, 150.0f, 0.72f, 0.72f},   // at its pace
      {true, 150.0f, 105.0f, 0.72f, 0.72f * 0.49f},
      {true, 150.0f, 165.0f, 0.72f, 0.72f * 1.21f},
      {true, 150.0f, 210.0f, 0.72f, AIDriver::kMaxCornerShare},  // 1.41 of the limit: held at the band's top
      {true, 150.0f, 30.0f, 0.72f, AIDriver::kMinCornerShare},   // never a crawl
      {true, 150.0f, 180.0f, 0.95f, 0.95f},   // authored above the band stays as authored
      {true, 150.0f, 0.0f, 0.72f, AIDriver::kMinCornerShare},
  };
  Engine e;
  AIDriver* ai = e.CreateObject("AI")->AddComponent<AIDriver>();
  for (const Case& c : cases) {
    ai->speedLimit = c.speedLimit;
    ai->paceSpeed = c.pace;
    ai->maxSpeed = c.max;
    ai->cornerGrip = c.cornerGrip;
    EXPECT_NEAR(ai->CornerShare(), c.share, 1e-5f) << "pace " << c.pace << ", max " << c.max;
  }
}

// On the road: a paced driver told 0.7 or 1.4 times its pace takes the oval's bends slower or
// faster, not only the straights.
TEST_F(OvalFixture, PacedDriverTakesTheBendsAtItsMaximumSpeed) {
  auto bendSpeed = [&](float maxKmh) {
    Engine& eng = e;
    AIDriver* ai = MakeAI("AI " + std::to_string(static_cast<int>(maxKmh)), line->length() - 12.0f, 0.0f, 300.0f);
    ai->speedLimit = true;
    ai->paceSpeed = 170.0f;
    ai->maxSpeed = maxKmh;
    // Lap 1 to get going; the slowest point of lap 2 is its bend speed.
    float slowest = 1e9f;
    int frames = 0;
    while (ai->lapsCompleted() < 2 && frames < 30 * 300) {
      eng.Step(kFrame);
      ++frames;
      if (ai->lapsCompleted() == 1) slowest = std::min(slowest, ai->car()->currentSpeed());
    }
    EXPECT_EQ(ai->lapsCompleted(), 2) << maxKmh;
    EXPECT_EQ(ai->recoveries(), 0) << maxKmh;
    ai->gameObject()->SetActive(false);
    return slowest;
  };
  const float easy = bendSpeed(119.0f), medium = bendSpeed(170.0f), hard = bendSpeed(238.0f);
  EXPECT_LT(easy, medium * 0.8f) << easy << " " << medium;
  EXPECT_GT(hard, medium * 1.05f) << hard << " " << medium;
  EXPECT_LT(easy, 119.0f) << "the bend, not the cap, sets it";
}

// A drift race's driver throws the car sideways into the bends and holds the slide; the same
// driver racing for grip stays nearly straight. Both still lap without being put back.
TEST_F(OvalFixture, DrifterHoldsSlidesThroughTheBendsAndStillLaps) {
  auto slideSeconds = [&](float driftAngle) {
    AIDriver* ai = MakeAI("AI drift " + std::to_string(static_cast<int>(driftAngle)), line->length() - 12.0f, 0.0f, 150.0f);
    ai->driftAngle = driftAngle;
    // A street car like the starting one: rear drive, street tyres, a modest engine.
    CarController* car = ai->car();
    car->driveType = DriveType::RearWheel;
    car->mass = 1320.0f;
    car->motorForce = 5700.0f;
    car->enginePower = 96.0f;
    car->grip = 1.17f;
    car->brakeForce = 1320.0f * 6.0f;
    float sliding = 0.0f;
    int frames = 0;
    while (ai->lapsCompleted() < 2 && frames < 30 * 300) {
      e.Step(kFrame);
      ++frames;
      Rigidbody* rb = ai->car()->rigidbody();
      glm::vec3 v = rb->velocity(), fwd = ai->transform().forward();
      v.y = fwd.y = 0.0f;
      if (glm::length(v) > 8.0f &&
          glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(v), glm::normalize(fwd)), -1.0f, 1.0f))) > 8.0f)
        sliding += kFrame;
    }
    EXPECT_EQ(ai->lapsCompleted(), 2) << driftAngle;
    EXPECT_EQ(ai->recoveries(), 0) << driftAngle;
    ai->gameObject()->SetActive(false);
    return sliding;
  };
  const float grip = slideSeconds(0.0f), drift = slideSeconds(18.0f);
  EXPECT_LT(grip, 1.0f);
  EXPECT_GT(drift, 4.0f) << "grip " << grip;
}

TEST_F(OvalFixture, FrozenCarDoesNotMoveAndIsNotRecovered) {
  AIDriver* ai = MakeAI("AI", 10.0f, 0.0f);
  ai->car()->StopEngine();
  ai->car()->SetEnabled(false);
  const glm::vec3 p = ai->transform().position();
  // Eight seconds is longer than the six within which the stuck-car test sees a recovery, so a
  // driver that took a frozen car for a stuck one would be caught.
  for (int i = 0; i < 30 * 8; ++i) e.Step(kFrame);
  EXPECT_LT(glm::length(ai->transform().position() - p), 0.2f);
  EXPECT_EQ(ai->recoveries(), 0);
  ai->car()->SetEnabled(true);
  ai->car()->StartEngine();
  for (int i = 0; i < 30 * 3; ++i) e.Step(kFrame);
  EXPECT_GT(ai->car()->currentSpeed(), 40.0f);
}

TEST_F(OvalFixture, CarStuckOffTheRoadIsPutBackOnTheLine) {
  AIDriver* ai = MakeAI("AI", 300.0f, 0.0f);
  for (int i = 0; i < 30 * 2; ++i) e.Step(kFrame);
  // Carried far off the road and pointed at nothing.
  ai->car()->rigidbody()->Teleport(line->PointAt(300.0f, 60.0f), glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
  // Capturing starts after the teleport, so the message found below belongs to this recovery.
  LogCapture cap;
  for (int i = 0; i < 30 * 6; ++i) e.Step(kFrame);
  // Exactly one recovery: the car must be able to drive on from where it was put, without being
  // picked up again.
  EXPECT_EQ(ai->recoveries(), 1);
  EXPECT_TRUE(cap.Contains("put back on the racing line"));
  float lat = 0.0f;
  // Project writes the sideways distance from the line into lat, signed by side, hence the
  // absolute value below.
  line->Project(ai->transform().position(), -1.0f, &lat);
  EXPECT_LT(std::fabs(lat), line->width() * 0.5f);
}

TEST_F(OvalFixture, SixCarsFinishThreeLapsWithNoneStuck) {
  std::vector<AIDriver*> ais;
  const float L = line->length();
  // Cars start in pairs, one on each side of the line. The integer division i / 2 gives rows 12,
  // 21 and 30 short of the start, and top speeds rise from 170 to 210, so faster cars begin behind
  // slower ones and have to get past.
  for (int i = 0; i < 6; ++i)
    ais.push_back(MakeAI("AI " + std::to_string(i), L - 12.0f - 9.0f * static_cast<float>(i / 2),
                         (i % 2 == 0 ? -3.0f : 3.0f), 170.0f + 8.0f * static_cast<float>(i)));
  int frames = 0;
  auto done = [&] {
    for (AIDriver* a : ais)
      if (a->lapsCompleted() < 3) return false;
    return true;
  };
  while (!done() && frames < 30 * 400) {
    e.Step(kFrame);
    ++frames;
  }
  for (AIDriver* a : ais) {
    // The loop above also ends on its time limit, so each car is checked by name to show which one
    // fell short.
    EXPECT_EQ(a->lapsCompleted(), 3) << a->gameObject()->name;
    // One recovery per car is tolerated in traffic, unlike the lone car, which must need none.
    EXPECT_LE(a->recoveries(), 1) << a->gameObject()->name;
  }
}

// A car that has come to a stop right behind a car parked across the racing line cannot
// steer round it standing still, and its follow speed is capped at zero: it must not wait
// there for good.
TEST_F(OvalFixture, CarHeldBehindACarParkedOnTheLineGetsPast) {
  const float blockAt = 400.0f;
  AIDriver* parked = MakeAI("Parked", blockAt, 0.0f);
  parked->SetEnabled(false);
  parked->car()->StopEngine();
  parked->transform().localRotation *= glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  AIDriver* ai = MakeAI("Lapped", blockAt - 7.0f, 0.0f, 120.0f);
  for (int i = 0; i < 30 * 15 && ai->progress() < blockAt + 30.0f; ++i) e.Step(kFrame);
  EXPECT_GT(ai->progress(), blockAt + 20.0f) << "still held behind the parked car";
  EXPECT_GE(ai->recoveries(), 1);
  float lat = 0.0f;
  line->Project(ai->transform().position(), -1.0f, &lat);
  EXPECT_LT(std::fabs(lat), line->width() * 0.5f);
}

// A fast car that catches slower ones pulls out to pass on the side with room and gets by
// within a few seconds, on the road, rather than sitting behind. The second case adds a slow
// car half alongside it on the right, nearer than the one in its lane: it must not take
// that one for the car to pass and stay put behind the other.
struct SlowCar {
  float ahead, right;  // metres ahead of the fast car along the line, metres right of it
  float kmh;
};
struct PassCase {
  const char* name;
  std::vector<SlowCar> slow;
};

class OvertakeTest : public OvalFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(OvertakeTest, FastCarGetsPastSlowCarsWithinTheRoad) {
  const float s0 = 800.0f;
  std::vector<AIDriver*> slow;
  for (size_t i = 0; i < GetParam().slow.size(); ++i) {
    const SlowCar& c = GetParam().slow[i];
    AIDriver* a = MakeAI("Slow " + std::to_string(i), s0 + c.ahead, c.right);
    a->speedLimit = true;
    a->maxSpeed = c.kmh;
    a->laneOffset = c.right;
    slow.push_back(a);
  }
  AIDriver* fast = MakeAI("Fast", s0, 0.0f, 170.0f);
  float widest = 0.0f, passedAt = -1.0f;
  for (int i = 0; i < 30 * 40 && passedAt < 0.0f; ++i) {
    e.Step(kFrame);
    widest = std::max(widest, std::fabs(fast->lateralOffset()));
    bool ahead = true;
    for (AIDriver* a : slow) ahead = ahead && fast->progress() > a->progress() + 8.0f;
    if (ahead) passedAt = static_cast<float>(i) * kFrame;
  }
  ASSERT_GE(passedAt, 0.0f) << "still behind after 40 s";
  EXPECT_LT(passedAt, 10.0f);  // about 6 s to catch and pass; held behind takes 19
  EXPECT_LT(widest, line->width() * 0.5f) << "left the road to pass";
  EXPECT_EQ(fast->recoveries(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Oval, OvertakeTest,
    ::testing::Values(PassCase{"OneOnTheLine", {SlowCar{14.0f, 0.0f, 80.0f}}},
                      PassCase{"OneOnTheLineAndOneHalfAlongsideOnTheRight",
                               {SlowCar{14.0f, 0.0f, 75.0f}, SlowCar{4.0f, 3.4f, 78.0f}}}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

// A car done racing leaves the racing line and stops at the road side, along the road.
TEST_F(OvalFixture, FinishedCarPullsOverToTheSide) {
  AIDriver* ai = MakeAI("Done", 300.0f, 0.0f, 160.0f);
  for (int i = 0; i < 30 * 6; ++i) e.Step(kFrame);
  ASSERT_GT(ai->car()->currentSpeed(), 60.0f);
  ai->car()->StopEngine();  // as the race does at a finish
  ai->PullOver();
  for (int i = 0; i < 30 * 20; ++i) e.Step(kFrame);
  EXPECT_LT(ai->car()->currentSpeed(), 1.0f);
  EXPECT_GT(std::fabs(ai->lateralOffset()), line->width() * 0.5f - 2.5f) << "parked on the racing line";
  EXPECT_LT(std::fabs(ai->lateralOffset()), line->width() * 0.5f);
  const TrackSample here = line->SampleAt(ai->trackPosition());
  EXPECT_GT(std::fabs(glm::dot(ai->transform().forward(), here.tangent)), 0.8f) << "parked across the road";
  EXPECT_EQ(ai->recoveries(), 0);
}

TEST(TrackBuilderTest, BuildsRoadWallsGroundAndLine) {
  Engine e;
  GameObject* t = TrackBuilder::Create(e, "tracks/test_oval.json");
  ASSERT_NE(t, nullptr);
  for (const char* part : {"Road", "LaneMarkings", "Walls", "Ground"}) EXPECT_NE(t->Find(part), nullptr) << part;
  EXPECT_NEAR(t->GetComponent<RacingLine>()->length(), 2000.0f, 20.0f);
  e.Step(1 / 30.f);
  PhysicsWorld& w = e.activeScene().System<PhysicsWorld>();
  PhysicsWorld::RayHit hit;
  const glm::vec3 onRoad = t->GetComponent<RacingLine>()->PointAt(100.0f);
  // The ray starts 5 above the line and points straight down, so the first thing it meets must be
  // the road and not the ground.
  ASSERT_TRUE(w.Raycast(onRoad + glm::vec3(0, 5, 0), {0, -1, 0}, 10, &hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Road");
  // Across the road, a wall stands past the edge.
  const TrackSample s = t->GetComponent<RacingLine>()->SampleAt(100.0f);
  ASSERT_TRUE(w.Raycast(s.pos + glm::vec3(0, 0.5f, 0), s.right, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Walls");
  // The ray leaves the road's centre at a height of 0.5, so the wall's face is expected about 7.3
  // to the side, give or take 0.2.
  EXPECT_NEAR(hit.distance, 7.0f + 0.3f, 0.2f);
}

// One faulty track: the case name, the track text, and the field the error message has to mention.
struct BadTrack {
  const char* name;
  const char* json;
  const char* field;
};
class BadTrackTest : public ::testing::TestWithParam<BadTrack> {};

TEST_P(BadTrackTest, IsAContentErrorNamingFileAndField) {
  Engine e;
  LogCapture cap;
  GameObject* o = e.CreateObject("Track");
  auto* b = o->AddComponent<TrackBuilder>();
  EXPECT_FALSE(b->BuildJson(nlohmann::json::parse(GetParam().json), "tracks/broken.json"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "tracks/broken.json")) << cap.Dump();
  // The field is searched for with its quotes, so the same word used loosely in the message does
  // not count.
  EXPECT_TRUE(cap.Contains(std::string("\"") + GetParam().field + "\"")) << cap.Dump();
  // A failed build must leave the object as it was, with neither a racing line nor half-made
  // children.
  EXPECT_EQ(o->GetComponent<RacingLine>(), nullptr);
  EXPECT_TRUE(o->children().empty());
}

// Each text is valid JSON that breaks one rule: too few points for a loop, no width, or edges that
// cross. In the last, the edge from (0,0) to (200,200) meets the one from (200,0) to (0,200) at
// (100,100). The case names become part of the test names, so they stay plain letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTrackTest,
    ::testing::Values(
        BadTrack{"TwoPoints", R"({"name":"t","closed":true,"width":12,"points":[[0,0],[100,0]]})", "points"},
        BadTrack{"ZeroWidth", R"({"name":"t","closed":true,"width":0,"points":[[0,0],[100,0],[100,100],[0,100]]})", "width"},
        BadTrack{"SelfCrossing",
                 R"({"name":"t","closed":true,"width":10,"points":[[0,0],[200,200],[200,0],[0,200]]})", "points"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackBuilderTest, MissingFileIsReported) {
  Engine e;
  LogCapture cap;
  // A file that cannot be found gives null and an error with its path, so callers have to check
  // the result.
  EXPECT_EQ(TrackBuilder::Create(e, "tracks/no_such_track.json"), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "tracks/no_such_track.json"));
}

}  // namespace
}  // namespace brim

namespace brim {
namespace {

// One scripted run: a player car on a fixed input script and two AI cars on the oval.
std::vector<glm::vec3> ScriptedRun(float seconds) {
  // Each run has its own engine, so nothing from the first can leak into the second.
  Engine e;
  GameObject* track = TrackBuilder::Create(e, "tracks/test_oval.json");
  RacingLine* line = track->GetComponent<RacingLine>();
  std::vector<CarController*> cars;
  for (int i = 0; i < 3; ++i) {
    GameObject* o = e.CreateObject("Car " + std::to_string(i));
    glm::vec3 p;
    glm::quat q;
    // The cars start 15, 23 and 31 short of the line's end, the middle one on the other side from
    // the rest.
    line->CarPose(line->length() - 15.0f - 8.0f * static_cast<float>(i), i == 1 ? 3.0f : -3.0f, p, q);
    o->transform().localPosition = p;
    o->transform().localRotation = q;
    auto* c = o->AddComponent<CarController>();
    // Car 0 gets no driver and obeys the keys; the others steer themselves.
    if (i == 0) c->isPlayer = true;
    else o->AddComponent<AIDriver>()->maxSpeed = 160.0f;
    cars.push_back(c);
  }
  const int frames = static_cast<int>(seconds * 30.0f);
  for (int f = 0; f < frames; ++f) {
    // The player: throttle, a weave, a brake and the handbrake, by frame number.
    e.input().SetKey(Key::Up, (f / 90) % 4 != 3);
    // Frames fall into blocks of 90, or 3 s. Blocks 0 to 2 hold the throttle and block 3 the
    // brake, so frames 270 to 359 brake and the pattern repeats every 360. The keys depend on the
    // frame number alone, which makes both runs see the same input.
    e.input().SetKey(Key::Down, (f / 90) % 4 == 3);
    // In each 70 frames, left is held for frames 0 to 11 and right for 35 to 46, so the two never
    // overlap.
    e.input().SetKey(Key::Left, f % 70 < 12);
    e.input().SetKey(Key::Right, f % 70 >= 35 && f % 70 < 47);
    e.input().SetKey(Key::Space, f % 200 < 5);
    e.Step(1.0f / 30.0f);
  }
  std::vector<glm::vec3> out;
  // Positions are copied out by value because the engine and its cars are gone once the function
  // returns.
  for (CarController* c : cars) out.push_back(c->transform().position());
  return out;
}

TEST(DeterminismTest, SameInputsGiveTheSamePositionsAfterSixtySeconds) {
  const std::vector<glm::vec3> a = ScriptedRun(60.0f);
  const std::vector<glm::vec3> b = ScriptedRun(60.0f);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly and not within a tolerance: over 1800 frames, a tiny difference in the
    // order or the arithmetic of the simulation would grow into a visible one.
    EXPECT_EQ(a[i].x, b[i].x) << "car " << i;
    EXPECT_EQ(a[i].y, b[i].y) << "car " << i;
    EXPECT_EQ(a[i].z, b[i].z) << "car " << i;
  }
  EXPECT_GT(glm::length(a[1] - a[2]), 1.0f);  // the cars really drove
}

}  // namespace
}  // namespace brim
