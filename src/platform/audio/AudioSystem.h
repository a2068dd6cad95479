#pragma once
// The engine's audio: the clip library and the backend every AudioSource plays through.
// Reached as engine.System<AudioSystem>(). Silent (recording) by default, so headless runs
// and tests need no sound device; windowed play asks for SDL_mixer with UseSdlMixer().
#include <memory>
#include <string_view>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClips.h"
#include "platform/engine/Engine.h"

namespace brim {

class SilentAudioBackend;

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  Engine& engine() const { return engine_; }
  AudioBackend& backend() { return *backend_; }
  // The recording backend while it is the one in use, else null.
  SilentAudioBackend* silent() const { return silent_; }

  // Switches to the sound device. On failure logs a warning, keeps the silent backend and
  // returns false. Choose the backend before anything plays: voices of the old one stop.
  bool UseSdlMixer();
  void UseSilence();
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  AudioClips& clips() { return clips_; }
  std::shared_ptr<AudioClip> Clip(std::string_view name) const { return clips_.Find(name); }

  void AfterLateUpdate() override;

 private:
  Engine& engine_;
  AudioClips clips_;
  std::unique_ptr<AudioBackend> backend_;
  SilentAudioBackend* silent_ = nullptr;
};

}  // namespace brim
