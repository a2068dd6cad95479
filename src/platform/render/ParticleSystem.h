#pragma once
// A light particle system for the race's effects: tyre smoke that drifts, grows and fades, and
// sparks that fly off a contact, fall and burn out. Simulated on the CPU with a fixed pool;
// drawn by the scene renderer as camera-facing quads.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace brim {

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec4 colour{1.0f};  // alpha fades with age
  float size = 0.5f;       // metres across
  float growth = 0.0f;     // metres per second
  float age = 0.0f;
  float life = 1.0f;       // seconds
  float gravity = 0.0f;    // fraction of g pulling it down (sparks fall, smoke rises)
  bool glowing = false;    // drawn unlit (sparks)
};

class ParticleSystem {
 public:
  explicit ParticleSystem(size_t capacity = 1500) : capacity_(capacity) {}

  // One puff of tyre smoke at a wheel's contact patch; `carVelocity` gives it some drift.
  void EmitSmoke(glm::vec3 position, glm::vec3 carVelocity);
  // A burst of `count` sparks off a contact whose normal points away from the surface hit.
  void EmitSparks(glm::vec3 position, glm::vec3 normal, int count);
  // Ages, moves and drops particles; dt <= 0 (a paused game) freezes them.
  void Update(float dt);
  void Clear() { particles_.clear(); }
  // A smaller pool drops the oldest particles at once.
  void SetCapacity(size_t capacity);

  const std::vector<Particle>& particles() const { return particles_; }
  size_t capacity() const { return capacity_; }

 private:
  void Add(const Particle& p);
  float Random();  // 0..1
  size_t capacity_;
  std::vector<Particle> particles_;
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace brim
