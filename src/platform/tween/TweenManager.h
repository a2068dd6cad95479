#pragma once
// Makes and runs the tweens of one engine. Every tween advances once per frame, after the
// routines and before LateUpdate, by the frame's scaled or unscaled delta (SetUpdate).
//
//   auto& tweens = engine().System<TweenManager>();
//   tweens.Scale(label->transform(), 2.0f, 0.5f).SetEase(Ease::OutQuad).SetUpdate(true);
//   tweens.DelayedCall(1.0f, [this] { StartRaceByType(); }, true).SetTarget(this);
//
// A tween made or played outside the tween pass (Update, routines) first advances in the
// same frame; one made or played by a tween callback first advances in the next frame. Tweens made for engine
// objects die silently with them; give a delayed call that reaches into a component that
// component as its target.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTargets.h"
#include "platform/tween/ValueTweenCore.h"

namespace brim {

enum class RotateMode {
  Shortest,   // the shortest way round to the end rotation
  Beyond360,  // euler angles as given: 0 → 720 spins twice
};

class TweenManager : public EngineSystem {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void AfterRoutines() override;

  // --- making tweens ---
  // Any value through accessors: get() -> T, set(const T&). T is float, glm::vec2, vec3,
  // vec4 or glm::quat; `target` (may be null) is what the tween dies with.
  template <class T, class G, class S>
  Tween To(const Object* target, G&& get, S&& set, T end, float duration);

  Tween LocalMove(Transform& t, const glm::vec3& end, float duration);
  Tween Move(Transform& t, const glm::vec3& worldEnd, float duration);
  Tween Scale(Transform& t, float uniform, float duration);
  Tween Scale(Transform& t, const glm::vec3& end, float duration);
  // Euler angles in degrees (the transform's Y, X, Z convention).
  Tween LocalRotate(Transform& t, const glm::vec3& eulerDeg, float duration,
                    RotateMode mode = RotateMode::Shortest);
  Tween Rotate(Transform& t, const glm::vec3& worldEulerDeg, float duration);

  // Shakes come back to where they started; they default to linear easing.
  // Strength in degrees for rotations, units for position and scale.
  Tween ShakeRotation(Transform& t, float duration, const glm::vec3& strength,
                      float shakesPerSecond = 10.0f, float randomness = 90.0f, bool fadeOut = true);
  Tween ShakePosition(Transform& t, float duration, const glm::vec3& strength,
                      float shakesPerSecond = 10.0f, float randomness = 90.0f, bool fadeOut = true);
  Tween ShakeScale(Transform& t, float duration, const glm::vec3& strength,
                   float shakesPerSecond = 10.0f, float randomness = 90.0f, bool fadeOut = true);

  // Widgets, through the TweenTarget interface (see TweenTargets.h).
  Tween Channel(TweenTarget* target, TweenChannel channel, const glm::vec4& end, float duration);
  Tween Fade(TweenTarget* target, float alpha, float duration);
  // The first component of `o` that offers opacity; an inactive handle (and a warning)
  // when there is none.
  Tween Fade(GameObject* o, float alpha, float duration);
  Tween AnchorPos(TweenTarget* target, const glm::vec2& end, float duration);
  Tween AnchorPosX(TweenTarget* target, float x, float duration);
  Tween AnchorPosY(TweenTarget* target, float y, float duration);

  // Calls `fn` once after `seconds`. Kill it to cancel.
  Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaled = false);
  Sequence NewSequence();

  // --- lookups and kills (tweens inside sequences are reached through their sequence) ---
  int Kill(const Object* target, bool complete = false);
  int KillById(std::string_view id, bool complete = false);
  int KillAll(bool complete = false);
  std::vector<Tween> TweensOf(const Object* target) const;
  std::vector<Tween> TweensWithId(std::string_view id) const;
  bool IsTweening(const Object* target) const;
  // Live tweens not inside a sequence.
  size_t count() const;

  Engine& engine() const { return engine_; }

 private:
  template <class T>
  Tween MakeValue(const Object* target, std::function<T()> get, std::function<void(const T&)> set,
                  T end, float duration);
  Tween MakeShake(Transform& t, float duration, const glm::vec3& strength, float shakesPerSecond,
                  float randomness, bool fadeOut, std::function<void()> captureBase,
                  std::function<void(const glm::vec3&)> apply);
  void Add(const std::shared_ptr<TweenCore>& core);
  std::vector<std::shared_ptr<TweenCore>> Roots() const;

  Engine& engine_;
  std::vector<std::shared_ptr<TweenCore>> active_;
  std::vector<std::shared_ptr<TweenCore>> pending_;  // made while the pass runs
  bool advancing_ = false;
  uint32_t shakeSeed_ = 0;
};

template <class T>
Tween TweenManager::MakeValue(const Object* target, std::function<T()> get,
                              std::function<void(const T&)> set, T end, float duration) {
  auto core = std::make_shared<ValueTweenCore<T>>();
  core->get = std::move(get);
  core->set = std::move(set);
  core->endValue = end;
  core->duration = std::max(0.0f, duration);
  core->SetTarget(target);
  Add(core);
  return Tween(core);
}

template <class T, class G, class S>
Tween TweenManager::To(const Object* target, G&& get, S&& set, T end, float duration) {
  if constexpr (std::is_arithmetic_v<T>) {
    return MakeValue<float>(
        target, [g = std::forward<G>(get)]() { return static_cast<float>(g()); },
        [s = std::forward<S>(set)](const float& v) { s(v); }, static_cast<float>(end), duration);
  } else {
    static_assert(TweenValue<T>, "tweens animate float, glm::vec2, vec3, vec4 or glm::quat");
    return MakeValue<T>(target, std::function<T()>(std::forward<G>(get)),
                        std::function<void(const T&)>(std::forward<S>(set)), end, duration);
  }
}

}  // namespace brim
