#include "platform/audio/AudioSystem.h"

#include "platform/audio/SdlMixerBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/Log.h"

namespace brim {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), clips_(AudioClips::WithGameSounds()) { UseSilence(); }

AudioSystem::~AudioSystem() {
  if (backend_) backend_->StopAll();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  if (backend_) backend_->StopAll();
  backend_ = std::move(backend);
  silent_ = dynamic_cast<SilentAudioBackend*>(backend_.get());
}

void AudioSystem::UseSilence() {
  // The clock is read through this pointer at each call, so the engine must outlive the backend.
  Engine* e = &engine_;
  SetBackend(std::make_unique<SilentAudioBackend>([e] { return e->time().unscaledTime; }));
}

bool AudioSystem::UseSdlMixer() {
  auto mixer = SdlMixerBackend::Open();
  if (!mixer) return false;
  // Every sound is made ahead of play, on a worker so the window does not wait for it.
  clips_.LoadAllInBackground();
  SetBackend(std::move(mixer));
  return true;
}

void AudioSystem::AfterLateUpdate() { backend_->Update(); }

}  // namespace brim
