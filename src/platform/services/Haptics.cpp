/*
 * Passes haptic requests and a per-frame update to one replaceable backend, giving both the same
 * real-time clock so a pattern's start and its progress can be compared.
 */
#include "platform/services/Haptics.h"

#include "platform/services/SdlRumbleHaptics.h"

namespace brim {

const char* HapticKindName(HapticKind k) {
  switch (k) {
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::MediumImpact: return "medium impact";
    case HapticKind::HeavyImpact: return "heavy impact";
    case HapticKind::RigidImpact: return "rigid impact";
    case HapticKind::SoftImpact: return "soft impact";
    case HapticKind::Failure: return "failure notification";
  }
  return "?";
}

Haptics::Haptics(Engine& engine) : engine_(engine), backend_(std::make_unique<RecordingHaptics>()) {}
Haptics::~Haptics() = default;

void Haptics::EarlyUpdate() { backend_->Update(engine_.time().realtimeSinceStartup); }

void Haptics::Play(HapticKind kind) { backend_->Play(kind, engine_.time().realtimeSinceStartup); }

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> b) {
  // Null selects the recording backend, so backend_ is never empty and Play and EarlyUpdate can
  // use it unchecked. The old backend is destroyed here, along with what it recorded.
  backend_ = b ? std::move(b) : std::make_unique<RecordingHaptics>();
}

void Haptics::UseRecording() { SetBackend(std::make_unique<RecordingHaptics>()); }

void Haptics::UseSdlRumble() { SetBackend(std::make_unique<SdlRumbleHaptics>()); }

}  // namespace brim
