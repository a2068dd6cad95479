/*
 * Turns linear tween progress into eased progress with a formula for each curve, and translates
 * between curves and their text names. Evaluate clamps its input first, so the formulas work
 * within 0..1. Name and FromName search the one table that Names returns, so a new curve needs
 * both a case in Evaluate and a row in that table.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace brim {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;  // the usual 10 % overshoot

// Four parabolas of equal steepness, shifted so that neighbours meet at 1. At t = 1/d the first
// gives 7.5625 / 7.5625 = 1, and the second gives 0.25 + 0.75 = 1. The added constants are the low
// points of the bounces.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      if (t < 0.5f) return 2.0f * t * t;
      return 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::InBack:
      // Negative early on: t = 0.2 gives 0.04 * (0.540 - 1.702), about -0.046.
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would halve the overshoot too; the larger s brings it
      // back to about 10 %.
      constexpr float s = kBack * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * u * u * ((s + 1.0f) * u - s);
      u -= 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  // Reached only by a value cast from outside the enum, which then behaves as Linear.
  return t;
}

const std::vector<EnumName>& Easing::Names() {
  static const std::vector<EnumName> names{
      {"Linear", static_cast<int>(Ease::Linear)},
      {"InQuad", static_cast<int>(Ease::InQuad)},
      {"OutQuad", static_cast<int>(Ease::OutQuad)},
      {"InOutQuad", static_cast<int>(Ease::InOutQuad)},
      {"InCubic", static_cast<int>(Ease::InCubic)},
      {"OutCubic", static_cast<int>(Ease::OutCubic)},
      {"InOutCubic", static_cast<int>(Ease::InOutCubic)},
      {"InSine", static_cast<int>(Ease::InSine)},
      {"OutSine", static_cast<int>(Ease::OutSine)},
      {"InOutSine", static_cast<int>(Ease::InOutSine)},
      {"InBack", static_cast<int>(Ease::InBack)},
      {"OutBack", static_cast<int>(Ease::OutBack)},
      {"InOutBack", static_cast<int>(Ease::InOutBack)},
      {"OutBounce", static_cast<int>(Ease::OutBounce)},
  };
  return names;
}

const char* Easing::Name(Ease ease) {
  for (const EnumName& n : Names())
    if (n.value == static_cast<int>(ease)) return n.name;
  return "Linear";
}

bool Easing::FromName(std::string_view name, Ease& out) {
  for (const EnumName& n : Names())
    if (name == n.name) {
      out = static_cast<Ease>(n.value);
      return true;
    }
  return false;
}

}  // namespace brim
