#pragma once
// The game's music and interface sounds: one live instance for the whole run. The first
// sound manager created survives every scene load (with its children, where its sources
// live); a copy brought by a later scene removes itself. It applies the three volume
// settings, fades the music on game time (a fade holds while the game is paused) and gets
// the click and the countdown beep ready before they are needed.
#include "platform/engine/ClassInstance.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace brim {

class SoundManager : public Component {
  BRIM_COMPONENT(SoundManager)

 public:
  // The live sound manager, or null. Cleared when that manager is destroyed: engines come
  // and go (tests, restarts), and a destroyed instance must never be reached.
  static ClassInstance<SoundManager> Instance;  // owned by the engine; see ClassInstance.h

  Ref<AudioSource> BackgroundMusic;   // required; its clip and looping are scene settings
  Ref<AudioSource> ButtonClickSound;  // required
  Ref<AudioSource> BeepSound;         // optional: every beep operation checks for it
  Ref<AudioSource> TypingSound;       // required
  bool preloadAudioClips = true;
  float fadeSpeed = 1.0f;  // seconds every music fade takes (a duration, despite the name)
  float targetMusicVolume = 0.8f;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ApplyVolumeSettings();
  void ButtonSFX();
  void BeepSFX();
  void PlayCountdownSound();
  void TypingSFX();
  void StopTypingSFX();
  void FadeOutMusic();
  void FadeInMusic();
  void PrepareAudioSystem();
  // A paused game: the music goes on at kPausedMusicShare of its level, the countdown beep
  // and the typing hold where they are; resuming gives both back.
  void SetGamePaused(bool paused);
  bool gamePaused() const { return gamePaused_; }
  static constexpr float kPausedMusicShare = 0.4f;

  // The music fade running now; empty when idle.
  RoutineHandle fadeHandle() const { return fadeCoroutine_; }
  bool isFading() const;

 private:
  void PreloadAudioClips();
  Routine FadeMusicToVolume(float targetVolume);
  void StartFade(float targetVolume);
  float StoredVolume(const char* key) const;
  void SetMusicLevel(float level);  // before the pause's lowering

  bool gamePaused_ = false;
  float musicLevel_ = -1.0f;  // not set yet: the source's own volume

  RoutineHandle fadeCoroutine_;
};

}  // namespace brim
