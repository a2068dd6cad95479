#pragma once
// Haptics as rumble of the active game controller (the first one opened), through SDL's
// game-controller rumble. Each kind has its own low- and high-frequency motor strengths and
// length; the failure notification is a double pulse. Without a controller, or before the
// game-controller subsystem is up, nothing happens.
#include <cstdint>
#include <vector>

#include "platform/services/Haptics.h"

struct _SDL_GameController;

namespace brim {

struct RumblePulse {
  float low = 0.0f;   // low-frequency (heavy) motor, 0..1
  float high = 0.0f;  // high-frequency (sharp) motor, 0..1
  uint32_t ms = 0;    // length
  uint32_t at = 0;    // start, ms after the haptic was asked for
};

class SdlRumbleHaptics : public HapticsBackend {
 public:
  static std::vector<RumblePulse> PatternFor(HapticKind kind);
  // The controller that rumbles: the first open one, or null.
  static _SDL_GameController* ActiveController();

  void Play(HapticKind kind, double now) override;
  void Update(double now) override;

 private:
  struct Pending {
    RumblePulse pulse;
    double due;
  };
  static void Rumble(const RumblePulse& p);
  std::vector<Pending> pending_;
};

}  // namespace brim
