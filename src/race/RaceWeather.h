#pragma once
// Puts the race's weather and time of day, as the lobby names it ("Day", "Dusk", "Night",
// "Overcast", "Rain", "Fog"), into the picture: the sun's colour and strength, the ambient
// light, the sky and the fog, and for rain falling streaks round the camera and a darker, wet
// road. Added by the level builder next to the level's model; headless runs set the same
// values, which cost nothing without a renderer. An unknown name keeps the scene's own light.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class Camera;
class GameObject;

struct WeatherLook {
  const char* name;
  Color sun;
  float intensity;
  Color ambient;
  Color sky;
  float fogDensity;
  bool rain;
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

 private:
  void MakeRain();
  Ref<GameObject> rain_;
  std::vector<Ref<Camera>> views_;  // the cameras that draw the screen, found at the start
  float fall_ = 0.0f;
};

}  // namespace brim
