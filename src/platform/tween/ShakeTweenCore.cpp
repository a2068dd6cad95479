/*
 * Draws a random zigzag of offsets once, then plays it back by interpolating between neighbouring
 * points. Capture fills points_ from the seed, so equal settings give an equal path. Render needs
 * that path and maps eased progress onto it, passing each offset to apply.
 */
#include "platform/tween/ShakeTweenCore.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace brim {

namespace {

glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  // Crossing v with a nearly parallel axis leaves too little length to normalize, so Y replaces X
  // once |v.x| reaches 0.9.
  glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

void ShakeTweenCore::Capture() {
  if (captureBase) captureBase();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);

  const int count = std::max(1, static_cast<int>(std::lround(shakesPerSecond * duration)));
  points_.assign(1, glm::vec3(0.0f));
  glm::vec3 dir;
  do {
    dir = glm::vec3(unit(rng), unit(rng), unit(rng));
  } while (glm::dot(dir, dir) < 1e-4f);
  dir = glm::normalize(dir);
  const float maxTurn = glm::radians(std::clamp(randomness, 0.0f, 180.0f));
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // Swing back past the middle, off by a random angle about a random axis across it.
      glm::vec3 back = -dir;
      glm::vec3 axis = glm::angleAxis(turn(rng), back) * AnyPerpendicular(back);
      float angle = maxTurn * (0.5f * (unit(rng) + 1.0f));
      dir = glm::normalize(glm::angleAxis(angle, axis) * back);
    }
    const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
    points_.push_back(dir * strength * fade);
  }
  points_.push_back(glm::vec3(0.0f));
}

void ShakeTweenCore::Render(double pos, bool) {
  if (!apply || points_.size() < 2) return;
  const float k = std::clamp(Progress(pos), 0.0f, 1.0f);
  const float segments = static_cast<float>(points_.size() - 1);
  const float at = k * segments;
  // The index stops one short of the last point, so k = 1 gives f = 1 there. Five shakes make 7
  // points and 6 segments: k = 0.75 gives at = 4.5, halfway from point 4 to 5.
  const size_t i = std::min(static_cast<size_t>(at), points_.size() - 2);
  const float f = at - static_cast<float>(i);
  apply(points_[i] + (points_[i + 1] - points_[i]) * f);
}

}  // namespace brim
