#pragma once
// The hum of a car's engine: a looping engine tone on the car whose pitch climbs with the
// car's speed and which falls silent while the engine is off or the game is paused (time
// scale 0). Its loudness follows the master
// and effects volume settings. Windowed play puts one on the player's car.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class CarController;
class Engine;

class EngineSound : public Component {
  BRIM_COMPONENT(EngineSound)

 public:
  float idlePitch = 0.55f;  // at standstill
  float topPitch = 1.9f;    // at the car's top speed
  float volume = 0.45f;     // before the volume settings

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Pitch for a speed, as a share of the top speed (clamped to 0..1).
  float PitchFor(float speedShare) const;
  AudioSource* source() const { return source_.get(); }

  // Gives the player's car (the kit's CarController::Player(engine)) an engine sound if it has none;
  // returns the sound, or null while there is no player car.
  static EngineSound* AttachToPlayer(Engine& engine);

 private:
  Ref<AudioSource> source_;
  Ref<CarController> car_;
};

}  // namespace brim
