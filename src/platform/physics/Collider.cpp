/*
 * Passes a collider's life-cycle events on to the PhysicsWorld, which sets world_ and live_ in
 * Attach; Forget clears world_, so the destructor does nothing more when OnDestroy has already
 * run.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace brim {

Collider::~Collider() {
  if (world_) world_->Forget(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  return world_ && live_ ? world_->BodyOf(this) : nullptr;
}

void Collider::Refresh() {
  if (world_ && live_) world_->MarkDirty(gameObject());
}

void Collider::OnEnable() { scene().System<PhysicsWorld>().Attach(this); }

void Collider::OnDisable() {
  if (world_) world_->Detach(this);
}

void Collider::OnDestroy() {
  if (world_) world_->Forget(this);
}

void Collider::DescribeCollider(Fields& f) {
  f.Field("isTrigger", isTrigger);
  f.Field("center", center);
  f.Field("friction", friction);
  f.Field("restitution", restitution);
}

}  // namespace brim
