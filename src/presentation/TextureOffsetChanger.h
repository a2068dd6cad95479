#pragma once
// Scrolls the texture of an object's material (moving water, conveyor stripes, signs). The
// material belongs to the renderer, so other objects built from the same material data do
// not scroll with it. The offset grows without bound; the texture's repeat wraps it.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class MeshRenderer;

class TextureOffsetChanger : public Component {
  BRIM_COMPONENT(TextureOffsetChanger)

 public:
  // Whose material scrolls; when the scene names none, the renderer on this object.
  Ref<MeshRenderer> objectRenderer;
  float scrollSpeedX = 0.1f;  // texture units per second
  float scrollSpeedY = 0.1f;
  // Accumulated offset, starting from the material's own on the first frame.
  glm::vec2 currentOffset{0.0f};

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;
};

}  // namespace brim
