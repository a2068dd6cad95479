/*
 * Keeps a source's settings and works out its place in the clip from a clock, while a backend
 * voice makes the sound. The place is held as a mark: a position and the unscaled time it was
 * taken at, from which Position reckons on at the current pitch. A change of pitch or a pause
 * therefore takes a new mark first. Awake corrects the scene's values and resolves the clip name,
 * which OnEnable needs before it can start playing. Setters store the value, then pass it on if a
 * voice is held.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace brim {

namespace {
constexpr double kEndEpsilon = 1e-6;  // frame sums land a hair short of round numbers

std::string Where(const AudioSource& s) { return s.gameObject() ? s.gameObject()->Path() : std::string("?"); }

// Authored numbers out of range are pulled in, and the scene author is told.
template <class T>
T InRange(const AudioSource& s, const char* field, T v, T lo, T hi) {
  if (!(v >= lo && v <= hi)) {  // also catches NaN
    // clamp would hand NaN back, so NaN takes the upper bound instead. A volume of 1.5 becomes
    // 1.0.
    T fixed = std::isnan(static_cast<double>(v)) ? hi : std::clamp(v, lo, hi);
    Log::Warning("AudioSource on '{}': {} {} is outside {}..{}; using {}", Where(s), field, v, lo, hi, fixed);
    return fixed;
  }
  return v;
}
}  // namespace

void AudioSource::Describe(Fields& f) {
  f.Field("clip", clipName_);
  f.Field("volume", volume_);
  f.Field("loop", loop_);
  f.Field("priority", priority_);
  f.Field("pitch", pitch_);
  f.Field("playOnAwake", playOnAwake_);
  f.Field("mute", mute_);
}

// The callbacks capture this, so the table must not be used once the source is gone.
void AudioSource::Methods(MethodTable& m) {
  m.Add("Play", [this] { Play(); });
  m.Add("Stop", [this] { Stop(); });
  m.Add("Pause", [this] { Pause(); });
  m.Add("UnPause", [this] { UnPause(); });
  m.AddFloat("SetVolume", [this](float v) { SetVolume(v); });
  m.AddFloat("SetPitch", [this](float p) { SetPitch(p); });
  m.AddBool("SetMute", [this](bool on) { SetMute(on); });
  m.AddBool("SetLoop", [this](bool on) { SetLoop(on); });
}

void AudioSource::Awake() {
  volume_ = InRange(*this, "volume", volume_, 0.0f, 1.0f);
  pitch_ = InRange(*this, "pitch", pitch_, 0.0f, 3.0f);
  priority_ = InRange(*this, "priority", priority_, 0, 256);
  // The name is copied because SetClip takes a view and overwrites clipName_, which would leave
  // its warning reading a dangling view.
  if (!clipName_.empty() && (!clip_ || clip_->name() != clipName_)) SetClip(std::string(clipName_));
}

void AudioSource::OnEnable() {
  // Runs on each enabling, not just the first; as OnDisable stops the source, it starts again from
  // 0.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  StopVoice();
  state_ = State::Stopped;
}

AudioSystem* AudioSource::System() const {
  return gameObject() ? &gameObject()->engine().System<AudioSystem>() : nullptr;
}

// Null also when no voice is held, so callers need not test voice_ themselves.
AudioBackend* AudioSource::Backend() const {
  // Stopping never creates the audio system: with none there is nothing to stop.
  if (voice_ == 0 || !gameObject()) return nullptr;
  AudioSystem* s = gameObject()->engine().FindSystem<AudioSystem>();
  return s ? &s->backend() : nullptr;
}

double AudioSource::Now() const { return gameObject() ? gameObject()->engine().time().unscaledTime : 0.0; }

// Marked at 1 s when the clock read 10, a source at pitch 1.5 is at 1 + 2 * 1.5 = 4 s when it
// reads 12.
double AudioSource::Position() const {
  return state_ == State::Playing ? markPos_ + (Now() - markTime_) * pitch_ : markPos_;
}

// Holds for a paused source too. In a 2 s clip, 1.9999995 s already counts as the end.
bool AudioSource::RanOut() const {
  return state_ != State::Stopped && !loop_ && clip_ && Position() >= clip_->length() - kEndEpsilon;
}

void AudioSource::Mark() {
  // Position still needs the old markTime_, so this must come before the clock is read anew.
  markPos_ = Position();
  markTime_ = Now();
}

void AudioSource::StopVoice() {
  if (AudioBackend* b = Backend()) b->Stop(voice_);
  voice_ = 0;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Null goes on even if clip_ is null already, so that a name left by a failed lookup is cleared.
  if (clip == clip_ && clip) return;
  Stop();
  clip_ = std::move(clip);
  clipName_ = clip_ ? clip_->name() : std::string();
}

bool AudioSource::SetClip(std::string_view name) {
  AudioSystem* sys = System();
  auto found = sys ? sys->Clip(name) : nullptr;
  if (!found) {
    Stop();
    clip_.reset();
    // The unknown name is kept, so a later Play looks it up again.
    clipName_ = std::string(name);
    Log::Warning("AudioSource on '{}': no clip named '{}'", Where(*this), name);
    return false;
  }
  SetClip(std::move(found));
  return true;
}

void AudioSource::SetVolume(float v) {
  volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  if (AudioBackend* b = Backend()) b->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool on) {
  if (mute_ == on) return;
  mute_ = on;
  if (AudioBackend* b = Backend()) b->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetPitch(float p) {
  p = std::isnan(p) ? 1.0f : std::clamp(p, 0.0f, 3.0f);
  if (p == pitch_) return;
  // Banks the time played at the old pitch; without it the new pitch would count right back to the
  // last mark.
  Mark();
  pitch_ = p;
  if (AudioBackend* b = Backend()) b->SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool on) {
  if (on == loop_) return;
  if (RanOut()) Stop();  // a clip that has ended does not come back by looping
  if (state_ != State::Stopped && loop_ && clip_ && clip_->length() > 0.0f) {
    // Leaving a loop: play out the pass under way.
    Mark();
    // Position counts every pass, so 40 s into a 15 s loop would be past the end at once. It
    // becomes 10 s, with 5 s of clip left.
    markPos_ = std::fmod(markPos_, static_cast<double>(clip_->length()));
  }
  loop_ = on;
  if (AudioBackend* b = Backend()) b->SetLoop(voice_, loop_);
}

// A running voice keeps the priority it was started with; the new one counts from the next Play.
void AudioSource::SetPriority(int p) { priority_ = std::clamp(p, 0, 256); }

void AudioSource::Play() {
  if (!clip_ && !clipName_.empty()) SetClip(std::string(clipName_));
  if (!clip_) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '{}': cannot play while disabled or inactive", Where(*this));
    return;
  }
  StopVoice();
  // Set whether or not the backend grants a voice: with voice_ 0 the source still runs its course
  // by the clock.
  state_ = State::Playing;
  markTime_ = Now();
  markPos_ = 0.0;
  VoiceParams p;
  p.volume = EffectiveVolume();
  p.pitch = pitch_;
  p.loop = loop_;
  p.priority = priority_;
  if (AudioSystem* sys = System()) voice_ = sys->backend().Play(clip_, p);
}

void AudioSource::Stop() {
  if (state_ == State::Stopped && voice_ == 0) return;
  StopVoice();
  state_ = State::Stopped;
  markPos_ = 0.0;
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  if (RanOut()) {
    Stop();
    return;
  }
  // Taken while the state is still Playing, since Position leaves the clock out in any other
  // state.
  Mark();
  state_ = State::Paused;
  if (AudioBackend* b = Backend()) b->Pause(voice_);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  // Restarting the clock here leaves the paused span out; markPos_ still holds the place.
  markTime_ = Now();
  if (AudioBackend* b = Backend()) b->Resume(voice_);
}

bool AudioSource::isPlaying() const { return state_ == State::Playing && !RanOut(); }

float AudioSource::time() const {
  if (state_ == State::Stopped || !clip_ || RanOut()) return 0.0f;
  double pos = Position();
  if (loop_ && clip_->length() > 0.0f) pos = std::fmod(pos, static_cast<double>(clip_->length()));
  return static_cast<float>(pos);
}

}  // namespace brim
