/*
 * Turns the engine's screen size into a canvas scale and a size in canvas units. An enabled canvas
 * is registered with the UI event system until it is disabled. Nothing is cached: size() and
 * rootFrame() go through scaleFactor() on every call, so a resized screen counts at once.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

void Canvas::Describe(Fields& f) {
  f.Field("referenceResolution", referenceResolution);
  f.Field("matchWidthOrHeight", matchWidthOrHeight);
  f.Field("sortingOrder", sortingOrder);
  f.Field("fitInside", fitInside);
}

void Canvas::OnEnable() { engine().System<UIEventSystem>().RegisterCanvas(this); }

void Canvas::OnDisable() {
  if (auto* es = engine().FindSystem<UIEventSystem>()) es->UnregisterCanvas(this);
}

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  float m = std::clamp(match, 0.0f, 1.0f);
  // Blending logarithms gives a geometric mean: a 3840x1080 screen on a 1920x1080 reference has
  // logs 1 and 0, so match 0.5 yields 2^0.5, about 1.41.
  float logW = std::log2(screen.x / reference.x);
  float logH = std::log2(screen.y / reference.y);
  return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
  auto& s = engine().screen();
  if (fitInside && s.width > 0 && s.height > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)
    return std::min(static_cast<float>(s.width) / referenceResolution.x,
                    static_cast<float>(s.height) / referenceResolution.y);
  return ScaleFor({static_cast<float>(s.width), static_cast<float>(s.height)}, referenceResolution,
                  matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
  auto& s = engine().screen();
  // With a zero or negative screen side scaleFactor() returns 1, so this never divides by zero.
  return glm::vec2(static_cast<float>(std::max(s.width, 0)), static_cast<float>(std::max(s.height, 0))) /
         scaleFactor();
}

RectFrame Canvas::rootFrame() const {
  RectFrame f;
  f.size = size();
  return f;
}

bool Canvas::isRootCanvas() const {
  GameObject* p = gameObject()->parent();
  return !p || !RectTransform::RootCanvasOf(p);
}

}  // namespace brim
