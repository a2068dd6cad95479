/*
 * Stands in for a sound device by keeping voices as numbers and writing down the calls that act on
 * them. A voice's place is worked out from a mark (clip position and clock time) plus the time
 * since then at its pitch, so a change of rate or pause state must renew the mark. Queries read
 * either the live voices or the record of calls, which outlasts them.
 */
#include "platform/audio/SilentAudioBackend.h"

#include <fmt/format.h>

#include "platform/audio/AudioClip.h"

namespace brim {

SilentAudioBackend::SilentAudioBackend(Clock clock) : clock_(std::move(clock)) {}

// From mark 1.0 s set at time 10, pitch 1.5 gives 1.0 + 2 * 1.5 = 4.0 s at time 12. The result is
// not wrapped for looping voices.
double SilentAudioBackend::Position(const Voice& v) const {
  if (v.paused) return v.markPos;
  return v.markPos + (Now() - v.markTime) * v.p.pitch;
}

void SilentAudioBackend::Mark(Voice& v) {
  // Position still needs the old markTime, so it is read before that is replaced.
  v.markPos = Position(v);
  v.markTime = Now();
}

void SilentAudioBackend::Record(AudioCall::Kind kind, VoiceId id, const Voice* v) {
  AudioCall c;
  c.kind = kind;
  c.voice = id;
  c.time = Now();
  if (v) {
    c.clip = v->clip ? v->clip->name() : "";
    c.volume = v->p.volume;
    c.pitch = v->p.pitch;
    c.loop = v->p.loop;
    c.priority = v->p.priority;
    c.startTime = v->p.startTime;
  }
  // With a limit of 100, the 201st entry triggers the trim and the latest 100 stay.
  calls_.push_back(std::move(c));
  // A long headless process (many races) must not grow without end: past twice the limit,
  // the oldest calls go, so the record keeps at least the latest `recordLimit_`.
  if (calls_.size() > 2 * recordLimit_) calls_.erase(calls_.begin(), calls_.end() - static_cast<long>(recordLimit_));
}

VoiceId SilentAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) {
  if (!clip) return 0;
  VoiceId id = NextVoiceId();
  Voice v;
  v.clip = clip;
  v.p = p;
  v.markTime = Now();
  v.markPos = p.startTime;
  auto& stored = voices_[id] = std::move(v);
  Record(AudioCall::Kind::Play, id, &stored);
  return id;
}

void SilentAudioBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // Recorded before the erase, since Record reads the voice. An id that is no longer live leaves
  // no entry.
  Record(AudioCall::Kind::Stop, id, &it->second);
  voices_.erase(it);
}

void SilentAudioBackend::Pause(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.paused) return;
  // Marked while the voice still counts as running; once paused is set, Position would return the
  // old mark.
  Mark(it->second);
  it->second.paused = true;
  Record(AudioCall::Kind::Pause, id, &it->second);
}

void SilentAudioBackend::Resume(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  // Only the time is renewed, so the pause is not counted: a voice paused at 2 s goes on from 2 s.
  it->second.markTime = Now();
  Record(AudioCall::Kind::Resume, id, &it->second);
}

void SilentAudioBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.p.volume = volume;
  Record(AudioCall::Kind::Volume, id, &it->second);
}

void SilentAudioBackend::SetPitch(VoiceId id, float pitch) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // The time so far is settled at the old pitch first. After 2 s at pitch 1, a switch to 2 would
  // otherwise move the place to 4 s.
  Mark(it->second);
  it->second.p.pitch = pitch;
  Record(AudioCall::Kind::Pitch, id, &it->second);
}

void SilentAudioBackend::SetLoop(VoiceId id, bool loop) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.p.loop = loop;
  Record(AudioCall::Kind::Loop, id, &it->second);
}

bool SilentAudioBackend::IsPlaying(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.paused) return false;
  const Voice& v = it->second;
  // The small tolerance lets a voice that rounding leaves just short of its end count as ended.
  return v.p.loop || Position(v) < v.clip->length() - 1e-6;
}

void SilentAudioBackend::StopAll() {
  voices_.clear();
  // One entry stands for all the voices; no Stop is recorded for each.
  Record(AudioCall::Kind::StopAll, 0, nullptr);
}

void SilentAudioBackend::Update() {
  // IsPlaying is false for paused voices too, so they are tested apart and kept for Resume. Voices
  // that run out are dropped without an entry.
  std::erase_if(voices_, [this](const auto& kv) { return !kv.second.paused && !IsPlaying(kv.first); });
}

std::vector<AudioCall> SilentAudioBackend::Calls(AudioCall::Kind kind, std::string_view clip) const {
  std::vector<AudioCall> out;
  for (auto& c : calls_)
    if (c.kind == kind && (clip.empty() || c.clip == clip)) out.push_back(c);
  return out;
}

int SilentAudioBackend::Count(AudioCall::Kind kind, std::string_view clip) const {
  return static_cast<int>(Calls(kind, clip).size());
}

// Null when nothing matches; an empty clip name matches any. The pointer leads into the record,
// where a later call may trim the entry away, so it should not be kept.
const AudioCall* SilentAudioBackend::Last(AudioCall::Kind kind, std::string_view clip) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->kind == kind && (clip.empty() || it->clip == clip)) return &*it;
  return nullptr;
}

int SilentAudioBackend::PlayingCount(std::string_view clip) const {
  int n = 0;
  for (auto& [id, v] : voices_)
    if ((clip.empty() || v.clip->name() == clip) && IsPlaying(id)) ++n;
  return n;
}

const VoiceParams* SilentAudioBackend::Params(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second.p;
}

const char* SilentAudioBackend::KindName(AudioCall::Kind k) {
  switch (k) {
    case AudioCall::Kind::Play: return "Play";
    case AudioCall::Kind::Stop: return "Stop";
    case AudioCall::Kind::Pause: return "Pause";
    case AudioCall::Kind::Resume: return "Resume";
    case AudioCall::Kind::Volume: return "Volume";
    case AudioCall::Kind::Pitch: return "Pitch";
    case AudioCall::Kind::Loop: return "Loop";
    case AudioCall::Kind::StopAll: return "StopAll";
  }
  return "?";
}

// One line per call, such as: 0.5000 Play #1 'ButtonClick' vol=1.000 pitch=1.00 loop=false
// prio=128
std::string SilentAudioBackend::Dump() const {
  std::string out;
  for (auto& c : calls_)
    out += fmt::format("{:.4f} {} #{} '{}' vol={:.3f} pitch={:.2f} loop={} prio={}\n", c.time, KindName(c.kind),
                       c.voice, c.clip, c.volume, c.pitch, c.loop, c.priority);
  return out;
}

}  // namespace brim
