#pragma once
// A static triangle mesh (road surfaces, terrain). It never joins a moving body: on an object
// with a Rigidbody it still stays static. Triangles collide from both sides.
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace brim {

class MeshCollider : public Collider {
  BRIM_COMPONENT(MeshCollider)

 public:
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> indices;  // three per triangle
  int trianglesPerPiece = 0;      // > 0: split into pieces of consecutive triangles (big roads)

  // Replaces the mesh and rebuilds the collider if it is live.
  void SetMesh(std::vector<glm::vec3> pos, std::vector<uint32_t> idx);
  std::shared_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
  std::vector<std::shared_ptr<btCollisionShape>> CreatePieces(glm::vec3 scale) const override;
  void Describe(Fields& f) override;
  bool staticOnly() const override { return true; }

 private:
  bool CheckIndices() const;  // logs the first bad triangle
};

}  // namespace brim
