#pragma once
// Geometry on the CPU: what generators and the track builder produce and Mesh uploads.
// normals, uvs and colours are either empty (defaults: up, 0, white) or one per position.
// Triangles are counter-clockwise seen from their front.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace brim {

class MeshGeometry {
 public:
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colours;
  std::vector<std::uint32_t> indices;

  size_t vertexCount() const { return positions.size(); }
  // Merges other in, moved by transform (static scenery becomes one draw this way).
  void Append(const MeshGeometry& other, const glm::mat4& transform = glm::mat4(1.0f));
  // Every vertex gets this colour (an empty colour list means white).
  void SetColour(const glm::vec4& colour);
  // Says what is wrong with counts or indices, naming the first bad entry.
  bool Validate(std::string* error) const;
};

}  // namespace brim
