/*
 * Keeps a looping tone in step with a car: Start finds the car and sets up the source, then Update
 * pauses, stops or plays it each frame and sets pitch and volume from the speed. AttachToPlayer
 * returns a sound already on the car, so repeated calls do not stack tones.
 */
#include "presentation/EngineSound.h"

#include <algorithm>

#include "platform/audio/AudioClips.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/vehicle/CarController.h"
#include "profile/PrefKeys.h"

namespace brim {

void EngineSound::Describe(Fields& f) {
  f.Field("idlePitch", idlePitch);
  f.Field("topPitch", topPitch);
  f.Field("volume", volume);
}

float EngineSound::PitchFor(float speedShare) const {
  // With the default pitches, half speed gives 0.55 + 1.35 * 0.5 = 1.225.
  return idlePitch + (topPitch - idlePitch) * std::clamp(speedShare, 0.0f, 1.0f);
}

void EngineSound::Start() {
  car_ = gameObject()->GetComponent<CarController>();
  // A source of its own, so the car's other sounds keep theirs.
  AudioSource* s = gameObject()->AddComponent<AudioSource>();
  s->SetPlayOnAwake(false);
  s->SetClip(AudioClips::kEngineTone);
  s->SetLoop(true);
  s->SetPriority(64);
  source_ = s;
}

void EngineSound::Update() {
  AudioSource* s = source_.get();
  CarController* car = car_.get();
  if (!s || !car) return;
  // A paused race is silent; the engine goes on from where it was when the game does.
  if (engine().time().timeScale <= 0.0f) {
    if (s->isPlaying()) s->Pause();
    return;
  }
  if (s->isPaused()) s->UnPause();
  const bool running = car->engineRunning() && car->isActiveAndEnabled();
  if (!running) {
    if (s->isPlaying()) s->Stop();
    return;
  }
  const Prefs& p = engine().prefs();
  const float level = std::clamp(p.GetFloat(PrefKeys::PrefSettingsMasterVolume, 0.8f), 0.0f, 1.0f) *
                      std::clamp(p.GetFloat(PrefKeys::PrefSettingsSfxVolume, 0.8f), 0.0f, 1.0f);
  // A car with no top speed counts as standing still, which avoids dividing by zero.
  const float share = car->maxSpeed > 0.0f ? car->currentSpeed() / car->maxSpeed : 0.0f;
  s->SetPitch(PitchFor(share));
  // Loudness runs from 70% at standstill to full at top speed. With both settings at 0.8,
  // standstill gives 0.45 * 0.64 * 0.7, about 0.2.
  s->SetVolume(volume * level * (0.7f + 0.3f * std::clamp(share, 0.0f, 1.0f)));
  if (!s->isPlaying()) s->Play();
}

void EngineSound::OnDisable() {
  if (AudioSource* s = source_.get()) s->Stop();
}

EngineSound* EngineSound::AttachToPlayer(Engine& engine) {
  CarController* c = CarController::Player(engine);
  if (!c) return nullptr;
  if (auto* existing = c->gameObject()->GetComponent<EngineSound>()) return existing;
  return c->gameObject()->AddComponent<EngineSound>();
}

}  // namespace brim
