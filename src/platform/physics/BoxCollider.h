#pragma once
// A box of `size` (full extents, metres) centred on `center` in the object's frame.
#include "platform/physics/Collider.h"

namespace brim {

class BoxCollider : public Collider {
  BRIM_COMPONENT(BoxCollider)

 public:
  glm::vec3 size{1.0f};

  void Describe(Fields& f) override;
  std::shared_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
};

}  // namespace brim
