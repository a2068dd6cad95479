#pragma once
// Where sources send their sound: a backend plays voices (one playing clip each). The
// engine-wide AudioSystem holds one; the silent backend records calls, the SDL_mixer
// backend plays through the sound device.
#include <cstdint>
#include <memory>

namespace brim {

class AudioClip;

// Names one playing clip. 0 is "no voice" (nothing played). Ids are unique across every
// backend of the run, so a stale id never reaches another voice.
using VoiceId = uint64_t;

struct VoiceParams {
  float volume = 1.0f;  // 0..1, mute already applied
  float pitch = 1.0f;   // playback rate; 2 = an octave up and twice as fast
  bool loop = false;
  int priority = 128;   // 0 most important .. 256 least; decides who keeps a channel
  float startTime = 0.0f;  // seconds into the clip
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;

  // Starts a voice; returns 0 when it could not be played (no channel left for its priority).
  virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) = 0;
  virtual void Stop(VoiceId v) = 0;
  virtual void Pause(VoiceId v) = 0;
  virtual void Resume(VoiceId v) = 0;
  virtual void SetVolume(VoiceId v, float volume) = 0;
  virtual void SetPitch(VoiceId v, float pitch) = 0;
  virtual void SetLoop(VoiceId v, bool loop) = 0;
  // The backend's own view: false once stopped, ended or taken by a more important voice.
  virtual bool IsPlaying(VoiceId v) const = 0;
  virtual void StopAll() = 0;
  // Once a frame, after LateUpdate.
  virtual void Update() {}

 protected:
  static VoiceId NextVoiceId();
};

}  // namespace brim
