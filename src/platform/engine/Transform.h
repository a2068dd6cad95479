#pragma once
// Position, rotation and scale of a game object relative to its parent.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace brim {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
  }
  // Object axes: +Z forward, +Y up, +X = up x forward (glm's right-handed maths, so +X is
  // the object's left seen from above). Placements on tracks follow the same axes.
  glm::vec3 forward() const;  // +Z of the object in world space
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  // Euler angles in degrees, applied Y (yaw), X (pitch), Z (roll) like most editors show them.
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& deg);
  void Rotate(const glm::vec3& eulerDeg);  // local-space rotation

 private:
  // The world matrix and rotation as last worked out, with what they came from: the local
  // values (compared bit for bit, as they are public and written directly) and the parent's
  // own result (its stamp). A read that finds them unchanged reuses the result, which is the
  // very value working it out again would give.
  struct Local {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  struct WorldCache {
    Local local{};
    const Transform* parent = nullptr;
    std::uint64_t parentStamp = 0;
    std::uint64_t stamp = 0;  // 0: never worked out
    glm::mat4 matrix{1.0f};
  };
  struct RotationCache {
    glm::quat local{};
    const Transform* parent = nullptr;
    std::uint64_t parentStamp = 0;
    std::uint64_t stamp = 0;
    glm::quat rotation{};
  };
  const glm::mat4& CachedWorld() const;
  const glm::quat& CachedRotation() const;

  GameObject* owner_;
  mutable WorldCache world_;
  mutable RotationCache rotation_;
};

}  // namespace brim
