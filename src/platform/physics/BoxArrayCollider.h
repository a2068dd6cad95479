#pragma once
// Many boxes as one static collider (the walls of a track: hundreds of short boxes along each
// side). Runs of consecutive boxes become pieces with small bounds, so a car only meets the
// boxes beside it. Box poses are in the object's frame.
#include <glm/gtc/quaternion.hpp>

#include <vector>

#include "platform/physics/Collider.h"

namespace brim {

class BoxArrayCollider : public Collider {
  BRIM_COMPONENT(BoxArrayCollider)

 public:
  struct Box {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  std::vector<Box> boxes;
  int boxesPerPiece = 16;  // consecutive boxes per Bullet object (0: all in one)

  void Describe(Fields& f) override {
    DescribeCollider(f);
    f.Field("boxesPerPiece", boxesPerPiece);
  }
  std::shared_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
  std::vector<std::shared_ptr<btCollisionShape>> CreatePieces(glm::vec3 scale) const override;
  bool staticOnly() const override { return true; }
};

}  // namespace brim
