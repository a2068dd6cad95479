#include "platform/services/SdlRumbleHaptics.h"

#include <SDL.h>

#include <algorithm>

namespace brim {

std::vector<RumblePulse> SdlRumbleHaptics::PatternFor(HapticKind kind) {
  switch (kind) {
    case HapticKind::SoftImpact: return {{0.12f, 0.08f, 40, 0}};
    case HapticKind::LightImpact: return {{0.25f, 0.35f, 50, 0}};
    case HapticKind::MediumImpact: return {{0.50f, 0.50f, 80, 0}};
    case HapticKind::HeavyImpact: return {{0.85f, 0.60f, 130, 0}};
    // Short and sharp: mostly the high-frequency motor.
    case HapticKind::RigidImpact: return {{0.35f, 1.00f, 70, 0}};
    case HapticKind::Failure: return {{1.00f, 0.80f, 110, 0}, {1.00f, 0.80f, 110, 190}};
  }
  return {};
}

SDL_GameController* SdlRumbleHaptics::ActiveController() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id < 0) continue;
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id)) return c;
  }
  return nullptr;
}

void SdlRumbleHaptics::Rumble(const RumblePulse& p) {
  SDL_GameController* c = ActiveController();
  if (!c) return;
  auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); };
  // A controller without motors refuses; there is nothing else to do about it.
  SDL_GameControllerRumble(c, motor(p.low), motor(p.high), p.ms);
}

void SdlRumbleHaptics::Play(HapticKind kind, double now) {
  const std::vector<RumblePulse> pattern = PatternFor(kind);
  for (const RumblePulse& p : pattern) {
    if (p.at == 0) Rumble(p);
    else pending_.push_back({p, now + p.at / 1000.0});
    // SDL skips a rumble equal to the one it believes is running: stop the motors between
    // pulses so the next one is felt as a pulse of its own.
    if (pattern.size() > 1) pending_.push_back({RumblePulse{0.0f, 0.0f, 0, p.at + p.ms}, now + (p.at + p.ms) / 1000.0});
  }
}

void SdlRumbleHaptics::Update(double now) {
  if (pending_.empty()) return;
  std::vector<Pending> due;
  std::erase_if(pending_, [&](const Pending& p) {
    if (p.due > now) return false;
    due.push_back(p);
    return true;
  });
  for (const Pending& p : due) Rumble(p.pulse);
}

}  // namespace brim
