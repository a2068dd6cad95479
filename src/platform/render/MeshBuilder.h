#pragma once
// Generated shapes: boxes for cars and scenery, cylinders for wheels and posts, ground planes,
// and ribbons along a polyline (roads, lane markings, kerbs).
#include <vector>

#include "platform/render/MeshGeometry.h"

namespace brim {

enum class Axis { X, Y, Z };

struct RibbonOptions {
  float width = 1.0f;
  // Shifts the ribbon sideways from the line (positive = right of travel), e.g. for a lane
  // marking at a lane edge.
  float lateralOffset = 0.0f;
  // Raises it along the surface normal so a marking lies on a road without fighting it.
  float lift = 0.0f;
  bool closed = false;    // join the last point back to the first (circuits)
  float vPerMetre = 1.0f; // v grows with distance travelled; u goes 0 (left) to 1 (right)
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

class MeshBuilder {
 public:
  // Centred on the origin, 24 vertices (flat faces). Each face's uvs cover 0..1, v down.
  static MeshGeometry Box(const glm::vec3& size, const glm::vec4& colour = glm::vec4(1.0f));
  // Capped, centred, along the given axis. Cap uvs are a disc in 0..1 (for a rim texture).
  static MeshGeometry Cylinder(float radius, float length, int segments, Axis axis = Axis::Y,
                           const glm::vec4& colour = glm::vec4(1.0f));
  // A wheel: a cylinder along X, the car's axle direction.
  static MeshGeometry Wheel(float radius, float width, int segments = 20, const glm::vec4& colour = glm::vec4(1.0f));
  // Flat ground in XZ at y = 0, facing up, divided into cells; uvs repeat uvRepeat times.
  static MeshGeometry Plane(const glm::vec2& size, int cells = 1, const glm::vec2& uvRepeat = glm::vec2(1.0f),
                        const glm::vec4& colour = glm::vec4(1.0f));
  // A strip along points. Fewer than two distinct points gives an empty mesh.
  static MeshGeometry Ribbon(const std::vector<glm::vec3>& points, const RibbonOptions& options,
                         const glm::vec4& colour = glm::vec4(1.0f));
};

}  // namespace brim
