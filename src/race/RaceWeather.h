#pragma once
// Puts the race's weather and time of day, as the lobby names it ("Day", "Dusk", "Night",
// "Overcast", "Rain", "Fog"), into the picture: the sun's colour and strength, the ambient
// light, the sky and the fog, and for rain falling streaks round the camera and a darker, wet
// road. After dark the street lamps light pools on the road below them and every car throws a
// beam of headlight ahead, so a night race stays readable on a plain renderer without lights
// of its own. Added by the level builder next to the level's model; headless runs set the same
// values, which cost nothing without a renderer. An unknown name keeps the scene's own light.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class Camera;
class GameObject;
class TrackGeometry;
struct SceneMesh;

struct WeatherLook {
  const char* name;
  Color sun;
  float intensity;
  Color ambient;
  Color sky;
  float fogDensity;
  bool rain;
  float streetLight;  // 0..1: how strongly the lamps light the road below them
  float headlights;   // 0..1: how strongly the cars' beams show on the road
};

class RaceWeather : public Component {
  BRIM_COMPONENT(RaceWeather)

 public:
  std::string weather;  // taken from the level's model when empty

  void Describe(Fields& f) override;
  void Start() override;
  void LateUpdate() override;

  // The look for a weather name, or null for a name the game has no look for.
  static const WeatherLook* Find(const std::string& weather);
  // A road as it looks in this weather (darker when wet).
  static Color Road(const std::string& weather, Color dry);
  GameObject* rain() const { return rain_.get(); }
  GameObject* streetLight() const { return streetLight_.get(); }
  // The cars that carry a headlight beam so far.
  int beams() const { return static_cast<int>(lit_.size()); }
  // The pools of lamplight on a track's road, one lamp every `spacing` metres on alternate
  // sides where the setting has street lamps (the open country has none); empty otherwise.
  static std::shared_ptr<SceneMesh> StreetLightMesh(const TrackGeometry& track, float strength);

 private:
  void MakeRain();
  void MakeStreetLight();
  void LightCars();
  Ref<GameObject> rain_;
  Ref<GameObject> streetLight_;
  const WeatherLook* look_ = nullptr;
  std::shared_ptr<SceneMesh> beam_;
  std::vector<Ref<GameObject>> lit_;  // the cars given a beam
  float nextCarScan_ = 0.0f;
  std::vector<Ref<Camera>> views_;  // the cameras that draw the screen, found at the start
  float fall_ = 0.0f;
};

}  // namespace brim
