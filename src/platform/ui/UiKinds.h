#pragma once
// Kind bits of the UI kit's components (Component::kinds): the event system and the drawer
// walk the tree every frame and pick these out by a bit test.
#include <cstdint>

namespace brim::UiKind {

constexpr std::uint32_t Selectable = 1u << 0;
constexpr std::uint32_t CancelHandler = 1u << 1;
constexpr std::uint32_t Graphic = 1u << 2;
constexpr std::uint32_t CanvasGroup = 1u << 3;
constexpr std::uint32_t RectMask2D = 1u << 4;
constexpr std::uint32_t RectTransform = 1u << 5;
constexpr std::uint32_t ScrollRect = 1u << 6;
constexpr std::uint32_t InputField = 1u << 7;
constexpr std::uint32_t Canvas = 1u << 8;
// Bits 9 to 15 belong to the vehicle kit (platform/vehicle/CarController.h), 16 and up to the
// game (race/VehiclePosition.h): one bit, one class.

}  // namespace brim::UiKind

// Inside a public section of a UI component class: its kind bit, which GetComponent<Class>
// and the event system test instead of a dynamic_cast (see detail::KindTagged).
#define BRIM_UI_KIND(Class, Bit)                  \
  static constexpr std::uint32_t kKind = Bit;     \
  using KindClass = Class;                        \
  Class() { AddKinds(kKind); }
