#pragma once
// A tween of one value (float, vec2, vec3, vec4 or rotation) read and written through
// accessors. The start is read when the tween starts, after its delay; a "from" tween reads
// its values and jumps to the from value as soon as it is made one.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <type_traits>

#include "platform/tween/TweenCore.h"

namespace brim {

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, glm::vec2> ||
                     std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> ||
                     std::is_same_v<T, glm::quat>;

template <TweenValue T>
class ValueTweenCore : public TweenCore {
 public:
  std::function<T()> get;
  std::function<void(const T&)> set;
  T endValue{};
  T from{};
  T to{};
  bool fromMode = false;

  void MakeFrom() override {
    if (fromMode || killed) return;
    fromMode = true;
    if (captured) return;  // too late: the tween already runs from its start
    captured = true;
    if (!TargetAlive()) return;
    Capture();
    RenderIfAlive(0.0, false);
  }

 protected:
  void Capture() override {
    if (!get) return;
    const T now = get();
    const T goal = relative ? Offset(now, endValue) : endValue;
    if (fromMode) {
      from = goal;
      to = now;
    } else {
      from = now;
      to = goal;
    }
  }
  void Render(double pos, bool) override {
    if (set) set(Mix(from, to, Progress(pos)));
  }

 private:
  static T Offset(const T& base, const T& by) {
    if constexpr (std::is_same_v<T, glm::quat>)
      return base * by;
    else
      return base + by;
  }
  static T Mix(const T& a, const T& b, float k) {
    if constexpr (std::is_same_v<T, glm::quat>) {
      // Shortest way round; slerp keeps overshooting curves (OutBack) on the same arc.
      glm::quat e = glm::dot(a, b) < 0.0f ? -b : b;
      return glm::normalize(glm::slerp(a, e, k));
    } else {
      return a + (b - a) * k;
    }
  }
};

}  // namespace brim
