#pragma once
// What a collision looks like to one of the two objects involved. Directions are from the
// receiving object's point of view: `impulse` is the total impulse the contact applied to
// this object, contact normals point from the other object towards this one, and
// `relativeVelocity` is this object's velocity minus the other's, taken before the step in
// which the contact was solved (so it still shows the speed of the hit).
#include <glm/glm.hpp>

#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
  glm::vec3 point{0.0f};   // world space, midway between the two surfaces
  glm::vec3 normal{0.0f};  // unit, from the other object towards this one
  float separation = 0.0f; // negative while the surfaces overlap
  float impulse = 0.0f;    // normal impulse of this point in the last step, N·s
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  glm::vec3 impulse{0.0f};  // N·s, sum over the contact points (normal and friction)
  std::vector<ContactPoint> contacts;
  int contactCount = 0;
  glm::vec3 relativeVelocity{0.0f};  // m/s, this body minus the other body
  Rigidbody* rigidbody = nullptr;    // the other object's body; null for a static collider
  float otherMass = 0.0f;            // mass of that body; 0 when there is none
  Collider* collider = nullptr;      // the other object's collider
  GameObject* gameObject = nullptr;  // the other object
  Collider* thisCollider = nullptr;  // ours

  // Weak handles of the two colliders, so a record kept across frames can be refreshed
  // (PhysicsWorld::CurrentContact) without touching destroyed objects.
  Ref<Collider> self;
  Ref<Collider> other;

  const ContactPoint* GetContact(int i) const {
    return i >= 0 && i < static_cast<int>(contacts.size()) ? &contacts[i] : nullptr;
  }
};

}  // namespace brim
