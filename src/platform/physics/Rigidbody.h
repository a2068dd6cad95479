#pragma once
// A body simulated by the scene's physics world. Dynamic bodies move under forces and write
// their pose to the object's transform after every step; kinematic bodies follow the
// transform and push dynamic ones; static bodies never move. The body's shape is made of the
// non-trigger colliders on the same object. Moving a live dynamic body's transform from code
// moves the body there (velocity kept); Teleport also stops it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"

class btRigidBody;

namespace brim {

class PhysicsWorld;

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody : public Component {
  BRIM_COMPONENT(Rigidbody)

 public:
  ~Rigidbody() override;

  BodyType bodyType = BodyType::Dynamic;
  float mass = 1.0f;          // kg (dynamic bodies)
  float drag = 0.0f;          // linear damping, 0..1 per second
  float angularDrag = 0.05f;  // angular damping, 0..1 per second
  bool useGravity = true;
  bool neverSleep = false;    // vehicles: a parked car must still wake for its wheels

  void Describe(Fields& f) override;

  bool isDynamic() const { return bodyType == BodyType::Dynamic; }
  // True while the body takes part in the simulation.
  bool inWorld() const;

  glm::vec3 velocity() const;
  void SetVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(glm::vec3 w);
  // World-space force (N) for the next step, through the centre of mass.
  void AddForce(glm::vec3 f);
  void AddImpulse(glm::vec3 impulse);
  void AddForceAtPosition(glm::vec3 f, glm::vec3 worldPoint);
  void AddTorque(glm::vec3 t);
  // Applies mass, drag and gravity changes to a live body.
  void ApplyProperties();
  // Places the body (and its object) at once; stops it unless asked not to.
  void Teleport(glm::vec3 position, glm::quat rotation, bool resetVelocity = true);

  // The Bullet body, created the first time the body enters the world and kept for the
  // component's lifetime (vehicles hold on to it). Null before that.
  btRigidBody* bullet() const { return body_; }
  PhysicsWorld* world() const { return world_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;  // owned by the world's entry
  bool live_ = false;
};

}  // namespace brim
