/*
 * Advances a running offset by scroll speed times frame time and writes it to the renderer's
 * material in each update. Start settles which renderer to use and seeds the offset; if there is
 * none, Update does nothing.
 */
#include "presentation/TextureOffsetChanger.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"

namespace brim {

void TextureOffsetChanger::Describe(Fields& f) {
  f.Field("objectRenderer", objectRenderer);
  f.Field("scrollSpeedX", scrollSpeedX);
  f.Field("scrollSpeedY", scrollSpeedY);
}

void TextureOffsetChanger::Start() {
  if (!objectRenderer) objectRenderer = gameObject()->GetComponent<MeshRenderer>();
  if (!objectRenderer) {
    // Scene content error: say so once instead of failing every frame.
    Log::Warning("TextureOffsetChanger on '{}': no renderer to scroll; give the object a MeshRenderer",
                 gameObject()->Path());
    return;
  }
  currentOffset = objectRenderer->material.textureOffset;
}

void TextureOffsetChanger::Update() {
  if (!objectRenderer) return;
  currentOffset += glm::vec2(scrollSpeedX, scrollSpeedY) * engine().time().deltaTime;
  // Written from the component's own total, so an offset set elsewhere is overwritten here.
  objectRenderer->material.textureOffset = currentOffset;
}

}  // namespace brim
