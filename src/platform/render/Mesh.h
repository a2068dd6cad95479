#pragma once
// Geometry on the GPU: one interleaved vertex buffer (position, normal, uv, colour) and an index
// buffer, with a bounding sphere the renderer culls by.
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/MeshGeometry.h"

namespace brim {

class Mesh {
 public:
  // Null with the reason when data is malformed (see MeshGeometry::Validate).
  static std::unique_ptr<Mesh> Create(const MeshGeometry& data, std::string* error);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Replaces the geometry (skid marks, a rebuilt track); keeps the old one on bad data.
  bool Update(const MeshGeometry& data, std::string* error);

  unsigned vertexArray() const { return vao_; }
  int indexCount() const { return indexCount_; }
  unsigned indexType() const { return indexType_; }  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
  const glm::vec3& boundsCentre() const { return centre_; }
  float boundsRadius() const { return radius_; }
  // The box round the vertices, in the mesh's own space.
  const glm::vec3& boundsMin() const { return min_; }
  const glm::vec3& boundsMax() const { return max_; }
  // New with every upload, unique over all meshes: what was drawn can be told from what is.
  std::uint64_t generation() const { return generation_; }

 private:
  Mesh() = default;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned ibo_ = 0;
  int indexCount_ = 0;
  unsigned indexType_ = 0;
  glm::vec3 centre_{0.0f};
  float radius_ = 0.0f;
  glm::vec3 min_{0.0f}, max_{0.0f};
  std::uint64_t generation_ = 0;
};

}  // namespace brim
