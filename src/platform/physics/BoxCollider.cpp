#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <glm/common.hpp>

namespace brim {

void BoxCollider::Describe(Fields& f) {
  DescribeCollider(f);
  f.Field("size", size);
}

std::shared_ptr<btCollisionShape> BoxCollider::CreateShape(glm::vec3 scale) const {
  const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(0.01f));
  auto box = std::make_shared<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Thin boxes (walls, trigger planes) need a margin smaller than their half thickness.
  const float m = std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f);
  box->setMargin(m);
  return box;
}

}  // namespace brim
