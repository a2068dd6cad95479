#pragma once
// Base of the collision shapes. A collider on an object with an enabled Rigidbody becomes part
// of that body (trigger colliders excepted: they follow the object on their own). A collider
// without a body is static: it stays where its object is and moves when the object is moved.
// A trigger has no contact response; it reports overlaps through OnTriggerEnter/Exit.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "platform/engine/Component.h"

class btCollisionShape;

namespace brim {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset of the shape in the object's frame
  float friction = 0.6f;
  float restitution = 0.0f;

  // The enabled body this collider belongs to, or null when it is static (triggers: null).
  Rigidbody* attachedRigidbody() const;
  // Call after changing the shape's data or the flags above while the collider is enabled.
  void Refresh();

  // Shape in the object's frame without `center` (the world adds that), with the object's
  // scale applied. Null when there is nothing to collide with (an empty mesh).
  virtual std::shared_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const = 0;
  // A big static collider may come in pieces, each its own Bullet object with small bounds,
  // so a car only meets the pieces beside it. Bodies always use CreateShape.
  virtual std::vector<std::shared_ptr<btCollisionShape>> CreatePieces(glm::vec3 scale) const {
    return {CreateShape(scale)};
  }
  // Mesh colliders never join a moving body.
  virtual bool staticOnly() const { return false; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void DescribeCollider(Fields& f);

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  bool live_ = false;  // enabled and in the world's books
};

}  // namespace brim
