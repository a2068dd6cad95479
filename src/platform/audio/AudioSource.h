#pragma once
// Plays a clip from the library of the engine's AudioSystem. Whether it is playing and how
// far it has got are worked out from the clip length and the engine's unscaled time, not
// asked of the device, so headless runs are exact and windowed runs behave the same.
// Audio ignores the game's time scale: a paused game still has its music.
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioBackend.h"
#include "platform/engine/Component.h"

namespace brim {

class AudioClip;
class AudioSystem;

class AudioSource : public Component {
  BRIM_COMPONENT(AudioSource)

 public:
  static constexpr int kDefaultPriority = 128;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  const std::string& clipName() const { return clipName_; }
  // Changing the clip stops the source.
  void SetClip(std::shared_ptr<AudioClip> clip);
  // By library name; false (with a warning) when the library has no such clip.
  bool SetClip(std::string_view name);
  void SetClip(std::nullptr_t) { SetClip(std::shared_ptr<AudioClip>()); }

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p);  // clamped to 0..3
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  int priority() const { return priority_; }
  void SetPriority(int p);  // clamped to 0 (most important) .. 256
  bool mute() const { return mute_; }
  void SetMute(bool on);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // From the start of the clip (a playing source restarts).
  void Play();
  void Stop();
  // Keeps the place; UnPause goes on from there.
  void Pause();
  void UnPause();

  // True while the clip sounds: false when stopped or paused and once a non-looping clip
  // has played to its end.
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip (0 when stopped or run out).
  float time() const;
  VoiceId voice() const { return voice_; }

 private:
  enum class State { Stopped, Playing, Paused };
  AudioSystem* System() const;  // null while detached or when the engine has none
  AudioBackend* Backend() const;
  double Now() const;
  double Position() const;  // clip seconds played, unwrapped
  bool RanOut() const;
  void Mark();
  float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }
  void StopVoice();

  std::string clipName_;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  int priority_ = kDefaultPriority;
  bool mute_ = false;
  bool playOnAwake_ = true;

  State state_ = State::Stopped;
  VoiceId voice_ = 0;
  double markTime_ = 0.0;  // unscaled time at the last change of rate or state
  double markPos_ = 0.0;   // clip seconds played by then
};

}  // namespace brim
