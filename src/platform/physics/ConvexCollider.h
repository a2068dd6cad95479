#pragma once
// The convex hull of a point cloud in the object's frame (car bodies, ramps, props).
#include <vector>

#include "platform/physics/Collider.h"

namespace brim {

class ConvexCollider : public Collider {
  BRIM_COMPONENT(ConvexCollider)

 public:
  std::vector<glm::vec3> points;

  void Describe(Fields& f) override;
  std::shared_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
};

}  // namespace brim
