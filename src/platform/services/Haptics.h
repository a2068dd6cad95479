#pragma once
// Haptic feedback: the game asks for a kind of haptic, a backend makes it felt. The desktop
// backend rumbles the active game controller; the recording backend keeps what was asked for
// (tests). An engine nobody configured records, so no test reaches a device by accident.
//
//   engine.System<Haptics>().Play(HapticKind::HeavyImpact);
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"

namespace brim {

// The standard impact kinds of the phone platforms, and their failure notification.
enum class HapticKind { LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact, Failure };
const char* HapticKindName(HapticKind k);

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  // `now` is the real time in seconds; patterns run on it, so they play out while the game is
  // frozen too.
  virtual void Play(HapticKind kind, double now) = 0;
  virtual void Update(double /*now*/) {}
};

// Keeps every haptic asked for, in order.
class RecordingHaptics : public HapticsBackend {
 public:
  void Play(HapticKind kind, double) override { played.push_back(kind); }
  std::vector<HapticKind> played;
};

class Haptics : public EngineSystem {
 public:
  explicit Haptics(Engine& engine);
  ~Haptics() override;

  void EarlyUpdate() override;
  void Play(HapticKind kind);

  void SetBackend(std::unique_ptr<HapticsBackend> b);
  void UseRecording();
  void UseSdlRumble();
  template <class T>
  T* backend_as() {
    return dynamic_cast<T*>(backend_.get());
  }

 private:
  Engine& engine_;
  std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace brim
