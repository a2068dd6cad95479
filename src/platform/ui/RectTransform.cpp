/*
 * Works out where a UI node sits by climbing its parents to a root frame and composing one
 * ChildFrame per level on the way back down. Bounds, hit tests and sizes are derived from that
 * frame, which this class does not store, so a query walks the chain again. Code that changes
 * placement fields calls TouchTree afterwards.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace brim {

void RectTransform::Describe(Fields& f) {
  f.Field("anchorMin", anchorMin);
  f.Field("anchorMax", anchorMax);
  f.Field("pivot", pivot);
  f.Field("anchoredPosition", anchoredPosition);
  f.Field("sizeDelta", sizeDelta);
}

bool RectTransform::TweenSupports(TweenChannel c) const {
  return c == TweenChannel::AnchoredPosition || c == TweenChannel::SizeDelta;
}

glm::vec4 RectTransform::TweenGet(TweenChannel c) const {
  glm::vec2 v = c == TweenChannel::SizeDelta ? sizeDelta : anchoredPosition;
  return {v, 0, 0};
}

void RectTransform::TweenSet(TweenChannel c, const glm::vec4& v) {
  if (c == TweenChannel::SizeDelta)
    sizeDelta = glm::vec2(v);
  else if (c == TweenChannel::AnchoredPosition)
    anchoredPosition = glm::vec2(v);
  TouchTree();
}

Rect RectTransform::screenRect() const {
  Rect r = canvasRect();
  Canvas* c = canvas();
  // Without a canvas a unit is already a pixel.
  float s = c ? c->scaleFactor() : 1.0f;
  return {r.x * s, r.y * s, r.w * s, r.h * s};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
  Canvas* c = canvas();
  return frame().Contains(c ? c->ScreenToCanvas(screen) : screen);
}

void RectTransform::SetSize(glm::vec2 s) {
  glm::vec2 parentSize{0.0f};
  if (GameObject* p = gameObject()->parent()) parentSize = FrameOf(p).size;
  // The anchors' span already supplies part of the size. With anchors 0 to 1 in a parent 400 wide,
  // a wanted width of 300 gives a sizeDelta of -100.
  sizeDelta = s - (anchorMax - anchorMin) * parentSize;
  TouchTree();
}

float RectTransform::rotationZ() const {
  // Angle of the rotated x axis in the xy plane; only the roll shows on a flat canvas.
  glm::vec3 x = transform().localRotation * glm::vec3(1, 0, 0);
  // The x axis points straight along z here, so its roll has no defined angle.
  if (std::fabs(x.x) < 1e-7f && std::fabs(x.y) < 1e-7f) return 0.0f;
  return glm::degrees(std::atan2(x.y, x.x));
}

Canvas* RectTransform::canvas() const { return RootCanvasOf(gameObject()); }

Canvas* RectTransform::RootCanvasOf(const GameObject* o) {
  Canvas* root = nullptr;
  // The climb goes on past the first canvas found, so the topmost one wins over nested ones.
  for (; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

RectFrame RectTransform::ChildFrame(const RectFrame& parent, const RectTransform* rt) {
  if (!rt) return parent;
  Rect pr = parent.local();
  // With a parent 400 wide and pivot 0.5, the local left edge is -200, so anchors 0.25 and 0.75
  // land at -100 and 100. A sizeDelta of 20 then makes the width 220, and with pivot 0.5 an
  // anchoredPosition of 10 puts the pivot at 10.
  glm::vec2 aMin = pr.min() + rt->anchorMin * pr.size();
  glm::vec2 aMax = pr.min() + rt->anchorMax * pr.size();
  RectFrame f;
  f.size = (aMax - aMin) + rt->sizeDelta;
  f.pivot = rt->pivot;
  glm::vec2 pos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
  glm::vec3 sc = rt->transform().localScale;
  // y points down, so an on-screen counter-clockwise turn is a negative angle here.
  float a = -glm::radians(rt->rotationZ());
  float c = std::cos(a), s = std::sin(a);
  glm::mat3 local(1.0f);
  // The columns are the scaled, then turned, x and y axes and the pivot's position, so scale and
  // rotation leave the pivot in place.
  local[0] = glm::vec3(c * sc.x, s * sc.x, 0.0f);
  local[1] = glm::vec3(-s * sc.y, c * sc.y, 0.0f);
  local[2] = glm::vec3(pos, 1.0f);
  f.toCanvas = parent.toCanvas * local;
  return f;
}

RectFrame RectTransform::FrameOf(const GameObject* o) {
  if (!o) return {};
  // A canvas nested under another is placed like any other child.
  if (Canvas* c = o->GetComponent<Canvas>(); c && (!o->parent() || !RootCanvasOf(o->parent())))
    return c->rootFrame();
  if (!o->parent()) {
    // Not under a canvas: a screen-sized root, one unit per pixel.
    RectFrame root;
    auto& scr = o->engine().screen();
    root.size = {static_cast<float>(scr.width), static_cast<float>(scr.height)};
    return ChildFrame(root, o->GetComponent<RectTransform>());
  }
  return ChildFrame(FrameOf(o->parent()), o->GetComponent<RectTransform>());
}

}  // namespace brim
