/*
 * Turns the point cloud into one Bullet convex hull, or into null when there are no points.
 */
#include "platform/physics/ConvexCollider.h"

#include <btBulletCollisionCommon.h>

namespace brim {

void ConvexCollider::Describe(Fields& f) {
  DescribeCollider(f);
  f.Field("points", points);
}

std::shared_ptr<btCollisionShape> ConvexCollider::CreateShape(glm::vec3 scale) const {
  if (points.empty()) return nullptr;
  auto hull = std::make_shared<btConvexHullShape>();
  // The false skips the bounds update for each point; recalcLocalAabb does it once afterwards.
  for (const glm::vec3& p : points) hull->addPoint(btVector3(p.x * scale.x, p.y * scale.y, p.z * scale.z), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  return hull;
}

}  // namespace brim
