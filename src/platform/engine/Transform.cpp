/*
 * Turns each transform's local position, rotation and scale into world values and back. Matrix and
 * rotation reads climb to the root through the parent, then reuse or rebuild a cached result on
 * the way down. Nothing is pushed to children when a local value changes; the next read notices
 * the difference. World setters store only local values, converted through the parent's current
 * world result.
 */
#include "platform/engine/Transform.h"

#include <atomic>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/GameObject.h"

namespace brim {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

namespace {
// Results worked out anywhere get distinct stamps, so a transform freed and another made at
// its address cannot pass for the one a child last read.
std::uint64_t NextStamp() {
  // Starts at 1 because stamp 0 means never worked out. Relaxed order is enough, as only
  // uniqueness matters.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
bool SameBits(const T& a, const T& b) {
  // Unlike ==, a NaN matches its own bits, so it does not force a rebuild on every read.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

const glm::mat4& Transform::CachedWorld() const {
  const Transform* p = parent();
  // This call must come before the parent's stamp is read, since it may renew that stamp. Example:
  // a moved parent goes from stamp 5 to 9, the child still holds 5, so the child rebuilds and
  // takes a new stamp its own children will notice.
  const glm::mat4* above = p ? &p->CachedWorld() : nullptr;
  const std::uint64_t aboveStamp = p ? p->world_.stamp : 0;
  WorldCache& w = world_;
  if (w.stamp == 0 || w.parent != p || w.parentStamp != aboveStamp || !SameBits(w.local.position, localPosition) ||
      !SameBits(w.local.rotation, localRotation) || !SameBits(w.local.scale, localScale)) {
    w.matrix = above ? *above * LocalMatrix() : LocalMatrix();
    w.local = {localPosition, localRotation, localScale};
    w.parent = p;
    w.parentStamp = aboveStamp;
    w.stamp = NextStamp();
  }
  return w.matrix;
}

const glm::quat& Transform::CachedRotation() const {
  const Transform* p = parent();
  const glm::quat* above = p ? &p->CachedRotation() : nullptr;
  const std::uint64_t aboveStamp = p ? p->rotation_.stamp : 0;
  RotationCache& r = rotation_;
  if (r.stamp == 0 || r.parent != p || r.parentStamp != aboveStamp || !SameBits(r.local, localRotation)) {
    r.rotation = above ? *above * localRotation : localRotation;
    r.local = localRotation;
    r.parent = p;
    r.parentStamp = aboveStamp;
    r.stamp = NextStamp();
  }
  return r.rotation;
}

glm::mat4 Transform::WorldMatrix() const { return CachedWorld(); }

glm::vec3 Transform::position() const {
  Transform* p = parent();
  return p ? glm::vec3(p->CachedWorld() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

glm::quat Transform::rotation() const {
  Transform* p = parent();
  return p ? p->CachedRotation() * localRotation : localRotation;
}

glm::vec3 Transform::lossyScale() const {
  Transform* p = parent();
  // Multiplies scales axis by axis and ignores rotations, so it is approximate under a rotated,
  // unevenly scaled parent.
  return p ? p->lossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& world) {
  Transform* p = parent();
  // Needs an invertible parent matrix, so no ancestor scale may be zero on an axis.
  localPosition = p ? glm::vec3(glm::inverse(p->CachedWorld()) * glm::vec4(world, 1.0f)) : world;
}

void Transform::SetRotation(const glm::quat& world) {
  Transform* p = parent();
  localRotation = p ? glm::normalize(glm::inverse(p->CachedRotation()) * world) : world;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(WorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::localEulerAngles() const {
  // Inverse of SetLocalEulerAngles' Y * X * Z order.
  glm::mat3 m = glm::mat3_cast(localRotation);
  // This element is -sin(x); the clamp keeps rounding from pushing asin outside its domain.
  float x = std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f));
  float y, z;
  if (std::abs(m[2][1]) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, yaw and roll turn about the same axis, so yaw takes both: pitch
    // 90, yaw 30, roll 10 reads back as yaw 20, roll 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return glm::degrees(glm::vec3(x, y, z));
}

void Transform::SetLocalEulerAngles(const glm::vec3& deg) {
  glm::vec3 r = glm::radians(deg);
  localRotation = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                  glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void Transform::Rotate(const glm::vec3& eulerDeg) {
  glm::vec3 r = glm::radians(eulerDeg);
  glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding drift
  // over repeated calls.
  localRotation = glm::normalize(localRotation * q);
}

}  // namespace brim
