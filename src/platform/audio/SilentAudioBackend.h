#pragma once
// The default backend: plays nothing and records every call with the clip name, the voice's
// settings and the time, so tests can assert on what the game played. Headless runs use it.
// The record is bounded: it keeps at least the latest `recordLimit()` calls.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace brim {

struct AudioCall {
  enum class Kind { Play, Stop, Pause, Resume, Volume, Pitch, Loop, StopAll };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  std::string clip;  // "" for StopAll
  // The voice's settings after the call.
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  int priority = 128;
  float startTime = 0.0f;
  double time = 0.0;  // the backend clock (the engine's unscaled time) at the call
};

class SilentAudioBackend : public AudioBackend {
 public:
  using Clock = std::function<double()>;
  explicit SilentAudioBackend(Clock clock = nullptr);

  const char* name() const override { return "silent"; }
  VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) override;
  void Stop(VoiceId v) override;
  void Pause(VoiceId v) override;
  void Resume(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  void SetPitch(VoiceId v, float pitch) override;
  void SetLoop(VoiceId v, bool loop) override;
  bool IsPlaying(VoiceId v) const override;
  void StopAll() override;
  // Forgets voices that have run out (they stay in the record).
  void Update() override;

  // --- the record ---
  const std::vector<AudioCall>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  static constexpr size_t kDefaultRecordLimit = 4096;
  size_t recordLimit() const { return recordLimit_; }
  void SetRecordLimit(size_t n) { recordLimit_ = n > 0 ? n : 1; }
  // Calls of one kind, for one clip ("" = any clip).
  std::vector<AudioCall> Calls(AudioCall::Kind kind, std::string_view clip = "") const;
  int Count(AudioCall::Kind kind, std::string_view clip = "") const;
  // The latest such call, or null.
  const AudioCall* Last(AudioCall::Kind kind, std::string_view clip = "") const;
  // Voices sounding now (started, not stopped or paused, not run out).
  int PlayingCount(std::string_view clip = "") const;
  const VoiceParams* Params(VoiceId v) const;
  static const char* KindName(AudioCall::Kind k);
  std::string Dump() const;

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    VoiceParams p;
    bool paused = false;
    double markTime = 0.0;  // clock at the last change of rate or state
    double markPos = 0.0;   // clip seconds played by then
  };
  double Now() const { return clock_ ? clock_() : 0.0; }
  double Position(const Voice& v) const;
  void Mark(Voice& v);
  void Record(AudioCall::Kind kind, VoiceId id, const Voice* v);

  Clock clock_;
  std::map<VoiceId, Voice> voices_;
  std::vector<AudioCall> calls_;
  size_t recordLimit_ = kDefaultRecordLimit;
};

}  // namespace brim
