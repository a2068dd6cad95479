/*
 * Forwards velocity, force and placement requests to a Bullet body that the physics world owns, so
 * the pointers kept here are borrowed. Enabling attaches the component to the scene's
 * PhysicsWorld, disabling detaches it, and destruction makes the world forget it. Until a body
 * exists, velocity reads give zero and velocity or force calls do nothing; those calls also ignore
 * bodies that are not dynamic.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace brim {
namespace {
btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Rigidbody::~Rigidbody() {
  if (world_) world_->Forget(this);
}

void Rigidbody::Describe(Fields& f) {
  // The numbers must match the values of BodyType.
  f.Enum("bodyType", bodyType, {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  f.Field("mass", mass);
  f.Field("drag", drag);
  f.Field("angularDrag", angularDrag);
  f.Field("useGravity", useGravity);
  f.Field("neverSleep", neverSleep);
}

bool Rigidbody::inWorld() const { return world_ && body_ && body_->isInWorld(); }

glm::vec3 Rigidbody::velocity() const { return body_ ? Gl(body_->getLinearVelocity()) : glm::vec3(0.0f); }

void Rigidbody::SetVelocity(glm::vec3 v) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  body_->setLinearVelocity(Bt(v));
  // Bullet does not move a sleeping body, so without the wake-up a new velocity would have no
  // effect until something else disturbed it.
  body_->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return body_ ? Gl(body_->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  body_->setAngularVelocity(Bt(w));
  body_->activate(true);
}

void Rigidbody::AddForce(glm::vec3 f) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  body_->applyCentralForce(Bt(f));
  body_->activate(true);
}

void Rigidbody::AddImpulse(glm::vec3 impulse) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  body_->applyCentralImpulse(Bt(impulse));
  body_->activate(true);
}

void Rigidbody::AddForceAtPosition(glm::vec3 f, glm::vec3 p) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  // Bullet wants the lever arm from the centre of mass, not a world point: p at x = 3 with the
  // centre at x = 1 gives an arm of 2.
  body_->applyForce(Bt(f), Bt(p) - body_->getCenterOfMassPosition());
  body_->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 t) {
  if (!body_ || bodyType != BodyType::Dynamic) return;
  body_->applyTorque(Bt(t));
  body_->activate(true);
}

void Rigidbody::ApplyProperties() {
  if (world_ && live_) world_->MarkDirty(gameObject());
}

void Rigidbody::Teleport(glm::vec3 position, glm::quat rotation, bool resetVelocity) {
  // TeleportBody is handed no pose, so the transform has to be set first.
  transform().SetPosition(position);
  transform().SetRotation(rotation);
  if (world_) world_->TeleportBody(this, resetVelocity);
}

void Rigidbody::OnEnable() { scene().System<PhysicsWorld>().Attach(this); }

void Rigidbody::OnDisable() {
  if (world_) world_->Detach(this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->Forget(this);
}

}  // namespace brim
