// The lobby's weather in the race: the light, sky and fog of each weather, rain only where it
// rains and falling with the view, a wet road in the rain, lamplight on the road and headlight
// beams after dark, and an unknown name left alone.
#include "race/RaceWeather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneView.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrackGeometry.h"
#include "race/LevelModel.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Builds a small world for a weather name and compares what RaceWeather does to the sun and the
// cameras with the WeatherLook that Find returns for that name. Scene creates the light and both
// cameras before the level and then runs one frame, so a test starts with the weather already
// applied. The road colour and the lamp mesh come from static functions and are tested without a
// Scene.
struct Scene {
  TestWorld w;
  Light* sun = nullptr;
  Camera* view = nullptr;
  Camera* minimap = nullptr;
  RaceWeather* weather = nullptr;

  explicit Scene(const std::string& name) {
    sun = w.Create("Sun")->AddComponent<Light>();
    view = w.Create("RaceCamera")->AddComponent<Camera>();
    minimap = w.Create("MiniMap")->AddComponent<Camera>();
    // The texture target is what tells this camera apart from the race camera, whose background
    // takes the sky colour.
    minimap->targetTexture = "minimap";
    GameObject* level = w.Create("Level");
    // The name is stored before RaceWeather is added, so the component finds it however early it
    // reads the level.
    level->AddComponent<LevelModel>()->weather = name;
    weather = level->AddComponent<RaceWeather>();
    w.Frames(1);
  }
};

TEST(RaceWeather, EachWeatherSetsItsLightSkyAndFog) {
  struct Case {
    const char* weather;
    bool rain;
  };
  const Color minimapSky = Camera{}.clearColor;
  // With these starting values the check after the loop is 0 > 4 * 1, which is false, so it cannot
  // pass if neither density was recorded.
  float clearest = 1.0f, thickest = 0.0f;
  for (const Case& c : {Case{"Day", false}, Case{"Dusk", false}, Case{"Night", false}, Case{"Overcast", false},
                        Case{"Rain", true}, Case{"Fog", false}}) {
    SCOPED_TRACE(c.weather);
    Scene s(c.weather);
    const WeatherLook* look = RaceWeather::Find(c.weather);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(s.sun->fogDensity, look->fogDensity);
    EXPECT_EQ(s.sun->intensity, look->intensity);
    EXPECT_EQ(s.view->clearColor, look->sky);
    EXPECT_EQ(s.minimap->clearColor, minimapSky) << "a camera drawing into a texture keeps its own background";
    EXPECT_EQ(s.weather->rain() != nullptr, c.rain);
    if (std::string(c.weather) == "Day") clearest = look->fogDensity;
    if (std::string(c.weather) == "Fog") thickest = look->fogDensity;
  }
  EXPECT_GT(thickest, 4.0f * clearest) << "fog must read as fog";
  EXPECT_LT(RaceWeather::Find("Night")->intensity, RaceWeather::Find("Day")->intensity);
}

TEST(RaceWeather, RainFollowsTheViewAndFalls) {
  Scene s("Rain");
  ASSERT_NE(s.weather->rain(), nullptr);
  s.view->transform().SetPosition({300.0f, 12.0f, -40.0f});
  s.w.Frames(1);
  const glm::vec3 a = s.weather->rain()->transform().position();
  EXPECT_NEAR(a.x, 300.0f, 2.0f);
  EXPECT_NEAR(a.z, -40.0f, 2.0f);
  // The heights are compared directly, so this holds only while the streaks do not wrap within
  // these three frames.
  s.w.Frames(3);
  const glm::vec3 b = s.weather->rain()->transform().position();
  EXPECT_LT(b.y, a.y) << "the streaks fall";
  // The view is at height 12, so the lowest allowed position is 12 - 6 - 18 = -12, with 0.01 for
  // rounding. A fall that never wrapped would go below it in time.
  EXPECT_GT(b.y, 12.0f - 6.0f - 18.0f - 0.01f) << "and wrap inside one block";
}

TEST(RaceWeather, OnlyRainWetsTheRoad) {
  const Color dry{0.2f, 0.2f, 0.25f, 1.0f};
  EXPECT_EQ(RaceWeather::Road("Day", dry), dry);
  EXPECT_EQ(RaceWeather::Road("Fog", dry), dry);
  const Color wet = RaceWeather::Road("Rain", dry);
  EXPECT_LT(wet.r, dry.r);
  EXPECT_LT(wet.b, dry.b);
}

// The setting is replaced before Build because StreetLightMesh receives only the finished geometry
// and has to find the setting there.
TrackGeometry Oval(const std::string& setting) {
  TrackDesc d;
  TrackError e;
  EXPECT_TRUE(LoadTrackFile(std::string(BRIM_CONTENT_DIR) + "/tracks/test_oval.json", d, e)) << e.reason;
  d.setting = setting;
  auto g = TrackGeometry::Build(d, &e);
  EXPECT_TRUE(g.has_value()) << e.reason;
  return *g;
}

TEST(RaceWeather, LampsLightPoolsOnTheRoadWhereTheSettingHasLamps) {
  struct Case {
    const char* setting;
    float strength;
    bool pools;
  };
  // An empty setting still has lamps. The last case has lamps but no strength, and must give an
  // empty mesh rather than invisible pools.
  for (const Case& c : {Case{"neon", 1.0f, true}, Case{"", 1.0f, true}, Case{"industrial", 0.3f, true},
                        Case{"desert", 1.0f, false}, Case{"mountain", 1.0f, false}, Case{"neon", 0.0f, false}}) {
    SCOPED_TRACE(std::string("setting '") + c.setting + "' at " + std::to_string(c.strength));
    const TrackGeometry t = Oval(c.setting);
    const auto m = RaceWeather::StreetLightMesh(t, c.strength);
    ASSERT_EQ(m->positions.size(), m->colours.size());
    EXPECT_EQ(!m->positions.empty(), c.pools);
    if (m->positions.empty()) continue;
    // Two triangles take 6 indices, so this asks for more than 100 quads' worth of mesh.
    EXPECT_GT(m->indices.size(), 100u * 6u) << "a pool under every lamp round the lap";
    float brightest = 0.0f;
    for (size_t i = 0; i < m->positions.size(); ++i) {
      float lateral = 0.0f;
      // Project turns a vertex back into a distance along the road and a sideways offset. The
      // offset is checked against half the width, and the distance gives the road height to
      // compare with.
      const float s = t.Project(m->positions[i], -1.0f, &lateral);
      ASSERT_LE(std::fabs(lateral), t.width() * 0.5f + 0.01f) << "on the road, not on the walls";
      EXPECT_NEAR(m->positions[i].y, t.SampleAt(s).pos.y + 0.05f, 0.1f) << "just above the surface";
      brightest = std::max(brightest, m->colours[i].a);
    }
    EXPECT_GT(brightest, 0.05f);
    EXPECT_LT(brightest, 0.5f) << "light on the road, not paint";
    // Faces up, so the renderer does not cull it as a back face.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const glm::vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                      d = m->positions[m->indices[i + 2]];
      // For a = (0,0,0), b = (0,0,1), d = (1,0,0) the cross product is (0,1,0), which faces up.
      // Swapping b and d gives -1, and a triangle without area gives 0, so both fail.
      ASSERT_GT(glm::cross(b - a, d - a).y, 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST(RaceWeather, CarsCarryHeadlightBeamsAfterDarkOnly) {
  for (const char* weather : {"Night", "Day"}) {
    SCOPED_TRACE(weather);
    Scene s(weather);
    GameObject* early = s.w.Create("Car");
    early->AddComponent<CarController>();
    s.w.Frames(1);
    GameObject* late = s.w.Create("Traffic");  // spawned after the start, like traffic
    late->AddComponent<CarController>();
    // The late car appears after the weather has started, so its beam proves that cars are still
    // picked up during the race.
    s.w.Run(1.0f);
    const bool night = std::string(weather) == "Night";
    EXPECT_EQ(s.weather->beams(), night ? 2 : 0);
    for (GameObject* car : {early, late}) {
      GameObject* beam = car->Find("Headlights");
      EXPECT_EQ(beam != nullptr, night);
      if (beam) EXPECT_LT(beam->GetComponent<MeshRenderer>()->material.color.a, 1.0f) << "blended over the road";
    }
  }
}

TEST(RaceWeather, AnUnknownWeatherKeepsTheScenesLight) {
  const Light before;
  Scene s("Sandstorm");
  EXPECT_EQ(RaceWeather::Find("Sandstorm"), nullptr);
  EXPECT_EQ(s.sun->fogDensity, before.fogDensity);
  EXPECT_EQ(s.sun->color, before.color);
  EXPECT_EQ(s.weather->rain(), nullptr);
}

}  // namespace
}  // namespace brim
