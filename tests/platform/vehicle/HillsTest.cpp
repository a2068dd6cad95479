// Roads with shape: a car driven by the AI up a climb, over a crest, through a dip and round
// banked corners keeps its wheels on the road; every shipped track builds and the AI laps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct Drive {
  int laps = 0;
  float worstLateral = 0.0f;  // metres off the centre line
  float worstHeight = 0.0f;   // metres between the car and the road under it
  float lowestLoad = 1e9f;    // vertical acceleration + g at the lightest moment, m/s²
  float seconds = 0.0f;
  int recoveries = 0;
};

// Drives one AI car from the start until it has done a lap (closed) or reached the end (open).
Drive DriveOnce(Engine& e, GameObject* track, float maxKmh, float timeLimit) {
  RacingLine* line = track->GetComponent<RacingLine>();
  GameObject* o = e.CreateObject("Car");
  glm::vec3 p;
  glm::quat q;
  const float start = line->closed() ? line->length() - 15.0f : 15.0f;
  line->CarPose(start, 0.0f, p, q);
  o->transform().localPosition = p;
  o->transform().localRotation = q;
  auto* car = o->AddComponent<CarController>();
  car->maxSpeed = maxKmh;
  AIDriver* ai = o->AddComponent<AIDriver>();
  Drive d;
  float lastVy = 0.0f;
  for (int f = 0; f < static_cast<int>(timeLimit / kFrame); ++f) {
    e.Step(kFrame);
    d.seconds += kFrame;
    const glm::vec3 pos = o->transform().position();
    float lateral = 0.0f;
    const float s = line->Project(pos, ai->progress() >= 0.0f ? std::fmod(ai->progress(), line->length()) : -1.0f, &lateral);
    d.worstLateral = std::max(d.worstLateral, std::fabs(lateral));
    d.worstHeight = std::max(d.worstHeight, std::fabs(pos.y - line->PointAt(s, lateral).y));
    if (Rigidbody* rb = car->rigidbody()) {
      const float vy = rb->velocity().y;
      if (f > 60) d.lowestLoad = std::min(d.lowestLoad, (vy - lastVy) / kFrame + 9.81f);
      lastVy = vy;
    }
    if (line->closed() ? ai->lapsCompleted() >= 1 : s > line->length() - 30.0f) {
      d.laps = 1;
      break;
    }
  }
  d.recoveries = ai->recoveries();
  return d;
}

TEST(Hills, CarClimbsCrestsDipsAndBanksOnTheRoad) {
  Engine e;
  TrackDesc d;
  d.name = "hill loop";
  d.closed = true;
  d.width = 14.0f;
  d.banking_deg = 12.0f;
  // A long climb to a crest, a drop into a dip and a rise out of it, joined by banked bends.
  d.points = {{0, 0, 0},      {0, 6, -150},   {0, 16, -280}, {0, 18, -330}, {0, 8, -450},
              {40, 2, -560},  {160, 2, -600}, {280, 4, -560}, {320, 4, -450}, {320, -4, -300},
              {320, 0, -150}, {280, 0, -40},  {160, 0, 0},    {60, 0, 20}};
  GameObject* track = TrackBuilder::Create(e, d, "test hill loop");
  ASSERT_NE(track, nullptr);
  const RacingLine* line = track->GetComponent<RacingLine>();
  float top = -1e9f, bottom = 1e9f, bank = 0.0f;
  for (const TrackSample& s : line->geometry()->samples()) {
    top = std::max(top, s.pos.y);
    bottom = std::min(bottom, s.pos.y);
    bank = std::max(bank, std::acos(std::clamp(s.normal.y, -1.0f, 1.0f)));
  }
  ASSERT_GT(top - bottom, 18.0f) << "the road really climbs";
  ASSERT_GT(glm::degrees(bank), 8.0f) << "the bends really bank";

  const Drive r = DriveOnce(e, track, 170.0f, 200.0f);
  EXPECT_EQ(r.laps, 1) << "after " << r.seconds << " s";
  EXPECT_LT(r.worstLateral, d.width * 0.5f) << "wheels inside the road edge";
  EXPECT_LT(r.worstHeight, 2.5f) << "the car follows the road up and down";
  EXPECT_LT(r.lowestLoad, 9.81f * 0.8f) << "the crest lightens the car";
  EXPECT_EQ(r.recoveries, 0);
}

std::vector<std::string> ShippedTracks() {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(BRIM_CONTENT_DIR) / "tracks";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json") out.push_back("tracks/" + entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class ShippedTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedTrack, BuildsAndTheAILapsIt) {
  Engine e;
  GameObject* track = TrackBuilder::Create(e, GetParam());
  ASSERT_NE(track, nullptr);
  const RacingLine* line = track->GetComponent<RacingLine>();
  // A quick car, so a lap stays short; corners still have to be taken on the road.
  const Drive r = DriveOnce(e, track, 200.0f, 30.0f + line->length() / 12.0f);
  EXPECT_EQ(r.laps, 1) << "stopped " << r.seconds << " s in";
  EXPECT_LT(r.worstLateral, line->width() * 0.5f + 0.5f) << "off the road";
  EXPECT_EQ(r.recoveries, 0);
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedTrack, ::testing::ValuesIn(ShippedTracks()), [](const auto& info) {
  std::string n = info.param.substr(7, info.param.size() - 12);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
}  // namespace brim
