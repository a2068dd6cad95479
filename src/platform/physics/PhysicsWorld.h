#pragma once
// The scene's Bullet world, stepped by the engine at a fixed 1/120 s of scaled time (so
// nothing moves at time scale 0, and slow motion slows it). Each step:
//   1. pending changes of bodies and colliders are built; static colliders, triggers and
//      kinematic bodies follow their objects' transforms;
//   2. pre-step hooks run (vehicles apply their controls);
//   3. Bullet steps once; contacts and trigger overlaps are gathered inside that step;
//   4. dynamic bodies write their poses to their objects;
//   5. OnTriggerEnter / OnTriggerExit / OnCollisionEnter go to the components of both
//      objects, once when an overlap or contact begins (and, for triggers, ends).
// Reach it with scene.System<PhysicsWorld>().
#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/physics/Collision.h"

class btDiscreteDynamicsWorld;
class btActionInterface;
class btCollisionObject;

namespace brim {

class Collider;
class MeshRayIndex;
class Rigidbody;
class GameObject;

class PhysicsWorld : public SceneSystem {
 public:
  static constexpr float kFixedStep = 1.0f / 120.0f;
  // Collision groups, for code that casts its own rays against the world.
  static constexpr int kGroupDynamic = 1, kGroupStatic = 2, kGroupKinematic = 4, kGroupTrigger = 16;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(float dt) override;

  Scene& scene() const { return scene_; }
  glm::vec3 gravity() const;
  void SetGravity(glm::vec3 g);
  long stepCount() const;
  double simulatedTime() const;

  struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
  };
  // Closest hit along the ray, triggers left out unless asked for.
  bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RayHit* hit = nullptr,
               const Rigidbody* ignore = nullptr, bool hitTriggers = false);

  // The present state of the contact between `self` and `other`, as `self` sees it, from the
  // latest step. contactCount is 0 (and impulse and relative velocity zero) when they no
  // longer touch or either collider is gone.
  Collision CurrentContact(const Collider* self, const Collider* other);
  // The same for a record handed out earlier (OnCollisionEnter, the player-collision event).
  Collision CurrentContact(const Collision& earlier);
  // Pairs in contact in the latest step.
  int contactPairCount() const;

  // Runs before every Bullet step, in registration order; returns an id for removal.
  int AddPreStepHook(std::function<void(float dt)> hook);
  void RemovePreStepHook(int id);
  // A Bullet action (a vehicle) that lives with a body: it is in the world exactly while the
  // body is. The caller owns the action and must detach it before deleting it.
  void AttachAction(Rigidbody* body, btActionInterface* action);
  void DetachAction(btActionInterface* action);

  btDiscreteDynamicsWorld* bullet();
  // Dynamic and kinematic Bullet objects in the world (vehicles look for other cars here).
  const std::vector<btCollisionObject*>& movingObjects();
  // Changes whenever a static object is added, removed or moved, so callers can cache them.
  long staticRevision() const;
  // Builds pending changes now (before queries or teleports outside the step).
  void Sync();
  // The collider a Bullet object stands for (the first part of a compound body).
  Collider* ColliderOf(const btCollisionObject* o) const;
  // For a piece of a static triangle-mesh collider, its ray index (built on first use, alive
  // as long as the piece); null for anything else. Short rays cast through it cost a fraction
  // of Bullet's ray test and hit exactly the same.
  const MeshRayIndex* RayIndexOf(const btCollisionObject* o);

  // --- for Rigidbody and Collider ---
  void Attach(Rigidbody* rb);
  void Detach(Rigidbody* rb);
  void Forget(Rigidbody* rb);
  void Attach(Collider* c);
  void Detach(Collider* c);
  void Forget(Collider* c);
  void MarkDirty(GameObject* o);
  Rigidbody* BodyOf(const Collider* c) const;
  void TeleportBody(Rigidbody* rb, bool resetVelocity);

 private:
  struct Impl;
  Scene& scene_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brim
