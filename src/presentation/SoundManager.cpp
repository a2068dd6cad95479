/*
 * Keeps one sound object alive across scenes and sets the loudness of its music and effects from
 * the stored volumes. Settings changes, fades and pausing all pass their music level through
 * SetMusicLevel, which remembers the level before any pause reduction. Fades run as a coroutine,
 * at most one at a time, and end at either silence or the last computed music volume.
 */
#include "presentation/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "profile/PrefKeys.h"

namespace brim {

// Set in Awake and cleared in OnDestroy, so callers have to test it before use.
ClassInstance<SoundManager> SoundManager::Instance;

namespace {
constexpr float kDefaultVolume = 0.8f;
}

void SoundManager::Describe(Fields& f) {
  f.Field("BackgroundMusic", BackgroundMusic);
  f.Field("ButtonClickSound", ButtonClickSound);
  f.Field("BeepSound", BeepSound);
  f.Field("TypingSound", TypingSound);
  f.Field("preloadAudioClips", preloadAudioClips);
  f.Field("fadeSpeed", fadeSpeed);
  f.Field("targetMusicVolume", targetMusicVolume);
}

void SoundManager::Methods(MethodTable& m) {
  m.Add("ApplyVolumeSettings", [this] { ApplyVolumeSettings(); });
  m.Add("ButtonSFX", [this] { ButtonSFX(); });
  m.Add("BeepSFX", [this] { BeepSFX(); });
  m.Add("PlayCountdownSound", [this] { PlayCountdownSound(); });
  m.Add("TypingSFX", [this] { TypingSFX(); });
  m.Add("StopTypingSFX", [this] { StopTypingSFX(); });
  m.Add("FadeOutMusic", [this] { FadeOutMusic(); });
  m.Add("FadeInMusic", [this] { FadeInMusic(); });
  m.Add("PrepareAudioSystem", [this] { PrepareAudioSystem(); });
}

void SoundManager::Awake() {
  // A second manager, for example from a scene loaded again, destroys its own object and leaves
  // the first in charge.
  if (Instance && Instance != this) {
    engine().Destroy(gameObject());
    return;
  }
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
  // Loops over a copy of the child list, so the loop holds even if marking a child alters the
  // object's own list.
  for (GameObject* child : std::vector<GameObject*>(gameObject()->children())) engine().DontDestroyOnLoad(child);
  Log::Info("SoundManager Instance created and set to persist across scenes");
}

void SoundManager::Start() {
  ApplyVolumeSettings();
  if (preloadAudioClips) PreloadAudioClips();
}

void SoundManager::OnDestroy() {
  // The test matters for a rejected duplicate: its destruction must not clear the pointer to the
  // manager still in use.
  if (Instance == this) Instance = nullptr;
}

float SoundManager::StoredVolume(const char* key) const {
  float v = engine().prefs().GetFloat(key, kDefaultVolume);
  // NaN is handled before the range check because its comparisons are false and it would slip
  // through. Other values are clamped, so 1.5 becomes 1.0 and -0.2 becomes 0.
  if (std::isnan(v)) {
    Log::Warning("SoundManager: stored {} is not a number; using {}", key, kDefaultVolume);
    return kDefaultVolume;
  }
  if (v < 0.0f || v > 1.0f) {
    float fixed = std::clamp(v, 0.0f, 1.0f);
    Log::Warning("SoundManager: stored {} {} is outside 0..1; using {}", key, v, fixed);
    return fixed;
  }
  return v;
}

void SoundManager::ApplyVolumeSettings() {
  float master = StoredVolume(PrefKeys::PrefSettingsMasterVolume);
  float music = StoredVolume(PrefKeys::PrefSettingsMusicVolume);
  // Master scales both groups: master 0.5 with music 0.8 gives a target of 0.4, which is also the
  // level FadeInMusic returns to.
  targetMusicVolume = master * music;
  // Set at once, even while the music is faded out or fading: the slider must be heard.
  SetMusicLevel(targetMusicVolume);
  float sfx = StoredVolume(PrefKeys::PrefSettingsSfxVolume);
  float effects = master * sfx;
  if (ButtonClickSound) ButtonClickSound->SetVolume(effects);
  if (BeepSound) BeepSound->SetVolume(effects);
  if (TypingSound) TypingSound->SetVolume(effects);
}

void SoundManager::ButtonSFX() {
  if (ButtonClickSound) ButtonClickSound->Play();
}

void SoundManager::BeepSFX() {
  if (!BeepSound) return;
  // From the start every time: two calls give one beep, not two on top of each other.
  BeepSound->Stop();
  BeepSound->Play();
}

void SoundManager::PlayCountdownSound() { BeepSFX(); }

void SoundManager::TypingSFX() {
  if (TypingSound) TypingSound->Play();
}

void SoundManager::StopTypingSFX() {
  if (TypingSound) TypingSound->Stop();
}

// Leaves targetMusicVolume alone, so a later FadeInMusic still knows where to go.
void SoundManager::FadeOutMusic() { StartFade(0.0f); }

void SoundManager::FadeInMusic() { StartFade(targetMusicVolume); }

bool SoundManager::isFading() const {
  return fadeCoroutine_ && gameObject() && engine().routines().IsRunning(fadeCoroutine_);
}

void SoundManager::StartFade(float targetVolume) {
  // One fade at a time: the new one takes over from the volume the old one reached.
  if (isFading()) StopCoroutine(fadeCoroutine_);
  fadeCoroutine_ = {};
  RoutineHandle h = StartCoroutine(FadeMusicToVolume(targetVolume));
  // A fade of no duration has already ended inside the call.
  fadeCoroutine_ = engine().routines().IsRunning(h) ? h : RoutineHandle{};
}

Routine SoundManager::FadeMusicToVolume(float targetVolume) {
  if (!BackgroundMusic) {
    fadeCoroutine_ = {};
    co_return;
  }
  // A negative musicLevel_ means no level has been set yet, so the fade starts from the source's
  // own volume.
  const float start = musicLevel_ >= 0.0f ? musicLevel_ : BackgroundMusic->volume();
  float elapsed = 0.0f;
  // fadeSpeed is a duration, not a rate: with 2 seconds, a fade from 0.8 to 0 stands at 0.6 after
  // half a second. At zero or below the loop is skipped, which also avoids dividing by zero.
  while (elapsed < fadeSpeed) {
    // Game time: at a time scale of 0 the fade holds.
    elapsed += engine().time().deltaTime;
    float t = std::clamp(elapsed / fadeSpeed, 0.0f, 1.0f);
    SetMusicLevel(start + t * (targetVolume - start));
    co_await NextFrame{};
  }
  // Sets the exact target, whatever the last step reached, including when the loop never ran.
  SetMusicLevel(targetVolume);
  fadeCoroutine_ = {};
}

void SoundManager::SetMusicLevel(float level) {
  musicLevel_ = level;
  // The pause share touches only the source, not musicLevel_, so repeated pauses do not add up and
  // a fade continues from the true level.
  if (BackgroundMusic) BackgroundMusic->SetVolume(level * (gamePaused_ ? kPausedMusicShare : 1.0f));
}

void SoundManager::SetGamePaused(bool paused) {
  if (paused == gamePaused_) return;
  // Has to read the source before the flag changes and SetMusicLevel scales it; otherwise the
  // unreduced volume would be lost.
  if (BackgroundMusic && musicLevel_ < 0.0f) musicLevel_ = BackgroundMusic->volume();
  gamePaused_ = paused;
  SetMusicLevel(musicLevel_ < 0.0f ? targetMusicVolume : musicLevel_);
  // The countdown and the typing stop where they are and go on with the game.
  for (const Ref<AudioSource>& source : {BeepSound, TypingSound}) {
    if (!source) continue;
    // Only a playing source is paused and only a paused one resumed, so a beep that had already
    // finished does not start again with the game.
    if (paused && source->isPlaying()) source->Pause();
    else if (!paused && source->isPaused()) source->UnPause();
  }
}

void SoundManager::PrepareAudioSystem() {
  PreloadAudioClips();
  if (BeepSound) {
    // Cuts off a beep still sounding, so call this before the countdown starts.
    BeepSound->Stop();
    BeepSound->SetPriority(0);  // the most important voice: the countdown must be heard
  }
}

void SoundManager::PreloadAudioClips() {
  for (const Ref<AudioSource>& source : {BeepSound, ButtonClickSound})
    if (source && source->clip()) source->clip()->LoadData();
}

}  // namespace brim
