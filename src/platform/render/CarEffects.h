#pragma once
// Feeds the particle system from the cars: smoke from the rear tyres while a car slides
// sideways, spins its wheels away from a standstill or locks the handbrake, and sparks where a
// car hits something hard enough.
#include <map>

#include "platform/engine/Ref.h"
#include "platform/render/ParticleSystem.h"

namespace brim {

class Engine;

class CarController;

class CarEffects {
 public:
  CarEffects() = default;
  ~CarEffects();
  CarEffects(const CarEffects&) = delete;
  CarEffects& operator=(const CarEffects&) = delete;

  // Sideways speed (m/s) of a car's rear above which its tyres smoke.
  static constexpr float kSlideSpeed = 3.0f;
  // Speed of a hit (m/s) from which it throws sparks.
  static constexpr float kSparkSpeed = 2.5f;

  // One frame of dt seconds: emits for every car and moves the particles.
  void Update(Engine& engine, float dt, ParticleSystem& particles);
  // Drops the listeners on the cars (the effects go off with the quality level).
  void Detach();

 private:
  struct Watched {
    Ref<CarController> car;
    int listener = 0;
    float smokeDue = 0.0f;  // fractional puffs carried to the next frame
  };
  struct Hit {
    glm::vec3 point, normal;
    int sparks;
  };
  std::map<const CarController*, Watched> cars_;
  std::vector<Hit> hits_;
};

}  // namespace brim
