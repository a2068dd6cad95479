// What the content check refuses in a track and in a level's layout on it: a road that
// crosses itself, a grid wider than the road, a spawn off the road, checkpoints out of route
// order or too far apart. Each case is a small road and a level's grid on it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/vehicle/TrackGeometry.h"
#include "race/LevelBuilder.h"

namespace brim {
namespace {

// Builds a road and a grid for each case and compares the problems found with an expected piece of
// text. Road and Problems supply a sound default, and a case changes the track before Build or the
// level before LayoutProblems. A track that Build refuses ends the case there, so both kinds of
// problem come back as one string.
TrackDesc Road(bool closed) {
  TrackDesc d;
  d.name = "check";
  d.closed = closed;
  d.width = 14.0f;
  if (closed) {
    // The twelve points are 30 degrees apart and stop at 330, so the first is not repeated; the
    // closed flag joins the ends.
    for (int i = 0; i < 12; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
      d.points.emplace_back(300.0f * std::cos(a), 0.0f, 200.0f * std::sin(a));
    }
  } else {
    // This road is about 1500 m long, so two checkpoints cannot keep every gap within 600 m.
    d.points = {{0, 0, 0}, {0, 2, -300}, {40, 6, -700}, {0, 0, -1100}, {-30, 0, -1500}};
  }
  return d;
}

struct Case {
  const char* name;
  bool closed;
  std::function<void(TrackDesc&)> track;
  std::function<void(LevelBuilder&)> level;
  const char* problem;  // "" = none; else a piece of the one message expected
};

std::string Problems(const Case& c) {
  TrackDesc d = Road(c.closed);
  if (c.track) c.track(d);
  TrackError err;
  std::optional<TrackGeometry> g = TrackGeometry::Build(d, &err);
  if (!g) return err.field + ": " + err.reason;
  LevelBuilder lb;
  lb.playerLane = 0.75f;
  lb.playerRow = 1;
  LevelBuilder::Opponent o;
  o.name = "Rival";
  // Lane -2 is reported as -8.0 m, so one lane unit is 4 m. The default lanes of 0.75 and -0.75
  // lie 3 m from the centre, inside the 7 m half-width.
  o.lane = -0.75f;
  lb.opponents = {o};
  if (c.level) c.level(lb);
  std::string all;
  for (const std::string& p : lb.LayoutProblems(*g)) all += (all.empty() ? "" : " | ") + p;
  return all;
}

TEST(TrackCheck, RefusesRoadsAndLayoutsThatCannotBeRaced) {
  const std::vector<Case> cases = {
      {"a sound sprint", false, nullptr, nullptr, ""},
      {"a sound circuit with its own checkpoints", true,
       [](TrackDesc& d) { d.checkpoints = {5, 300, 600, 900, 1200}; }, nullptr, ""},
      {"a figure of eight", true,
       [](TrackDesc& d) {
         // The fifth point comes back to within half a metre of the first, so the two loops meet
         // in the middle.
         d.points = {{0, 0, 0}, {200, 0, 200}, {400, 0, 0}, {200, 0, -200}, {0, 0, 0.5f}, {-200, 0, 200},
                     {-400, 0, 0}, {-200, 0, -200}};
       },
       nullptr, "crosses itself"},
      {"a grid wider than the road", false, [](TrackDesc& d) { d.width = 8.0f; }, nullptr,
       "too narrow for its grid"},
      {"a grid lane outside a wide road", false, nullptr, [](LevelBuilder& b) { b.opponents[0].lane = -2.0f; },
       "'Rival' stands -8.0 m from the centre"},
      {"a spawn behind the start of the road", false, nullptr,
       [](LevelBuilder& b) {
         b.startDistance = 8.0f;
         b.playerRow = 2;
       },
       "the player spawns off the road"},
      {"checkpoints out of order", true, [](TrackDesc& d) { d.checkpoints = {5, 400, 300, 900}; }, nullptr,
       "is not after checkpoint"},
      {"checkpoints 700 m apart", true, [](TrackDesc& d) { d.checkpoints = {5, 705, 1000, 1300}; }, nullptr,
       "more than 600 m"},
      {"a lap with a long way home after its last checkpoint", true,
       [](TrackDesc& d) { d.checkpoints = {5, 300, 500}; }, nullptr, "the last and the first checkpoint"},
      {"too few spaced checkpoints on a long sprint", false, nullptr, [](LevelBuilder& b) { b.checkpointCount = 2; },
       "more than 600 m"},
      {"a level start past the track's first checkpoints", true,
       [](TrackDesc& d) { d.checkpoints = {5, 300, 600, 900, 1200}; }, [](LevelBuilder& b) { b.startDistance = 400.0f; },
       "after the start line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = Problems(c);
    // An empty piece has to be compared exactly, because find("") succeeds on any string and would
    // hide a problem.
    if (!*c.problem) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_NE(got.find(c.problem), std::string::npos) << got;
    }
  }
}

}  // namespace
}  // namespace brim
