/*
 * Spawns, moves and retires smoke and spark particles in a pool of limited size. The emitters fill
 * in a particle from the random generator and pass it to Add, which keeps the pool within its
 * capacity; Update then advances what is there and erases what has outlived its life. Particle
 * order carries no meaning, since Add may overwrite a slot in the middle and SetCapacity may sort.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace brim {

// A xorshift generator: a non-zero seed stays non-zero. The low 24 bits fit a float exactly, so
// the result runs from 0 to 1 with both ends included.
float ParticleSystem::Random() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticleSystem::Add(const Particle& p) {
  // A full pool gives up its oldest particle: the newest smoke is the one in view.
  if (particles_.size() >= capacity_) {
    if (capacity_ == 0) return;
    // Age counts as a share of life: a spark 0.2 s into 0.25 s (0.8) goes before smoke 0.8 s into
    // 1.6 s (0.5).
    auto oldest = std::max_element(particles_.begin(), particles_.end(),
                                   [](const Particle& a, const Particle& b) { return a.age / a.life < b.age / b.life; });
    *oldest = p;
    return;
  }
  particles_.push_back(p);
}

void ParticleSystem::SetCapacity(size_t capacity) {
  capacity_ = capacity;
  if (particles_.size() <= capacity_) return;
  // Youngest share of life first, so the resize cuts off those nearest their end.
  std::sort(particles_.begin(), particles_.end(),
            [](const Particle& a, const Particle& b) { return a.age / a.life < b.age / b.life; });
  particles_.resize(capacity_);
}

void ParticleSystem::EmitSmoke(glm::vec3 position, glm::vec3 carVelocity) {
  Particle p;
  p.position = position + glm::vec3(Random() - 0.5f, 0.1f, Random() - 0.5f) * 0.4f;
  // Smoke is left behind: it keeps a little of the car's motion and rises slowly.
  p.velocity = carVelocity * 0.15f + glm::vec3(Random() - 0.5f, 0.6f + 0.5f * Random(), Random() - 0.5f);
  const float grey = 0.78f + 0.12f * Random();
  p.colour = {grey, grey, grey, 0.45f};
  p.size = 0.6f + 0.3f * Random();
  p.growth = 1.6f;
  p.life = 1.1f + 0.6f * Random();
  // Negative gravity lifts: 9.81 * 0.02 adds about 0.2 m/s upwards per second.
  p.gravity = -0.02f;
  Add(p);
}

void ParticleSystem::EmitSparks(glm::vec3 position, glm::vec3 normal, int count) {
  const float len = glm::length(normal);
  const glm::vec3 n = len > 1e-4f ? normal / len : glm::vec3(0, 1, 0);
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.position = position;
    const glm::vec3 scatter = glm::vec3(Random() - 0.5f, Random() * 0.8f, Random() - 0.5f) * 2.0f;
    p.velocity = (n + scatter) * (4.0f + 5.0f * Random());
    p.colour = {1.0f, 0.72f + 0.2f * Random(), 0.25f, 0.95f};
    p.size = 0.12f + 0.08f * Random();
    p.life = 0.25f + 0.3f * Random();
    p.gravity = 1.0f;
    p.glowing = true;
    Add(p);
  }
}

void ParticleSystem::Update(float dt) {
  if (dt <= 0.0f) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= 9.81f * p.gravity * dt;
    // Air slows both; smoke much more than sparks.
    p.velocity *= std::exp(-(p.glowing ? 0.8f : 1.8f) * dt);
    // Uses the velocity just updated. The exponential drag above gives the same slowing over a
    // second whether it is cut into few steps or many.
    p.position += p.velocity * dt;
    p.size += p.growth * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace brim
