#pragma once
// A shake: the value jitters around where it was when the shake started and comes back
// there at the end. The path is drawn once at the start (so a Yoyo loop retraces it):
// `shakes` points per second, each turned from the opposite of the last direction by up
// to `randomness` degrees, strength per axis, shrinking towards the end when `fadeOut`.
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace brim {

class ShakeTweenCore : public TweenCore {
 public:
  std::function<void()> captureBase;                  // remembers the resting value
  std::function<void(const glm::vec3& offset)> apply;  // writes resting value + offset
  glm::vec3 strength{1.0f};
  float shakesPerSecond = 10.0f;
  float randomness = 90.0f;  // degrees
  bool fadeOut = true;
  uint32_t seed = 1;

  const std::vector<glm::vec3>& path() const { return points_; }

 protected:
  void Capture() override;
  void Render(double pos, bool fire) override;

 private:
  std::vector<glm::vec3> points_;  // offsets, starting and ending at zero
};

}  // namespace brim
