#pragma once
// Triangle mesh data on an object, in the object's frame, for the renderer to draw (track
// surfaces, walls, ground, generated car bodies). Plain data; no GPU state lives here.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"

namespace brim {

class MeshData : public Component {
  BRIM_COMPONENT(MeshData)

 public:
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // one per position (may be empty: flat shading)
  std::vector<glm::vec2> uvs;      // one per position (may be empty)
  std::vector<uint32_t> indices;   // triangles, counter-clockwise seen from the front
  Color color{0.5f, 0.5f, 0.5f, 1.0f};
  bool visible = true;
  long version = 0;  // bumped when the data changes, so a renderer can re-upload

  void Describe(Fields& f) override {
    f.Field("color", color);
    f.Field("visible", visible);
  }
  size_t triangleCount() const { return indices.size() / 3; }
  void Changed() { ++version; }
};

}  // namespace brim
