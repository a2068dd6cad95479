#pragma once
// Plays voices through the sound device with SDL_mixer. Each clip becomes a stereo 16-bit
// chunk at 44100 Hz; each voice takes a mixer channel by priority (VoicePool). A channel
// effect renders the chunk from the voice's own cursor, which gives every voice a pitch
// that can change while it plays (the engine tone follows the car's speed).
// Only one can be open at a time: SDL_mixer's device is global.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/PitchedVoice.h"
#include "platform/audio/VoicePool.h"

struct Mix_Chunk;

namespace brim {

class SdlMixerBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;

  // Opens the device (initialising SDL audio if needed). Null, with a warning in the log,
  // when no device can be opened or one is open already.
  static std::unique_ptr<SdlMixerBackend> Open(int channels = kChannels);
  ~SdlMixerBackend() override;

  const char* name() const override { return "sdl_mixer"; }
  VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) override;
  void Stop(VoiceId v) override;
  void Pause(VoiceId v) override;
  void Resume(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  void SetPitch(VoiceId v, float pitch) override;
  void SetLoop(VoiceId v, bool loop) override;
  bool IsPlaying(VoiceId v) const override;
  void StopAll() override;

  int channels() const { return pool_.size(); }
  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  std::string driver() const;
  // Seconds into its clip a voice has been rendered to by the device; -1 for no voice.
  double Position(VoiceId v) const;
  // The channel a voice holds, or -1.
  int ChannelOf(VoiceId v) const { return pool_.ChannelOf(v); }

 private:
  SdlMixerBackend(int channels, bool ownsSubsystem);
  struct Chunk {
    std::vector<int16_t> pcm;  // a mono clip made stereo (a stereo one plays its own data)
    Mix_Chunk* chunk = nullptr;
  };
  const Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip);
  bool StartOn(int channel, const std::shared_ptr<AudioClip>& clip, const Chunk& chunk, const VoiceParams& p);
  void UpdateExpiry(int channel);
  bool Busy(int channel) const;

 public:
  // Starts the voices whose clips were still being made when played.
  void Update() override;

 private:

  bool ownsSubsystem_;
  VoicePool pool_;
  std::vector<std::unique_ptr<PitchedVoice>> voices_;  // one per channel
  std::vector<bool> paused_;
  // Per channel: a voice played while its clip was still being made (on the worker). It
  // holds its channel and starts once the clip is ready, so the frame never waits for it.
  struct Waiting {
    std::shared_ptr<AudioClip> clip;
    VoiceParams params;
  };
  std::vector<Waiting> waiting_;
  // Keyed by clip; the clip is kept alive so its address is not reused by another.
  std::map<const AudioClip*, std::pair<std::shared_ptr<AudioClip>, Chunk>> chunks_;
};

}  // namespace brim
