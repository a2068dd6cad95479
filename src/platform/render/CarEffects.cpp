/*
 * Turns car motion and collisions into smoke and sparks. Update, run once a frame, adds a
 * collision listener to each newly found car, then emits rear smoke for cars that slide, launch or
 * lock up. The listeners only queue hits; the end of Update turns the queue into sparks before it
 * moves the particles. After Detach, another Update starts watching again.
 */
#include "platform/render/CarEffects.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

namespace brim {
namespace {
constexpr float kPuffsPerSecond = 16.0f;  // per smoking wheel
}

CarEffects::~CarEffects() { Detach(); }

void CarEffects::Detach() {
  // The listeners capture this object, so they must come off before it dies; cars already gone are
  // skipped.
  for (auto& [key, w] : cars_)
    if (CarController* c = w.car.get()) c->onCollision.RemoveListener(w.listener);
  cars_.clear();
  hits_.clear();
}

void CarEffects::Update(Engine& engine, float dt, ParticleSystem& particles) {
  std::erase_if(cars_, [](const auto& kv) { return !kv.second.car; });
  for (CarController* car : CarController::All(engine)) {
    auto [it, added] = cars_.try_emplace(car);
    Watched& w = it->second;
    if (added || w.car.get() != car) {
      w.car = Ref<CarController>(car);
      w.listener = car->onCollision.AddListener([this](const Collision& c) {
        const float speed = glm::length(c.relativeVelocity);
        if (speed < kSparkSpeed || c.contacts.empty()) return;
        const ContactPoint& p = c.contacts.front();
        // Sparks grow with speed: 2.5 m/s gives 5, and 15 m/s or more gives 30.
        hits_.push_back({p.point, p.normal, std::clamp(static_cast<int>(speed * 2.0f), 4, 30)});
      });
    }
    if (dt <= 0.0f || !car->gameObject()->activeInHierarchy() || car->wheelsOnGround() == 0) continue;
    Rigidbody* rb = car->rigidbody();
    if (!rb) continue;
    const Transform& t = car->gameObject()->transform();
    const glm::quat rot = t.rotation();
    const glm::vec3 v = rb->velocity();
    const glm::vec3 right = rot * glm::vec3(1, 0, 0);
    const float sideways = std::abs(glm::dot(v, right));
    const CarInputs& in = car->appliedInputs();
    const float speedKmh = car->currentSpeed();
    const bool sliding = sideways > kSlideSpeed;
    const bool launching = car->engineRunning() && in.throttle > 0.8f && speedKmh < 30.0f && speedKmh > 1.0f;
    const bool lockedRear = in.handbrake > 0.5f && speedKmh > 20.0f;
    if (!sliding && !launching && !lockedRear) {
      w.smokeDue = 0.0f;
      continue;
    }
    // Wheelspin off the line smokes lighter than a slide.
    w.smokeDue += (sliding || lockedRear ? 1.0f : 0.4f) * kPuffsPerSecond * dt;
    // At 60 frames a second a slide adds about 0.27 a frame, so the fourth frame reaches 1.07,
    // emits a puff on each side and carries 0.07 on.
    for (; w.smokeDue >= 1.0f; w.smokeDue -= 1.0f)
      for (float side : {-0.5f, 0.5f}) {
        const glm::vec3 local{side * car->trackWidth, 0.1f, -0.5f * car->wheelBase};
        particles.EmitSmoke(t.position() + rot * local, v);
      }
  }
  // While time stands still the hits wait in the queue.
  if (dt > 0.0f) {
    for (const Hit& h : hits_) particles.EmitSparks(h.point, h.normal, h.sparks);
    hits_.clear();
  }
  particles.Update(dt);
}

}  // namespace brim
