// The lobby's weather in the race: the light, sky and fog of each weather, rain only where it
// rains and falling with the view, a wet road in the rain, and an unknown name left alone.
#include "race/RaceWeather.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneView.h"
#include "race/LevelModel.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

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
    minimap->targetTexture = "minimap";
    GameObject* level = w.Create("Level");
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
  s.w.Frames(3);
  const glm::vec3 b = s.weather->rain()->transform().position();
  EXPECT_LT(b.y, a.y) << "the streaks fall";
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
