/*
 * Turns the box list into Bullet compound shapes, either one for the whole list or one per run of
 * consecutive boxes. Both paths go through Compound, which scales the boxes and ties their
 * lifetime to the compound's.
 */
#include "platform/physics/BoxArrayCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace brim {

namespace {

std::shared_ptr<btCollisionShape> Compound(const std::vector<BoxArrayCollider::Box>& boxes, size_t b0, size_t b1,
                                           glm::vec3 scale) {
  auto children = std::make_shared<std::vector<std::unique_ptr<btBoxShape>>>();
  auto* compound = new btCompoundShape(true, static_cast<int>(b1 - b0));
  for (size_t i = b0; i < b1; ++i) {
    const BoxArrayCollider::Box& b = boxes[i];
    // abs accepts mirrored scales, and the floor keeps flat boxes from having zero thickness.
    const glm::vec3 h = glm::max(glm::abs(b.halfExtents * scale), glm::vec3(0.01f));
    auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    // The margin stays within half the thinnest half extent: 0.01 gives 0.005, 0.5 gives 0.04.
    box->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
    const glm::vec3 c = b.center * scale;
    btTransform t(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w), btVector3(c.x, c.y, c.z));
    compound->addChildShape(t, box.get());
    children->push_back(std::move(box));
  }
  // A btCompoundShape doesn't own its children, so the deleter's capture keeps them alive until
  // the compound is gone.
  return std::shared_ptr<btCollisionShape>(compound, [children](btCollisionShape* s) { delete s; });
}

}  // namespace

std::shared_ptr<btCollisionShape> BoxArrayCollider::CreateShape(glm::vec3 scale) const {
  if (boxes.empty()) return nullptr;
  return Compound(boxes, 0, boxes.size(), scale);
}

std::vector<std::shared_ptr<btCollisionShape>> BoxArrayCollider::CreatePieces(glm::vec3 scale) const {
  std::vector<std::shared_ptr<btCollisionShape>> out;
  // 40 boxes at 16 per piece give runs of 16, 16 and 8.
  const size_t per = boxesPerPiece > 0 ? static_cast<size_t>(boxesPerPiece) : std::max<size_t>(boxes.size(), 1);
  for (size_t b0 = 0; b0 < boxes.size(); b0 += per) out.push_back(Compound(boxes, b0, std::min(boxes.size(), b0 + per), scale));
  return out;
}

}  // namespace brim
