/*
 * Holds mesh data as parallel arrays and keeps them consistent. Positions set the vertex count;
 * normals, uvs and colours are each either empty or exactly that long. Append merges another mesh
 * under that rule, SetColour fills one array to match, and Validate checks the rule and the
 * indices, as Mesh does before an upload.
 */
#include "platform/render/MeshGeometry.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace brim {

void MeshGeometry::Append(const MeshGeometry& other, const glm::mat4& transform) {
  const auto base = static_cast<std::uint32_t>(positions.size());
  const size_t oldCount = positions.size();
  // Keep optional attributes aligned: if either side has one, both get it.
  auto fill = [&](auto& mine, const auto& theirs, auto def) {
    if (mine.empty() && theirs.empty()) return;
    // Pads the existing vertices up to where the other mesh's values will be added. With 4
    // vertices lacking uvs and 3 bringing them, 4 defaults come first and the 3 are inserted
    // below.
    mine.resize(oldCount, def);
    if (theirs.empty()) mine.resize(oldCount + other.positions.size(), def);
  };
  fill(normals, other.normals, glm::vec3(0, 1, 0));
  fill(uvs, other.uvs, glm::vec2(0));
  fill(colours, other.colours, glm::vec4(1));
  // The inverse transpose keeps normals perpendicular under uneven scaling, and needs a transform
  // whose 3x3 part can be inverted.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const auto& p : other.positions) positions.push_back(glm::vec3(transform * glm::vec4(p, 1.0f)));
  for (const auto& n : other.normals) normals.push_back(glm::normalize(normalMatrix * n));
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  colours.insert(colours.end(), other.colours.begin(), other.colours.end());
  // A mirroring transform turns triangles inside out; swap two corners to keep them facing out.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  // After a 24-vertex box, triangle 0, 1, 2 becomes 24, 25, 26, or 24, 26, 25 when mirrored.
  // Leftover indices short of a triangle are dropped.
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    indices.push_back(base + other.indices[i]);
    indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
    indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
  }
}

// Colours vertices present now; call it again after adding positions directly.
void MeshGeometry::SetColour(const glm::vec4& colour) { colours.assign(positions.size(), colour); }

bool MeshGeometry::Validate(std::string* error) const {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  const size_t n = positions.size();
  if (n == 0) return fail("mesh has no vertices");
  if (!normals.empty() && normals.size() != n)
    return fail("mesh has " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices");
  if (!uvs.empty() && uvs.size() != n)
    return fail("mesh has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " vertices");
  if (!colours.empty() && colours.size() != n)
    return fail("mesh has " + std::to_string(colours.size()) + " colours for " + std::to_string(n) + " vertices");
  if (indices.empty() || indices.size() % 3 != 0)
    return fail("mesh index count " + std::to_string(indices.size()) + " is not a positive multiple of 3");
  for (size_t i = 0; i < indices.size(); ++i) {
    // The message subtracts 1 from n, which cannot underflow because an empty mesh has already
    // failed.
    if (indices[i] >= n)
      return fail("mesh index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the last vertex " +
                  std::to_string(n - 1));
  }
  return true;
}

}  // namespace brim
